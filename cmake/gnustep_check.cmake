# Proves on Linux what can be proven of the Cocoa backend without a Mac: it is
# compiled and linked against GNUstep's AppKit with warnings as errors (GNUstep's
# own headers apart), together with a driver program that CTest runs under Xvfb.
# Without gnustep-config the check is skipped, with a message.

if(APPLE OR WIN32)
  return()
endif()

find_program(OMBREL_GNUSTEP_CONFIG gnustep-config)
set(OMBREL_COCOA_CHECK_READY OFF)
if(OMBREL_GNUSTEP_CONFIG AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  message(STATUS "The Cocoa backend is checked with g++ only: not checked in this ${CMAKE_CXX_COMPILER_ID} build")
elseif(OMBREL_GNUSTEP_CONFIG)
  # GNUstep's Objective-C runtime headers come with gcc's gobjc++, so the check uses g++.
  if(NOT CMAKE_OBJCXX_COMPILER)
    set(CMAKE_OBJCXX_COMPILER "${CMAKE_CXX_COMPILER}")
  endif()
  include(CheckLanguage)
  check_language(OBJCXX)
  if(CMAKE_OBJCXX_COMPILER)
    enable_language(OBJCXX)
    set(OMBREL_COCOA_CHECK_READY ON)
  else()
    message(STATUS "No Objective-C++ compiler (Debian: gobjc++): the Cocoa backend is not checked")
  endif()
else()
  message(STATUS "gnustep-config not found (tools/install-deps.sh gnustep): the Cocoa backend is not checked")
endif()

if(OMBREL_COCOA_CHECK_READY)
  execute_process(COMMAND "${OMBREL_GNUSTEP_CONFIG}" --objc-flags
                  OUTPUT_VARIABLE gnustep_objc_flags OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND "${OMBREL_GNUSTEP_CONFIG}" --gui-libs
                  OUTPUT_VARIABLE gnustep_gui_libs OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(gnustep_objc_flags UNIX_COMMAND "${gnustep_objc_flags}")
  separate_arguments(gnustep_gui_libs UNIX_COMMAND "${gnustep_gui_libs}")

  # Header directories become system includes, so -Werror covers only our code;
  # dependency files, debug and optimisation flags are left to CMake.
  set(gnustep_compile_options "")
  set(gnustep_include_dirs "")
  foreach(flag IN LISTS gnustep_objc_flags)
    if(flag MATCHES "^-I(.+)$")
      if(NOT CMAKE_MATCH_1 STREQUAL ".")
        list(APPEND gnustep_include_dirs "${CMAKE_MATCH_1}")
      endif()
    elseif(NOT flag MATCHES "^-(MMD|MP|g|O[0-9s]?)$")
      list(APPEND gnustep_compile_options "${flag}")
    endif()
  endforeach()

  file(GLOB cocoa_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/shell/cocoa/*.mm")
  add_executable(cocoa_gnustep_check ${cocoa_sources} "${PROJECT_SOURCE_DIR}/tests/macos/cocoa_smoke.mm")
  target_include_directories(cocoa_gnustep_check PRIVATE "${PROJECT_SOURCE_DIR}")
  target_include_directories(cocoa_gnustep_check SYSTEM PRIVATE ${gnustep_include_dirs})
  # The standard is spelled out: CMake knows no standard flags for GNU Objective-C++.
  target_compile_options(cocoa_gnustep_check PRIVATE
    ${gnustep_compile_options} -std=c++20 -Wall -Wextra -Wpedantic -Werror)
  # end_process ends the running children through the platform layer.
  target_link_libraries(cocoa_gnustep_check PRIVATE ombrel_platform ${gnustep_gui_libs})
endif()

function(ombrel_add_cocoa_check_tests)
  if(NOT OMBREL_BUILD_TESTS)
    return()
  endif()
  if(OMBREL_COCOA_CHECK_READY)
    # Building the target is the compile check; the test runs what was built.
    add_test(NAME cocoa_gnustep_smoke
             COMMAND sh "${PROJECT_SOURCE_DIR}/tests/macos/run_cocoa_smoke.sh" $<TARGET_FILE:cocoa_gnustep_check>)
    set_tests_properties(cocoa_gnustep_smoke PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
  else()
    add_test(NAME cocoa_gnustep_check
             COMMAND sh -c "echo 'GNUstep or gobjc++ missing (tools/install-deps.sh gnustep): Cocoa backend not checked'; exit 77")
    set_tests_properties(cocoa_gnustep_check PROPERTIES SKIP_RETURN_CODE 77)
  endif()
endfunction()

cmake_language(DEFER CALL ombrel_add_cocoa_check_tests)
