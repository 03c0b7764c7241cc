# What `cmake --install` puts in place beside the programs, and the Debian package that
# `cpack -G DEB` makes of it. The package passes lintian without errors or warnings; the test
# package.lintian checks that.
include(GNUInstallDirs)

set(MEMORA_PACKAGE_MAINTAINER "MEMORA developers <memora@example.org>"
    CACHE STRING "Name and address for the Maintainer field and the changelog of the package")

# Compresses a file as Debian wants it: gzip -9 without the name and time stamp, so that the same
# sources give the same package.
function(memora_gzip source output)
  add_custom_command(OUTPUT ${output}
                     COMMAND gzip -9nc ${source} > ${output}
                     DEPENDS ${source}
                     COMMENT "Compressing ${source}")
endfunction()

# Every man page in man/, whichever program it belongs to; memora.1 is installed below.
file(GLOB memora_man_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.1)
list(REMOVE_ITEM memora_man_pages ${PROJECT_SOURCE_DIR}/man/memora.1)
foreach(page IN LISTS memora_man_pages)
  get_filename_component(name ${page} NAME)
  memora_gzip(${page} ${PROJECT_BINARY_DIR}/man/${name}.gz)
  list(APPEND memora_compressed_man_pages ${PROJECT_BINARY_DIR}/man/${name}.gz)
endforeach()
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/man)

configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${PROJECT_BINARY_DIR}/changelog
               @ONLY)
memora_gzip(${PROJECT_BINARY_DIR}/changelog ${PROJECT_BINARY_DIR}/changelog.gz)

add_custom_target(memora_docs ALL DEPENDS ${memora_compressed_man_pages}
                                          ${PROJECT_BINARY_DIR}/changelog.gz)

install(FILES ${memora_compressed_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# memora.1 names the folder of the installed samples, which the prefix of the installation
# decides (cmake --install --prefix, /usr for the package): the page says the default prefix's
# folder, and is given the one installed to, and compressed, when it is installed.
set(memora_default_samples /usr/local/${CMAKE_INSTALL_DATADIR}/memora/examples)
install(CODE "
  file(READ \"${PROJECT_SOURCE_DIR}/man/memora.1\" page)
  string(REPLACE \"${memora_default_samples}\"
                 \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/memora/examples\" page \"\${page}\")
  file(WRITE \"${PROJECT_BINARY_DIR}/man/installed/memora.1\" \"\${page}\")
  execute_process(COMMAND gzip -9nf \"${PROJECT_BINARY_DIR}/man/installed/memora.1\"
                  RESULT_VARIABLE gzip_status)
  if(NOT gzip_status EQUAL 0)
    message(FATAL_ERROR \"cannot compress memora.1\")
  endif()
  file(INSTALL \"${PROJECT_BINARY_DIR}/man/installed/memora.1.gz\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\")
")
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The samples are data the program copies (memora --samples DIR), so they lie in share/memora,
# not in the documentation folder, which a system may leave out.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/memora/examples
        FILES_MATCHING PATTERN "*.dat" PATTERN "src" EXCLUDE PATTERN "temp" EXCLUDE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME memora)
set(CPACK_PACKAGE_VENDOR "MEMORA developers")
set(CPACK_PACKAGE_CONTACT ${MEMORA_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen flash-card viewer for the text terminal")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "MEMORA (メモラ手帖) shows question-and-answer collections one card at a time,\n"
    "the answer hidden until asked for, on an 80-column terminal driven by the\n"
    "keyboard. The cards are kept in Shift-JIS text files listed in index.dat;\n"
    "large files are converted in the background and can be browsed at once.\n"
    "memora-check checks a collection for its authors, and memora-import makes\n"
    "one from UTF-8 text, CSV and tab-separated exports, and Markdown notes.\n"
    "memora-study studies a collection with spaced repetition (FSRS-6), keeping\n"
    "every grade in an append-only review log.\n"
    "memora --samples DIR copies the sample collection into DIR and runs it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${MEMORA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# memora-import loads ICU only when a text needs it, and libzip and SQLite only when a package
# does, so no library it links names them: the package depends on them by name.
find_package(ICU REQUIRED COMPONENTS uc i18n)
string(REGEX MATCH "^[0-9]+" memora_icu_major "${ICU_VERSION}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libicu${memora_icu_major}, libzip4, libsqlite3-0")
include(CPack)
