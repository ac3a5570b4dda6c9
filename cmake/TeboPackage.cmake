# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: `cpack -G DEB` in the build folder makes tebowin_VERSION_ARCH.deb from
# what `cmake --install` installs, under /usr, stripped, with the libraries it links found by
# dpkg-shlibdeps and the fonts, plug-ins and translations it loads at run time named here.
set(TEBO_MAINTAINER "TEBO/Win developers <tebowin@tebo.jp>" CACHE STRING "The package's maintainer")
# The package's own documents: the copyright and the changelog, compressed as Debian keeps it.
set(changelog ${CMAKE_BINARY_DIR}/desktop/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND gzip -9n < ${TEBO_DESKTOP_DIR}/debian/changelog > ${changelog}
  DEPENDS ${TEBO_DESKTOP_DIR}/debian/changelog)
add_custom_target(tebo_changelog ALL DEPENDS ${changelog})
install(FILES ${TEBO_DESKTOP_DIR}/debian/copyright ${changelog}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tebowin)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tebowin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TEBO_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "personal address book for Japanese users")
set(CPACK_PACKAGE_DESCRIPTION "TEBO/Win keeps addresses in up to twenty data files of fixed-size
records in Shift-JIS and shows one person at a time as a card. Records are
registered, edited, sorted, searched, deleted and restored, moved, copied and
merged.

The package holds the suite's programs, their library TEBOUTIL and the
command-line tool tebo, with desktop entries, icons and manual pages.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# TEBOUTIL is private to the package: dpkg-shlibdeps finds it in the build folder.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
# Loaded at run time, so dpkg-shlibdeps cannot see them: the card and dialog fonts, the SVG
# icon engine for the programs' icons, and Qt's own texts in Japanese.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, fonts-ipafont-mincho, libqt6svg6, qt6-translations-l10n")
include(CPack)
