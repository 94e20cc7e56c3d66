# The Windows edition's tests under wine (tests/windows/) and its installer (packaging/windows/).
include(packaging/windows/installer.cmake)
if(OMBREL_BUILD_TESTS)
  enable_testing()
  add_subdirectory(tests/windows)
endif()
