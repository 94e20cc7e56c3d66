# Compiler warnings for every target defined after this file is included.
# OMBREL_WERROR turns them into errors: off for people building the app, on in
# the CI gates (tools/check.mk). GNUstep's headers are system includes in the
# Cocoa check, so its own warnings never stop a build.
option(OMBREL_WERROR "Treat compiler warnings as errors" OFF)

add_compile_options(-Wall -Wextra -Wpedantic)
if(OMBREL_WERROR)
  add_compile_options(-Werror)
endif()
# On a Mac every build, whatever OMBREL_WERROR says, refuses a call to an API newer than the deployment
# target (10.13) made without @available / __builtin_available: it would crash on the older macOS, and
# Apple's clang only warns about it. -new covers what came with 10.13 and later, the versions above the
# target; the Apple gate (tests/macos/apple_gate.py) checks that every compile of a Mac's build has it.
if(APPLE)
  add_compile_options(-Werror=unguarded-availability-new)
endif()
