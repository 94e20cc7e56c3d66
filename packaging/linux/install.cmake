# Linux install layout (`cmake --install`) and the Debian package (`make package`, deb.cmake).
# Included from CMakeLists.txt once the executable exists. The identity comes from project() and the
# OMBREL_* cache variables; the desktop entry, the AppStream metadata and the package's copyright and
# changelog are generated from the templates next to this file.
#
#   bin/ombrel-wallpaper-client
#   share/applications/<id>.desktop
#   share/icons/hicolor/{32x32,128x128,256x256}/apps/<id>.png
#   share/metainfo/<id>.metainfo.xml
#   share/doc/ombrel-wallpaper/{copyright,changelog.gz}
#
# macOS installs the app bundle instead (packaging/macos/bundle.cmake).
if(APPLE)
  return()
endif()

include(GNUInstallDirs)

set(OMBREL_EXECUTABLE ombrel-wallpaper-client)
set(OMBREL_PACKAGE_NAME ombrel-wallpaper)
set(OMBREL_VENDOR "Tarnwick")
set(OMBREL_PACKAGE_MAINTAINER "Tarnwick <packages@ombrel.app>" CACHE STRING
    "Maintainer of the Debian package: name <address>")
# SPDX expression, written into the AppStream metadata and the package's copyright file (whose license
# paragraph says what it means).
set(OMBREL_PROJECT_LICENSE "LicenseRef-proprietary")
# The day of the release named by project()'s version: change both together.
set(OMBREL_RELEASE_DATE "2026-12-16")

# The changelog wants the date in RFC 2822 form; string(TIMESTAMP) formats SOURCE_DATE_EPOCH when it is
# set, so the day is turned into seconds since 1970 (days from the civil date, proleptic Gregorian).
function(ombrel_rfc2822_date iso_date out)
  if(NOT iso_date MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "OMBREL_RELEASE_DATE must be YYYY-MM-DD, not '${iso_date}'")
  endif()
  math(EXPR year "${CMAKE_MATCH_1}")
  math(EXPR month "1${CMAKE_MATCH_2} - 100")
  math(EXPR day "1${CMAKE_MATCH_3} - 100")
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR shifted_month "${month} + 9")
  else()
    math(EXPR shifted_month "${month} - 3")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR year_of_era "${year} - ${era} * 400")
  math(EXPR day_of_year "(153 * ${shifted_month} + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR epoch "(${era} * 146097 + ${day_of_era} - 719468) * 86400")
  set(saved "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
  string(TIMESTAMP formatted "%a, %d %b %Y %H:%M:%S +0000" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${saved}")
  set(${out} "${formatted}" PARENT_SCOPE)
endfunction()
ombrel_rfc2822_date("${OMBREL_RELEASE_DATE}" OMBREL_RELEASE_DATE_RFC2822)
string(SUBSTRING "${OMBREL_RELEASE_DATE}" 0 4 OMBREL_RELEASE_YEAR)

set(OMBREL_LINUX_DIR "${PROJECT_BINARY_DIR}/linux")
set(OMBREL_LINUX_TEMPLATES "${CMAKE_CURRENT_LIST_DIR}")
configure_file("${OMBREL_LINUX_TEMPLATES}/app.desktop.in" "${OMBREL_LINUX_DIR}/${OMBREL_IDENTIFIER}.desktop" @ONLY)
configure_file("${OMBREL_LINUX_TEMPLATES}/app.metainfo.xml.in"
               "${OMBREL_LINUX_DIR}/${OMBREL_IDENTIFIER}.metainfo.xml" @ONLY)
configure_file("${OMBREL_LINUX_TEMPLATES}/copyright.in" "${OMBREL_LINUX_DIR}/copyright" @ONLY)
configure_file("${OMBREL_LINUX_TEMPLATES}/changelog.in" "${OMBREL_LINUX_DIR}/changelog" @ONLY)
# Debian wants the changelog compressed at the highest level and without a time stamp (-n).
find_program(OMBREL_GZIP gzip REQUIRED)
execute_process(COMMAND "${OMBREL_GZIP}" -9 -n -c
                INPUT_FILE "${OMBREL_LINUX_DIR}/changelog"
                OUTPUT_FILE "${OMBREL_LINUX_DIR}/changelog.gz"
                RESULT_VARIABLE gzip_status)
if(NOT gzip_status EQUAL 0)
  message(FATAL_ERROR "gzip of the package changelog failed: ${gzip_status}")
endif()

# Installed directories are 0755 whatever the umask of the build.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS ${OMBREL_EXECUTABLE} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${OMBREL_LINUX_DIR}/${OMBREL_IDENTIFIER}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${OMBREL_LINUX_DIR}/${OMBREL_IDENTIFIER}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
# icons/ file, then the size it holds.
foreach(icon IN ITEMS "32x32.png:32x32" "128x128.png:128x128" "128x128@2x.png:256x256")
  string(REPLACE ":" ";" icon "${icon}")
  list(GET icon 0 file)
  list(GET icon 1 size)
  install(FILES "${PROJECT_SOURCE_DIR}/icons/${file}"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps"
          RENAME "${OMBREL_IDENTIFIER}.png")
endforeach()
install(FILES "${OMBREL_LINUX_DIR}/copyright" "${OMBREL_LINUX_DIR}/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${OMBREL_PACKAGE_NAME}")

include("${CMAKE_CURRENT_LIST_DIR}/deb.cmake")
