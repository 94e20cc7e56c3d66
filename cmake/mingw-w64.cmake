# Cross-builds the Windows edition on Debian with mingw-w64 (package g++-mingw-w64-x86-64-posix):
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64.cmake
# The posix thread model is named explicitly: once both models are installed the plain compiler
# names point to the win32 one, whose standard library has no std::thread or std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(OMBREL_MINGW_PREFIX x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${OMBREL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OMBREL_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${OMBREL_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${OMBREL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything static: the program and the tests import system DLLs only, so nothing has to
# travel beside the .exe (a missing libstdc++ DLL ends a start under wine silently).
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Tests and test discovery run through wine. Debian has no wine64 on PATH.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(OMBREL_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
  find_program(OMBREL_WINE64 NAMES wine64)
  if(OMBREL_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${OMBREL_WINE64})
  endif()
endif()
