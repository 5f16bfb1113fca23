# The Debian package. Its run-time dependencies come from dpkg-shlibdeps, which reads them off
# the installed programs, and the Qt SQL drivers the history opens as plugins, which no program
# links and dpkg-shlibdeps therefore cannot see: SQLite for the default store, PostgreSQL for a
# store shared by several stations.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME programator)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${PROGRAMATOR_TEAM}")
set(CPACK_PACKAGE_CONTACT "${PROGRAMATOR_CONTACT}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_STRIP "${CMAKE_STRIP}")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StripNotes.cmake)

set(CPACK_DEBIAN_PACKAGE_NAME programator)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PROGRAMATOR_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql")
# A label for a CUPS queue goes through lp, which the programs run and do not link; a label for
# a file or a raw network printer needs nothing more, so it is recommended, not required.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The first line is the synopsis; each line after it one line of the long text, an empty line
# between paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "configure a vehicle tracking device over a serial line
A service technician's tool: it reads the three configuration blocks of a
vehicle tracking device (encoder/GPS, GPRS master, GPRS slave) over a serial
line, lets them be edited in small dialogs (in Polish) and writes them back
with an access code.

programator-station is the production line's window: it programs many
devices at once, one per slot of a job file, gives each a scanned unit
identity, prints a label after every verified unit and counts the day's
results from the history.

The package also holds programator-devsim, a simulated device on a
pseudo-terminal, for trying the tool without hardware.")

include(CPack)
