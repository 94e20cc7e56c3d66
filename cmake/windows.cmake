# What a Windows build takes from the build machine instead of find_package: Debian has no
# mingw-w64 builds of nlohmann/json, GoogleTest or libcurl (HTTP goes through WinHTTP).

# Debian's nlohmann_json package adds -isystem /usr/include, whose glibc headers would shadow
# mingw's; a folder holding only a link to the json headers gives them without the rest. A native
# Windows build (MSYS2) has a package of its own.
if(CMAKE_CROSSCOMPILING)
  set(OMBREL_JSON_INCLUDE_DIR ${PROJECT_BINARY_DIR}/json-include)
  if(NOT EXISTS ${OMBREL_JSON_INCLUDE_DIR}/nlohmann)
    find_path(OMBREL_HOST_JSON_DIR nlohmann/json.hpp PATHS /usr/include /usr/local/include NO_CMAKE_FIND_ROOT_PATH
              REQUIRED)
    file(MAKE_DIRECTORY ${OMBREL_JSON_INCLUDE_DIR})
    file(CREATE_LINK ${OMBREL_HOST_JSON_DIR}/nlohmann ${OMBREL_JSON_INCLUDE_DIR}/nlohmann SYMBOLIC)
  endif()
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
                        ${OMBREL_JSON_INCLUDE_DIR})
else()
  find_package(nlohmann_json 3.10 REQUIRED)
endif()

# Windows 8 API level: IDesktopWallpaper, GetCurrentProcessId and the rest; UTF-16 entry points.
add_compile_definitions(_WIN32_WINNT=0x0602 WINVER=0x0602 UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)

enable_language(RC)
# The resource object every Windows executable of the build links: icon, version block and
# manifest (UTF-8 code page, per-monitor DPI, common controls 6).
set(OMBREL_WINDOWS_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
string(REPLACE "." "," OMBREL_WINDOWS_VERSION_COMMAS "${OMBREL_WINDOWS_VERSION}")
set(OMBREL_WINDOWS_ICON "${PROJECT_SOURCE_DIR}/icons/icon.ico")
set(OMBREL_WINDOWS_MANIFEST "${PROJECT_BINARY_DIR}/generated/windows/app.manifest")
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/app.manifest.in ${OMBREL_WINDOWS_MANIFEST} @ONLY)
set(OMBREL_WINDOWS_RESOURCE "${PROJECT_BINARY_DIR}/generated/windows/app.rc")
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/app.rc.in ${OMBREL_WINDOWS_RESOURCE} @ONLY)
set_property(SOURCE ${OMBREL_WINDOWS_RESOURCE} APPEND PROPERTY OBJECT_DEPENDS
             ${OMBREL_WINDOWS_MANIFEST} ${OMBREL_WINDOWS_ICON})

# A GUI program (no console window) with the resources.
function(ombrel_windows_executable target)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  target_sources(${target} PRIVATE ${OMBREL_WINDOWS_RESOURCE})
endfunction()
