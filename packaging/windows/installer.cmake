# The NSIS per-user installer of the Windows edition (packaging/windows/installer.nsi.in):
# target windows_installer, made with the tests and by `make package WINDOWS=1`. The program
# goes in stripped. Without makensis (Debian: nsis) there is no installer target.
#
# Signing (Authenticode, osslsigncode): unsigned unless OMBREL_WINDOWS_SIGN_PKCS12 names a
# certificate with its key (.pfx / .p12); then the program, the uninstaller and the installer are
# signed (packaging/windows/sign.cmake). OMBREL_WINDOWS_SIGN_PASSWORD_FILE names a file holding
# its password, OMBREL_WINDOWS_SIGN_TIMESTAMP_URL a time-stamp server.
find_program(OMBREL_MAKENSIS makensis)
find_program(OMBREL_MINGW_STRIP NAMES ${OMBREL_MINGW_PREFIX}-strip x86_64-w64-mingw32-strip)
if(NOT OMBREL_MAKENSIS OR NOT OMBREL_MINGW_STRIP)
  message(STATUS "makensis or the mingw strip not found (tools/install-deps.sh windows): no Windows installer")
  return()
endif()

set(OMBREL_WINDOWS_SIGN_PKCS12 "" CACHE FILEPATH "Certificate and key (.pfx/.p12) to sign the Windows files with")
set(OMBREL_WINDOWS_SIGN_PASSWORD_FILE "" CACHE FILEPATH "File holding the password of OMBREL_WINDOWS_SIGN_PKCS12")
set(OMBREL_WINDOWS_SIGN_TIMESTAMP_URL "" CACHE STRING "Time-stamp server for the Windows signatures")
set(OMBREL_WINDOWS_SIGN_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/sign.cmake)

set(OMBREL_INSTALLER_DIR ${PROJECT_BINARY_DIR}/installer)
set(OMBREL_INSTALLER_EXE ${OMBREL_INSTALLER_DIR}/ombrel-wallpaper-client.exe)
set(OMBREL_INSTALLER_FILE ${PROJECT_BINARY_DIR}/Ombrel-Wallpaper-${PROJECT_VERSION}-setup.exe)
configure_file(${CMAKE_CURRENT_LIST_DIR}/installer.nsi.in ${OMBREL_INSTALLER_DIR}/installer.nsi @ONLY)

# The signing command for makensis, which appends the path of each file it writes.
set(sign_program_command)
set(sign_nsh "; unsigned: OMBREL_WINDOWS_SIGN_PKCS12 is not set\n")
if(OMBREL_WINDOWS_SIGN_PKCS12)
  find_program(OMBREL_OSSLSIGNCODE osslsigncode REQUIRED)
  set(sign_command "${CMAKE_COMMAND}" "-DOSSLSIGNCODE=${OMBREL_OSSLSIGNCODE}" "-DPKCS12=${OMBREL_WINDOWS_SIGN_PKCS12}"
      "-DPASSWORD_FILE=${OMBREL_WINDOWS_SIGN_PASSWORD_FILE}" "-DTIMESTAMP_URL=${OMBREL_WINDOWS_SIGN_TIMESTAMP_URL}"
      -P "${OMBREL_WINDOWS_SIGN_SCRIPT}")
  set(sign_program_command COMMAND ${sign_command} ${OMBREL_INSTALLER_EXE})
  list(JOIN sign_command "\" \"" joined)
  set(sign_nsh "!ifndef SIGN_COMMAND\n  !define SIGN_COMMAND '\"${joined}\"'\n!endif\n")
  message(STATUS "Windows files signed with ${OMBREL_WINDOWS_SIGN_PKCS12}")
endif()
# Written only when it changes: switching signing on or off makes the installer again.
file(CONFIGURE OUTPUT ${OMBREL_INSTALLER_DIR}/sign.nsh CONTENT "${sign_nsh}")
add_custom_command(OUTPUT ${OMBREL_INSTALLER_FILE}
  COMMAND ${OMBREL_MINGW_STRIP} -o ${OMBREL_INSTALLER_EXE} $<TARGET_FILE:ombrel-wallpaper-client>
  ${sign_program_command}
  COMMAND ${OMBREL_MAKENSIS} -V2 -INPUTCHARSET UTF8 -NOCD ${OMBREL_INSTALLER_DIR}/installer.nsi
  DEPENDS ombrel-wallpaper-client ${OMBREL_INSTALLER_DIR}/installer.nsi ${OMBREL_INSTALLER_DIR}/sign.nsh
          ${OMBREL_WINDOWS_ICON}
  WORKING_DIRECTORY ${OMBREL_INSTALLER_DIR}
  COMMENT "NSIS installer ${OMBREL_INSTALLER_FILE}")
add_custom_target(windows_installer ALL DEPENDS ${OMBREL_INSTALLER_FILE})
