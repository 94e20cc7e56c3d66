# Signs the app bundle after it is built: `cmake -DBUNDLE=... -DIDENTITY=... -DENTITLEMENTS=... -P sign_bundle.cmake`.
#
# IDENTITY empty or "-": an ad-hoc signature, which Apple silicon needs to run the app at all.
# Otherwise a Developer ID identity (OMBREL_CODESIGN_IDENTITY): the hardened runtime, a secure
# timestamp and the entitlements (Apple events to System Events, which sets the picture), as
# notarisation requires. CODESIGN names the program (default: codesign on the PATH).

foreach(required BUNDLE ENTITLEMENTS)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "sign_bundle.cmake needs -D${required}=...")
  endif()
endforeach()
if(NOT DEFINED CODESIGN OR CODESIGN STREQUAL "")
  set(CODESIGN codesign)
endif()

if(NOT DEFINED IDENTITY OR IDENTITY STREQUAL "" OR IDENTITY STREQUAL "-")
  set(arguments --force --sign - "${BUNDLE}")
else()
  set(arguments --force --options runtime --timestamp --entitlements "${ENTITLEMENTS}" --sign "${IDENTITY}"
      "${BUNDLE}")
endif()

execute_process(COMMAND "${CODESIGN}" ${arguments} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "codesign ${arguments} failed (${status})")
endif()
