# Benchmarks: built on request (`cmake --build <dir> --target benchmarks`), never run by ctest;
# `make bench` builds them in Release and runs them all (bench/run_benchmarks.sh).
# They reuse the test support library (local test service, temporary home, fake programs).
if(TARGET ombrel_test_support AND TARGET ombrel_unit_service_url)
  add_library(ombrel_bench_support STATIC EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/bench/bench_support.cpp)
  target_link_libraries(ombrel_bench_support PUBLIC ombrel_test_support)

  add_executable(update_bench EXCLUDE_FROM_ALL
                 ${PROJECT_SOURCE_DIR}/bench/update_bench.cpp
                 $<TARGET_OBJECTS:ombrel_unit_service_url>)
  target_link_libraries(update_bench PRIVATE ombrel_wallpaper ombrel_desktop ombrel_bench_support)

  # The reference program: the app's shared libraries, kept even though it calls none of them.
  add_executable(bench_trivial EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/bench/trivial_main.cpp)
  if(NOT APPLE)
    target_link_options(bench_trivial PRIVATE "LINKER:--no-as-needed")
  endif()
  target_link_libraries(bench_trivial PRIVATE CURL::libcurl Threads::Threads)

  set(OMBREL_BENCH_PROGRAMS update_bench bench_trivial)
  foreach(name startup_bench idle_bench refresh_mode_bench click_bench)
    add_executable(${name} EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/bench/${name}.cpp)
    target_link_libraries(${name} PRIVATE ombrel_bench_support)
    target_compile_definitions(${name} PRIVATE
      OMBREL_BENCH_CLIENT="$<TARGET_FILE:ombrel-wallpaper-client>"
      OMBREL_BENCH_TESTSVC_CLIENT="$<TARGET_FILE:ombrel-wallpaper-client-testsvc>"
      OMBREL_BENCH_TRIVIAL="$<TARGET_FILE:bench_trivial>"
      OMBREL_TEST_SERVICE_PORT=${OMBREL_TEST_SERVICE_PORT})
    add_dependencies(${name} ombrel-wallpaper-client ombrel-wallpaper-client-testsvc bench_trivial)
    list(APPEND OMBREL_BENCH_PROGRAMS ${name})
  endforeach()

  # The Linux edition's tray against the console shell (where the tray is built).
  if(TARGET ombrel_sni_test_support)
    add_executable(tray_bench EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/bench/tray_bench.cpp)
    target_link_libraries(tray_bench PRIVATE ombrel_sni_test_support ombrel_bench_support)
    target_compile_definitions(tray_bench PRIVATE
      OMBREL_BENCH_LINUX_CLIENT="$<TARGET_FILE:ombrel-wallpaper-client-linux-testsvc>"
      OMBREL_BENCH_CONSOLE_CLIENT="$<TARGET_FILE:ombrel-wallpaper-client-testsvc>")
    add_dependencies(tray_bench ombrel-wallpaper-client-linux-testsvc ombrel-wallpaper-client-testsvc)
    list(APPEND OMBREL_BENCH_PROGRAMS tray_bench)

    # Wake and network events on a system bus of the benchmark's own (Linux: logind, NetworkManager).
    add_executable(events_bench EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/bench/events_bench.cpp)
    target_link_libraries(events_bench PRIVATE ombrel_bench_support)
    target_compile_definitions(events_bench PRIVATE
      OMBREL_BENCH_TESTSVC_CLIENT="$<TARGET_FILE:ombrel-wallpaper-client-testsvc>"
      OMBREL_TEST_SERVICE_PORT=${OMBREL_TEST_SERVICE_PORT})
    add_dependencies(events_bench ombrel-wallpaper-client-testsvc)
    list(APPEND OMBREL_BENCH_PROGRAMS events_bench)
  endif()

  add_custom_target(benchmarks DEPENDS ${OMBREL_BENCH_PROGRAMS})
  # Built at the tests' deployment target on a Mac (packaging/macos/bundle.cmake).
  set_property(GLOBAL PROPERTY OMBREL_BENCH_TARGETS ombrel_bench_support ${OMBREL_BENCH_PROGRAMS})
endif()
