# SPDX-License-Identifier: Apache-2.0
# Windows programs from a Linux machine: Debian's MinGW-w64 cross compiler
# (g++-mingw-w64-x86-64-posix), with the C and C++ runtimes linked in, so
# that PTK.exe, setup.exe and ptkview.exe need no DLL beside them.  The
# tests run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PTK_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PTK_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PTK_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${PTK_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PTK_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# ctest starts every test program through wine.
find_program(PTK_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PTK_WINE})
