# macOS packaging: "Ombrel Wallpaper.app" around ombrel-wallpaper-client, a
# universal-binary option and a drag-to-Applications disk image. The Info.plist
# is also generated on other systems, so its values are checked everywhere.
#
# Include right after project(): the deployment target and the architectures
# must be known before any target is created. The bundle itself is set up when
# the top directory has been processed, once the executable exists.

set(OMBREL_MACOS_MINIMUM "10.13")
set(OMBREL_BUNDLE_NAME "${OMBREL_PRODUCT_NAME}")
set(OMBREL_BUNDLE_ID "${OMBREL_IDENTIFIER}")
set(OMBREL_BUNDLE_VERSION "${PROJECT_VERSION}")
set(OMBREL_BUNDLE_EXECUTABLE "ombrel-wallpaper-client")
set(OMBREL_BUNDLE_ICON "${PROJECT_SOURCE_DIR}/icons/icon.icns")

# A Developer ID identity signs with the hardened runtime (docs/macos.md); empty: an ad-hoc signature.
set(OMBREL_CODESIGN_IDENTITY "" CACHE STRING "codesign identity of the bundle (empty: ad-hoc)")

if(APPLE)
  option(OMBREL_UNIVERSAL "Build one binary for arm64 and x86_64" OFF)
  if(OMBREL_UNIVERSAL)
    set(CMAKE_OSX_ARCHITECTURES "arm64;x86_64" CACHE STRING "Architectures of the build" FORCE)
  endif()
  if(NOT CMAKE_OSX_DEPLOYMENT_TARGET)
    set(CMAKE_OSX_DEPLOYMENT_TARGET "${OMBREL_MACOS_MINIMUM}" CACHE STRING "Oldest macOS the build runs on" FORCE)
  endif()
endif()

# The oldest macOS the bundle opens on is the one the build targets. Set here, in the directory's
# scope, where CMake reads it when it writes the bundle's Info.plist.
if(APPLE)
  set(OMBREL_BUNDLE_MINIMUM_SYSTEM "${CMAKE_OSX_DEPLOYMENT_TARGET}")
else()
  set(OMBREL_BUNDLE_MINIMUM_SYSTEM "${OMBREL_MACOS_MINIMUM}")
endif()

# Sets the MACOSX_BUNDLE_* variables that Info.plist.in reads.
macro(ombrel_bundle_plist_variables)
  get_filename_component(MACOSX_BUNDLE_ICON_FILE "${OMBREL_BUNDLE_ICON}" NAME)
  set(MACOSX_BUNDLE_BUNDLE_NAME "${OMBREL_BUNDLE_NAME}")
  set(MACOSX_BUNDLE_EXECUTABLE_NAME "${OMBREL_BUNDLE_EXECUTABLE}")
  set(MACOSX_BUNDLE_GUI_IDENTIFIER "${OMBREL_BUNDLE_ID}")
  set(MACOSX_BUNDLE_SHORT_VERSION_STRING "${OMBREL_BUNDLE_VERSION}")
  set(MACOSX_BUNDLE_BUNDLE_VERSION "${OMBREL_BUNDLE_VERSION}")
endmacro()

