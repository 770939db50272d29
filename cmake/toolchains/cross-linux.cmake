# Shared by the cross toolchains: Debian's cross compilers and the target's
# multiarch libraries (installed by scripts/cross.sh) under the one root, so the
# target's libraries live in /usr/lib/<multiarch> and its loader in /lib.
# Each toolchain file sets ODEN_CROSS_TRIPLET (the compiler's prefix),
# ODEN_CROSS_MULTIARCH (the library folder), CMAKE_SYSTEM_PROCESSOR and, where the
# target cannot run here, ODEN_CROSS_QEMU.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${ODEN_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${ODEN_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${ODEN_CROSS_MULTIARCH})
set(PKG_CONFIG_EXECUTABLE ${ODEN_CROSS_MULTIARCH}-pkg-config CACHE FILEPATH "the target's pkg-config")

# Programs (javac, nm, python) are the build machine's; libraries and headers
# are looked up in the target's multiarch folders, which CMake searches first.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# The target's binaries run under qemu-user, its library root being the host's
# own (multiarch), with no binfmt registration needed.
if(ODEN_CROSS_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ODEN_CROSS_QEMU} -L /)
endif()
