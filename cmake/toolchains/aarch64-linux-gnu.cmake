# 64-bit ARM, run under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ODEN_CROSS_TRIPLET aarch64-linux-gnu)
set(ODEN_CROSS_MULTIARCH aarch64-linux-gnu)
set(ODEN_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
