# The Debian package, built by `cpack` in the build folder (`make package`): everything install.cmake
# installs, under /usr. dpkg-shlibdeps writes the Depends line from the libraries the program links.
# macOS sets its own CPack variables for the disk image (packaging/macos/bundle.cmake); each
# configuration includes CPack once.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "${OMBREL_PACKAGE_NAME}")
set(CPACK_PACKAGE_VENDOR "${OMBREL_VENDOR}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "picture of the day as the desktop picture, from the tray")
# Lines shorter than 80 characters once CPack has indented them by one blank.
set(CPACK_PACKAGE_DESCRIPTION
    "${OMBREL_PRODUCT_NAME} lives as an icon in the system tray and keeps the
picture of every desktop set to the picture of the day of the Ombrel
wallpaper service (China or Global feed). Its menu, in Chinese, chooses the
feed, switches starting at login on or off and opens the service's website.
The chosen feed is remembered; the service is asked again every ten minutes.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${OMBREL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${OMBREL_SERVICE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Programs the desktop methods run when they are there: the website opener, and the setters of plain X11.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xdg-utils, xwallpaper | feh")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# <name>_<version>_<architecture>.deb, the architecture from dpkg.
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")

include(CPack)
