# A Debian package of what `cmake --install` puts in place: `cpack -G DEB` in a build tree.
# It lives in /usr whatever prefix the build was configured with: the programs find their data
# from their own folder, and a package that owned /usr/local folders would take them away when
# removed.

set(CPACK_PACKAGE_NAME stillmark)
set(CPACK_PACKAGE_VENDOR Brightvale)
set(CPACK_PACKAGE_CONTACT "Brightvale <support@stillmark.example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://stillmark.example.org/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "DVD-Video player that saves the exact frame on screen as a picture")
set(CPACK_PACKAGE_DESCRIPTION
    "Stillmark plays DVD-Video from a disc, an ISO image or a VIDEO_TS folder and saves the
frame on screen as a still picture in any of nineteen image formats. It steps exactly one
frame forwards or backwards, shows the frames around the paused one with the sharpest
marked, and saves at the disc's display aspect, deinterlaced or edited.
.
stillmark-snap writes the same frames without a window: one, a batch or a contact sheet.")
# All four parts, as the program's --version and About box give it.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Symbol tables would only make the package larger.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own dialogs and buttons in the program's language; the library that reads encrypted discs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS libdvd-pkg)

include(CPack)
