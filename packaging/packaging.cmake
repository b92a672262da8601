# The manual pages, the package's documentation files and the Debian package
# (scripts/package.sh: cpack -G DEB in a build of its own for /usr).

# Manual pages, compressed as Debian keeps them (gzip -9n: no name, no time).
set(kelmora_man_folder ${CMAKE_BINARY_DIR}/man)
foreach(page kelmora.1 kelmora-admin.1)
  configure_file(${CMAKE_SOURCE_DIR}/docs/man/${page} ${kelmora_man_folder}/${page} @ONLY)
  execute_process(COMMAND gzip -9nf ${kelmora_man_folder}/${page} RESULT_VARIABLE gzipped)
  if(NOT gzipped EQUAL 0)
    message(FATAL_ERROR "gzip could not compress the manual page ${page}")
  endif()
  install(FILES ${kelmora_man_folder}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

file(GLOB kelmora_png_icon CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/kelmora.png)
if(kelmora_png_icon)
  install(FILES ${kelmora_png_icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
endif()

# What Debian asks of every package's documentation folder: the copyright
# and the changelog (compressed).
option(KELMORA_PACKAGE_DOCS "Install the copyright and changelog files of the Debian package" OFF)
if(KELMORA_PACKAGE_DOCS)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
  execute_process(COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/packaging/changelog)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelmora)
set(CPACK_PACKAGE_VENDOR "Kelmora DB")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Kelmora DB maintainers <maintainers@kelmora.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "counter program of a dry-cleaning shop")
# CPack puts the summary above it, as the synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Kelmora DB records a small dry-cleaning shop's orders and prints their
receipts, keeps the day book, the price list, the employees and the monthly
expenditures with their reports, and draws a performance graph. The shop's
data is kept in an SQLite file or on a PostgreSQL server, reached through
ODBC. kelmora-admin sets up a counter and checks, upgrades and backs up the
shop's database.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.kelmora.example/")
# The libraries the binaries link, as dpkg-shlibdeps finds them; and what
# they load at run time, which it cannot see: Qt's ODBC plug-in, the driver
# manager and both ODBC drivers, the dump tools of a server shop's backups,
# and the fonts the screens are laid out with; the fonts of emoji and of
# other scripts a name may be written in are recommended.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-odbc, unixodbc, libsqliteodbc, odbc-postgresql, postgresql-client, fonts-dejavu-core, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-color-emoji, fonts-lohit-deva, fonts-wqy-microhei")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
