# 32-bit x86, run natively: four-byte pointers and long, doubles aligned to four
# bytes inside structures. Arithmetic in SSE2 registers, as on such phones,
# not in the x87's 80-bit ones.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ODEN_CROSS_TRIPLET i686-linux-gnu)
set(ODEN_CROSS_MULTIARCH i386-linux-gnu)
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
