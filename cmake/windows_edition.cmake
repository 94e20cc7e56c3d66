# The Windows edition's own targets.
if(OMBREL_BUILD_TESTS)
  enable_testing()
  add_subdirectory(tests/windows)
endif()
