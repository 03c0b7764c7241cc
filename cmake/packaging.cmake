# What `cmake --install` puts in place beside the two programs, and the Debian package that
# `cpack -G DEB` makes of it.
include(GNUInstallDirs)

install(FILES ${PROJECT_SOURCE_DIR}/man/memora.1 ${PROJECT_SOURCE_DIR}/man/memora-check.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        FILES_MATCHING PATTERN "*.dat" PATTERN "src" EXCLUDE PATTERN "temp" EXCLUDE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME memora)
set(CPACK_PACKAGE_VENDOR "MEMORA developers")
set(CPACK_PACKAGE_CONTACT "MEMORA developers <memora@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen flash-card viewer for the text terminal")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "MEMORA (メモラ手帖) shows question-and-answer collections, kept in Shift-JIS text files\n"
    "listed in index.dat, one card at a time with the answer hidden until asked for.\n"
    "Large collections are converted in the background and can be browsed at once.\n"
    "memora-check checks a collection for its authors.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "MEMORA developers <memora@localhost>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
