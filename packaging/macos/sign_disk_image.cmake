# Signs the disk image once CPack has made it, with the bundle's identity: run by CPack as a post-build
# script (CPACK_POST_BUILD_SCRIPTS), which sets CPACK_PACKAGE_FILES; or by hand:
# `cmake -DCPACK_PACKAGE_FILES=<dmg> -DCPACK_OMBREL_CODESIGN_IDENTITY=... -P sign_disk_image.cmake`.
#
# Identity empty or "-": ad-hoc, like the bundle inside. Otherwise the Developer ID identity with a secure
# timestamp, which notarisation asks of the image as of the app. CODESIGN names the program (default:
# codesign on the PATH).

if(NOT DEFINED CPACK_PACKAGE_FILES OR CPACK_PACKAGE_FILES STREQUAL "")
  message(FATAL_ERROR "sign_disk_image.cmake: no disk image given (CPACK_PACKAGE_FILES)")
endif()
if(NOT DEFINED CODESIGN OR CODESIGN STREQUAL "")
  set(CODESIGN codesign)
endif()
set(identity "${CPACK_OMBREL_CODESIGN_IDENTITY}")

foreach(image IN LISTS CPACK_PACKAGE_FILES)
  if(NOT image MATCHES "\\.dmg$")
    continue()
  endif()
  if(identity STREQUAL "" OR identity STREQUAL "-")
    set(arguments --force --sign - "${image}")
  else()
    set(arguments --force --timestamp --sign "${identity}" "${image}")
  endif()
  execute_process(COMMAND "${CODESIGN}" ${arguments} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "codesign ${arguments} failed (${status})")
  endif()
  message(STATUS "Signed ${image}")
endforeach()
