# The Apple gate (tests/macos/apple_gate.py): every source of the macOS edition compiled for macOS
# on Linux, syntax only, against libc++ with Apple's availability markings, the gate's own Darwin C library
# (tests/macos/apple_gate/darwin) and Apple headers (tests/macos/apple_gate/sdk) on Apple's code path, and
# nothing of the host's /usr/include. Here the build writes what the gate
# compiles, as the macOS build would: the libraries' sources with the Apple file of each platform choice
# (ombrel_platform_sources), into <build>/apple_gate/config.json. The test sources come from the
# project configured for Darwin with the tests on (the gate does that in <build>/apple_gate/darwin-tests
# and reads its compile_commands.json), so what a Mac builds is CMake's list, not one kept by hand.
# `make check-apple` runs the whole gate; CTest runs the product's part too (apple_gate_headers,
# apple_gate_libcxx, apple_gate_objc), and leaves the test sources, a minute of compiling, to `make check-apple`.

set(OMBREL_APPLE_GATE_CONFIG "${PROJECT_BINARY_DIR}/apple_gate/config.json")

function(ombrel_json_string out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

function(ombrel_json_list out)
  set(items "")
  foreach(item IN LISTS ARGN)
    ombrel_json_string(quoted "${item}")
    list(APPEND items "${quoted}")
  endforeach()
  list(JOIN items ",\n    " joined)
  set(${out} "[\n    ${joined}\n  ]" PARENT_SCOPE)
endfunction()

function(ombrel_write_apple_gate_config)
  # The libraries of the macOS edition and its own objects.
  set(targets ombrel_base ombrel_platform ombrel_state ombrel_wallpaper ombrel_desktop ombrel_shell
      ombrel_tray_app ombrel_app ombrel_edition_macos)
  set(listed app/main.cpp app/service_url.cpp)
  foreach(target IN LISTS targets)
    get_target_property(target_sources ${target} SOURCES)
    get_property(apple_only TARGET ${target} PROPERTY OMBREL_APPLE_ONLY_SOURCES)
    get_property(not_apple TARGET ${target} PROPERTY OMBREL_NOT_APPLE_SOURCES)
    list(APPEND target_sources ${apple_only})
    if(not_apple)
      list(REMOVE_ITEM target_sources ${not_apple})
    endif()
    list(APPEND listed ${target_sources})
  endforeach()

  set(cxx "")
  set(objcxx "")
  foreach(source IN LISTS listed)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${PROJECT_SOURCE_DIR}" NORMALIZE)
    if(source MATCHES "\\.mm$")
      list(APPEND objcxx "${source}")
    elseif(source MATCHES "\\.cpp$")
      list(APPEND cxx "${source}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES cxx)
  list(REMOVE_DUPLICATES objcxx)
  list(SORT cxx)
  list(SORT objcxx)

  ombrel_json_list(cxx_json ${cxx})
  ombrel_json_list(objcxx_json ${objcxx})
  ombrel_json_list(include_json "${PROJECT_SOURCE_DIR}" "${OMBREL_GENERATED_DIR}")
  ombrel_json_string(source_json "${PROJECT_SOURCE_DIR}")
  ombrel_json_string(target_json "${OMBREL_MACOS_MINIMUM}")
  ombrel_json_string(url_json "\"${OMBREL_SERVICE_URL}\"")
  ombrel_json_string(subsystem_json "\"${OMBREL_IDENTIFIER}\"")
  file(CONFIGURE OUTPUT "${OMBREL_APPLE_GATE_CONFIG}" CONTENT [[{
  "source_dir": @source_json@,
  "deployment_target": @target_json@,
  "include_dirs": @include_json@,
  "defines": {"OMBREL_SERVICE_URL": @url_json@, "OMBREL_LOG_SUBSYSTEM": @subsystem_json@},
  "cxx_sources": @cxx_json@,
  "objcxx_sources": @objcxx_json@
}
]] @ONLY)

  # On a Mac the SDK itself is the gate.
  if(OMBREL_BUILD_TESTS AND NOT APPLE)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    foreach(part headers libcxx objc)
      set(name ${part})
      if(part STREQUAL "libcxx")
        set(name "libc++")
      endif()
      add_test(NAME apple_gate_${part}
               COMMAND "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/tests/macos/apple_gate.py"
                       "${OMBREL_APPLE_GATE_CONFIG}" ${name})
      set_tests_properties(apple_gate_${part} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
    endforeach()
  endif()
endfunction()

cmake_language(DEFER CALL ombrel_write_apple_gate_config)
