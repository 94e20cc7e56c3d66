# Compiler warnings for every target defined after this file is included.
# OMBREL_WERROR turns them into errors: off for people building the app, on in
# the CI gates (tools/check.mk). GNUstep's headers are system includes in the
# Cocoa check, so its own warnings never stop a build.
option(OMBREL_WERROR "Treat compiler warnings as errors" OFF)

add_compile_options(-Wall -Wextra -Wpedantic)
if(OMBREL_WERROR)
  add_compile_options(-Werror)
endif()
