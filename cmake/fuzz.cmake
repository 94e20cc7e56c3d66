# libFuzzer targets for the readers of untrusted text. Clang only, in a build
# folder of their own, included after the subsystem libraries are defined:
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -DOMBREL_FUZZ=ON -DOMBREL_BUILD_TESTS=OFF
#   cmake --build build-fuzz --target ombrel_fuzzers && ctest --test-dir build-fuzz -L fuzz
# Each fuzz/<name>_fuzzer.cpp is one target; fuzz/corpus/<name>/ holds its seeds.
option(OMBREL_FUZZ "Build the libFuzzer targets and their short CTest runs (needs clang)" OFF)
set(OMBREL_FUZZ_SECONDS 20 CACHE STRING "How long each fuzz target runs as a CTest test")

if(OMBREL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(WARNING "OMBREL_FUZZ needs clang (configure with CC=clang CXX=clang++); no fuzz targets built")
    return()
  endif()

  get_filename_component(OMBREL_FUZZ_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
  set(OMBREL_SANITIZERS address,undefined)
  # The code under test is instrumented for coverage and checked by the
  # sanitizers; a sanitizer report ends the run so the fuzzer keeps the input.
  foreach(lib ombrel_base ombrel_platform ombrel_state ombrel_wallpaper ombrel_desktop ombrel_shell ombrel_tray_app ombrel_app)
    if(TARGET ${lib})
      target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link,${OMBREL_SANITIZERS}
                             -fno-sanitize-recover=all -fno-omit-frame-pointer)
      target_link_options(${lib} INTERFACE -fsanitize=${OMBREL_SANITIZERS})
    endif()
  endforeach()

  enable_testing()
  add_custom_target(ombrel_fuzzers)
  set(OMBREL_FUZZ_WORK ${CMAKE_BINARY_DIR}/fuzz-work)

  # name: the source file's stem without "_fuzzer"; the rest: libraries to link.
  function(ombrel_fuzz_target name)
    set(target fuzz_${name})
    add_executable(${target} ${OMBREL_FUZZ_SOURCE_DIR}/fuzz/${name}_fuzzer.cpp)
    target_link_libraries(${target} PRIVATE ${ARGN})
    target_compile_features(${target} PRIVATE cxx_std_20)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer,${OMBREL_SANITIZERS}
                           -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer,${OMBREL_SANITIZERS})
    add_dependencies(ombrel_fuzzers ${target})

    # New inputs go to a working folder in the build tree, never into the seeds.
    set(work ${OMBREL_FUZZ_WORK}/${name})
    file(MAKE_DIRECTORY ${work}/corpus ${work}/artifacts)
    add_test(NAME fuzz_${name}
             COMMAND ${target} -max_total_time=${OMBREL_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048
                     -print_final_stats=1 -artifact_prefix=${work}/artifacts/
                     ${work}/corpus ${OMBREL_FUZZ_SOURCE_DIR}/fuzz/corpus/${name})
    set_tests_properties(fuzz_${name} PROPERTIES LABELS fuzz TIMEOUT 300)
  endfunction()

  ombrel_fuzz_target(config_reader ombrel_state)
  ombrel_fuzz_target(identity_reader ombrel_state)
  ombrel_fuzz_target(applescript_path ombrel_desktop)
  ombrel_fuzz_target(wallpaper_answer ombrel_wallpaper)
  ombrel_fuzz_target(launch_agent_plist ombrel_desktop)
  ombrel_fuzz_target(picture_judge ombrel_wallpaper)
endif()
