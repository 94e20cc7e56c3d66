# The macOS SDK, and libcurl from it. Include right after project().
#
# The bundle must run on every Mac of its deployment target and architectures, so it links the system's
# libcurl (/usr/lib/libcurl.4.dylib, through the SDK's stub), never a Homebrew build: Homebrew's keg-only
# curl, reachable through its CMake package or PKG_CONFIG_PATH, is arm64-only and absent on other Macs.
# CMake 4 no longer picks an SDK of its own, so the one `xcrun` names is set as the build's sysroot (and
# as SDKROOT for the tools run while configuring) unless CMAKE_OSX_SYSROOT already names one.

if(NOT APPLE)
  return()
endif()

if(NOT CMAKE_OSX_SYSROOT OR NOT IS_ABSOLUTE "${CMAKE_OSX_SYSROOT}")
  set(sdk_query xcrun --show-sdk-path)
  if(CMAKE_OSX_SYSROOT)
    set(sdk_query xcrun --sdk "${CMAKE_OSX_SYSROOT}" --show-sdk-path)  # a name such as "macosx"
  endif()
  execute_process(COMMAND ${sdk_query} OUTPUT_VARIABLE sdk_path ERROR_VARIABLE sdk_error RESULT_VARIABLE sdk_status
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT sdk_status EQUAL 0 OR NOT IS_DIRECTORY "${sdk_path}")
    message(FATAL_ERROR "No macOS SDK (${sdk_query}: ${sdk_error}); install the Command Line Tools: "
                        "xcode-select --install")
  endif()
  set(CMAKE_OSX_SYSROOT "${sdk_path}" CACHE PATH "The macOS SDK the build compiles and links against" FORCE)
endif()
set(ENV{SDKROOT} "${CMAKE_OSX_SYSROOT}")

set(CURL_INCLUDE_DIR "${CMAKE_OSX_SYSROOT}/usr/include" CACHE PATH "libcurl's headers: the SDK's")
set(CURL_LIBRARY "${CMAKE_OSX_SYSROOT}/usr/lib/libcurl.tbd" CACHE FILEPATH
    "libcurl: the SDK's stub of /usr/lib/libcurl.4.dylib")
# FindCURL then takes the two above as they are: neither a CURLConfig.cmake nor pkg-config is asked.
set(CURL_NO_CURL_CMAKE ON)
set(CMAKE_DISABLE_FIND_PACKAGE_PkgConfig ON)
