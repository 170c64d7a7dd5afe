# SPDX-License-Identifier: Apache-2.0
# The hardening Debian gives the programs of its own packages, for every
# target of the project: stack protector, the checked forms of the C
# library's string and memory functions, position-independent executables
# and a global offset table made read-only before the program starts.
#
# Off with PTK_HARDENING=OFF, as the sanitize preset has it: the checked
# C library calls bypass AddressSanitizer's own checks of the same calls.
# The fuzz build (PTK_FUZZ) never gets it, for the same reason.
option(PTK_HARDENING "Build with stack protector, _FORTIFY_SOURCE=2, PIE and full RELRO" ON)
if(PTK_HARDENING AND NOT PTK_FUZZ AND NOT WIN32 AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong)
  # _FORTIFY_SOURCE works only in an optimised build: without -O the C
  # library's headers warn, and -Werror makes that an error.  Whatever level
  # a compiler sets by itself is replaced, not redefined.
  set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  add_compile_options("$<${optimised}:-U_FORTIFY_SOURCE>" "$<${optimised}:-D_FORTIFY_SOURCE=2>")
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
