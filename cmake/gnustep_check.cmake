# Proves on Linux what can be proven of the Cocoa backend without a Mac: it is
# compiled and linked against GNUstep's AppKit with warnings as errors (GNUstep's
# own headers apart), together with a driver program that CTest runs under Xvfb.
# Without gnustep-config or clang the check is skipped, with a message.
#
# The compiler is clang, as on a Mac: the code uses Apple's Objective-C syntax
# (@autoreleasepool, @available), which GCC's Objective-C++ does not know. It
# builds for GCC's Objective-C runtime, the one GNUstep's libraries use, whose
# headers come with gobjc++.

if(APPLE OR WIN32)
  return()
endif()

find_program(OMBREL_GNUSTEP_CONFIG gnustep-config)
find_program(OMBREL_OBJCXX_CLANG NAMES clang++-14 clang++)
file(GLOB OMBREL_GCC_OBJC_RUNTIME LIST_DIRECTORIES true "/usr/lib/gcc/*/*/include/objc")
set(OMBREL_COCOA_CHECK_READY OFF)
if(NOT OMBREL_GNUSTEP_CONFIG)
  message(STATUS "gnustep-config not found (tools/install-deps.sh gnustep): the Cocoa backend is not checked")
elseif(NOT OMBREL_OBJCXX_CLANG OR NOT OMBREL_GCC_OBJC_RUNTIME)
  message(STATUS "clang++ or gobjc++'s runtime headers missing (tools/install-deps.sh gnustep): "
                 "the Cocoa backend is not checked")
else()
  if(NOT CMAKE_OBJCXX_COMPILER)
    set(CMAKE_OBJCXX_COMPILER "${OMBREL_OBJCXX_CLANG}")
  endif()
  include(CheckLanguage)
  check_language(OBJCXX)
  if(CMAKE_OBJCXX_COMPILER)
    enable_language(OBJCXX)
    if(CMAKE_OBJCXX_COMPILER_ID MATCHES "Clang")
      set(OMBREL_COCOA_CHECK_READY ON)
    else()
      # A build folder configured before the check moved to clang keeps its compiler in the cache.
      message(WARNING "The Cocoa check needs clang as the Objective-C++ compiler, not "
                      "${CMAKE_OBJCXX_COMPILER}: configure a fresh build folder to check the Cocoa backend")
    endif()
  else()
    message(STATUS "No Objective-C++ compiler: the Cocoa backend is not checked")
  endif()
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

  # Only the runtime's own headers go on the path, not the rest of GCC's.
  list(GET OMBREL_GCC_OBJC_RUNTIME 0 gcc_objc_runtime)
  set(objc_runtime_dir "${PROJECT_BINARY_DIR}/gnustep_check/objc_runtime")
  file(MAKE_DIRECTORY "${objc_runtime_dir}")
  file(CREATE_LINK "${gcc_objc_runtime}" "${objc_runtime_dir}/objc" SYMBOLIC)
  list(APPEND gnustep_include_dirs "${objc_runtime_dir}")

  # The backend's C++ dependencies in the shell layer are built into the driver as Objective-C++, so
  # one compiler (and, in the sanitizer gates, one sanitizer runtime) builds the whole program.
  set(end_process_unit "${PROJECT_BINARY_DIR}/gnustep_check/end_process.mm")
  file(CONFIGURE OUTPUT "${end_process_unit}" CONTENT "#include \"shell/end_process.cpp\"\n")
  set(status_item_place_unit "${PROJECT_BINARY_DIR}/gnustep_check/status_item_place.mm")
  file(CONFIGURE OUTPUT "${status_item_place_unit}" CONTENT "#include \"shell/status_item_place.cpp\"\n")

  file(GLOB cocoa_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/shell/cocoa/*.mm")
  # With the backend, the watch of Spaces and displays (desktop/), the other AppKit code of the edition.
  add_executable(cocoa_gnustep_check ${cocoa_sources} "${end_process_unit}" "${status_item_place_unit}"
                 "${PROJECT_SOURCE_DIR}/desktop/desktop_changes_apple.mm"
                 "${PROJECT_SOURCE_DIR}/tests/macos/cocoa_smoke.mm")
  target_include_directories(cocoa_gnustep_check PRIVATE "${PROJECT_SOURCE_DIR}")
  target_include_directories(cocoa_gnustep_check SYSTEM PRIVATE ${gnustep_include_dirs})
  # The gates pass GCC's warning names to every compiler; clang ignores those it does not know.
  target_compile_options(cocoa_gnustep_check PRIVATE
    ${gnustep_compile_options} -fobjc-runtime=gcc -Wall -Wextra -Wpedantic -Werror -Wno-unknown-warning-option)
  set_target_properties(cocoa_gnustep_check PROPERTIES
    OBJCXX_STANDARD 20 OBJCXX_STANDARD_REQUIRED ON OBJCXX_EXTENSIONS OFF)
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
