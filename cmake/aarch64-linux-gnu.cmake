# Cross-building for 64-bit ARM with Debian's aarch64 toolchain and its multiarch libraries
# (scripts/arm64-check.sh). Programs built here run under qemu-user, which ctest uses as the emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# Headers and arch-independent CMake packages are shared; libraries come from the aarch64 folders.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)
# No fused multiply-add contraction: x86-64 without -march has none, and the traces are compared byte
# for byte.
set(CMAKE_CXX_FLAGS_INIT "-ffp-contract=off")
