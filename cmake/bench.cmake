# Benchmarks: built on request (`cmake --build <dir> --target update_bench`), never run by ctest.
# They reuse the test support library (local test service, temporary home, fake programs).
if(TARGET ombrel_test_support AND TARGET ombrel_unit_service_url)
  add_executable(update_bench EXCLUDE_FROM_ALL
                 ${PROJECT_SOURCE_DIR}/bench/update_bench.cpp
                 $<TARGET_OBJECTS:ombrel_unit_service_url>)
  target_link_libraries(update_bench PRIVATE ombrel_wallpaper ombrel_test_support)
endif()
