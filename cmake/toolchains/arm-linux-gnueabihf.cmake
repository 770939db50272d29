# 32-bit ARM (hard float), run under qemu-arm: four-byte pointers and long,
# unsigned char.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(ODEN_CROSS_TRIPLET arm-linux-gnueabihf)
set(ODEN_CROSS_MULTIARCH arm-linux-gnueabihf)
set(ODEN_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
