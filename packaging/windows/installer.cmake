# The NSIS per-user installer of the Windows edition (packaging/windows/installer.nsi.in):
# target windows_installer, made with the tests and by `make package WINDOWS=1`. The program
# goes in stripped. Without makensis (Debian: nsis) there is no installer target.
find_program(OMBREL_MAKENSIS makensis)
find_program(OMBREL_MINGW_STRIP NAMES ${OMBREL_MINGW_PREFIX}-strip x86_64-w64-mingw32-strip)
if(NOT OMBREL_MAKENSIS OR NOT OMBREL_MINGW_STRIP)
  message(STATUS "makensis or the mingw strip not found (tools/install-deps.sh windows): no Windows installer")
  return()
endif()

set(OMBREL_INSTALLER_DIR ${PROJECT_BINARY_DIR}/installer)
set(OMBREL_INSTALLER_EXE ${OMBREL_INSTALLER_DIR}/ombrel-wallpaper-client.exe)
set(OMBREL_INSTALLER_FILE ${PROJECT_BINARY_DIR}/Ombrel-Wallpaper-${PROJECT_VERSION}-setup.exe)
configure_file(${CMAKE_CURRENT_LIST_DIR}/installer.nsi.in ${OMBREL_INSTALLER_DIR}/installer.nsi @ONLY)
add_custom_command(OUTPUT ${OMBREL_INSTALLER_FILE}
  COMMAND ${OMBREL_MINGW_STRIP} -o ${OMBREL_INSTALLER_EXE} $<TARGET_FILE:ombrel-wallpaper-client>
  COMMAND ${OMBREL_MAKENSIS} -V2 -NOCD ${OMBREL_INSTALLER_DIR}/installer.nsi
  DEPENDS ombrel-wallpaper-client ${OMBREL_INSTALLER_DIR}/installer.nsi ${OMBREL_WINDOWS_ICON}
  WORKING_DIRECTORY ${OMBREL_INSTALLER_DIR}
  COMMENT "NSIS installer ${OMBREL_INSTALLER_FILE}")
add_custom_target(windows_installer ALL DEPENDS ${OMBREL_INSTALLER_FILE})