function(ombrel_setup_macos_bundle)
  set(app ombrel-wallpaper-client)
  set(plist "${PROJECT_BINARY_DIR}/macos/Info.plist")
  ombrel_bundle_plist_variables()
  configure_file("${PROJECT_SOURCE_DIR}/packaging/macos/Info.plist.in" "${plist}")

  if(OMBREL_BUILD_TESTS)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_test(NAME macos_info_plist
             COMMAND "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/tests/macos/check_info_plist.py" "${plist}"
                     "${OMBREL_BUNDLE_MINIMUM_SYSTEM}")
    if(NOT APPLE)
      # The build CMake generates for a Mac, configured here: its bundle's Info.plist and its signing step.
      add_test(NAME macos_darwin_build
               COMMAND "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/tests/macos/check_darwin_build.py"
                       "${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}/darwin_build_check")
      set_tests_properties(macos_darwin_build PROPERTIES TIMEOUT 300)
    endif()
  endif()

  if(NOT APPLE)
    return()
  endif()

  # The icon goes to Contents/Resources, where CFBundleIconFile looks.
  target_sources(${app} PRIVATE "${OMBREL_BUNDLE_ICON}")
  set_source_files_properties("${OMBREL_BUNDLE_ICON}" PROPERTIES MACOSX_PACKAGE_LOCATION Resources)
  set_target_properties(${app} PROPERTIES
    MACOSX_BUNDLE TRUE
    MACOSX_BUNDLE_INFO_PLIST "${PROJECT_SOURCE_DIR}/packaging/macos/Info.plist.in"
    MACOSX_BUNDLE_BUNDLE_NAME "${OMBREL_BUNDLE_NAME}"
    MACOSX_BUNDLE_GUI_IDENTIFIER "${OMBREL_BUNDLE_ID}"
    MACOSX_BUNDLE_SHORT_VERSION_STRING "${OMBREL_BUNDLE_VERSION}"
    MACOSX_BUNDLE_BUNDLE_VERSION "${OMBREL_BUNDLE_VERSION}"
    MACOSX_BUNDLE_ICON_FILE "${MACOSX_BUNDLE_ICON_FILE}")

  # CMake names a bundle after its executable; the product's bundle carries the
  # product name, with the same executable inside.
  set(product_bundle "${PROJECT_BINARY_DIR}/${OMBREL_BUNDLE_NAME}.app")
  # Signed last, once the bundle is whole: Apple silicon runs only signed code.
  add_custom_command(TARGET ${app} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${product_bundle}"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "$<TARGET_BUNDLE_DIR:${app}>" "${product_bundle}"
    COMMAND ${CMAKE_COMMAND} "-DBUNDLE=${product_bundle}" "-DIDENTITY=${OMBREL_CODESIGN_IDENTITY}"
            "-DENTITLEMENTS=${PROJECT_SOURCE_DIR}/packaging/macos/entitlements.plist"
            -P "${PROJECT_SOURCE_DIR}/packaging/macos/sign_bundle.cmake"
    COMMENT "Assembling and signing ${OMBREL_BUNDLE_NAME}.app"
    VERBATIM)
  install(DIRECTORY "${product_bundle}" DESTINATION . USE_SOURCE_PERMISSIONS)

  # The test programs and the benchmarks use parts of the C++ library that macOS ships
  # from 10.15 on (std::filesystem); the product itself keeps the 10.13 minimum.
  if(OMBREL_BUILD_TESTS AND CMAKE_OSX_DEPLOYMENT_TARGET VERSION_LESS "10.15")
    get_property(test_targets DIRECTORY "${PROJECT_SOURCE_DIR}/tests" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(bench_targets GLOBAL PROPERTY OMBREL_BENCH_TARGETS)
    foreach(target IN LISTS test_targets bench_targets)
      target_compile_options(${target} PRIVATE -mmacosx-version-min=10.15)
      target_link_options(${target} PRIVATE -mmacosx-version-min=10.15)
    endforeach()
  endif()

  # `cpack` makes a disk image: the bundle next to a link to /Applications.
  set(CPACK_GENERATOR "DragNDrop")
  set(CPACK_PACKAGE_NAME "${OMBREL_BUNDLE_NAME}")
  set(CPACK_PACKAGE_VENDOR "Tarnwick")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Ombrel Wallpaper Client")
  set(CPACK_PACKAGE_VERSION "${OMBREL_BUNDLE_VERSION}")
  set(CPACK_PACKAGE_FILE_NAME "Ombrel-Wallpaper-${OMBREL_BUNDLE_VERSION}")
  set(CPACK_DMG_VOLUME_NAME "${OMBREL_BUNDLE_NAME}")
  set(CPACK_DMG_FORMAT "UDZO")
  set(CPACK_DMG_DISABLE_APPLICATIONS_SYMLINK OFF)
  # `hdiutil create` retried: hosted runners' "Resource busy" (packaging/macos/hdiutil_retry.sh).
  set(CPACK_COMMAND_HDIUTIL "${PROJECT_SOURCE_DIR}/packaging/macos/hdiutil_retry.sh")
  # The image is signed once made, with the bundle's identity (ad-hoc by default).
  set(CPACK_OMBREL_CODESIGN_IDENTITY "${OMBREL_CODESIGN_IDENTITY}")
  set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/packaging/macos/sign_disk_image.cmake")
  include(CPack)
endfunction()

cmake_language(DEFER CALL ombrel_setup_macos_bundle)
