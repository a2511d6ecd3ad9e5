# The Debian package, built by ./scripts/package (cpack -G DEB in a build
# folder). It installs under /usr, so the udev rule lands in /usr/lib/udev/rules.d.

set(CALDRIX_PACKAGE_MAINTAINER "Caldrix maintainers <maintainers@caldrix.invalid>" CACHE STRING
  "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME caldrix)
set(CPACK_PACKAGE_VENDOR "Caldrix")
set(CPACK_PACKAGE_CONTACT "${CALDRIX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Show, record and save the readings of USB temperature sensors")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Caldrix lists the USB temperature sensors that are plugged in (USB serial"
  "ports with VID 0483 and PID 5740) and opens one window per sensor with its"
  "live reading in degrees Celsius or Fahrenheit. It records readings at a"
  "chosen interval while plotting them live, and saves a recording to an .xlsx"
  "workbook made from a shipped template."
  ""
  "A udev rule gives the user logged in at the screen access to the sensor and"
  "keeps ModemManager from probing it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# The package's Debian revision comes from the newest entry of its changelog,
# which has to be for this version: the package carries that changelog.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog CALDRIX_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT CALDRIX_CHANGELOG_TOP MATCHES "^caldrix \\(([^)]+)-([^)-]+)\\) ")
  message(FATAL_ERROR "packaging/debian/changelog does not start with an entry \"caldrix (<version>-<revision>)\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/debian/changelog starts with version ${CMAKE_MATCH_1}, not ${PROJECT_VERSION}")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# dpkg-shlibdeps finds the linked libraries; the SVG icon engine is a Qt
# plugin loaded at run time, so its package is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt5svg5")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
