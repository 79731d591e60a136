# Where `cmake --install` puts the programs, their manual pages and the
# README, and the Debian package that `cpack -G DEB` builds from the same
# rules.
include(GNUInstallDirs)

install(TARGETS pavlen unpavlen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES docs/pavlen.1 docs/unpavlen.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The Japanese pages are UTF-8; man looks for them under ja/ when LANG is ja_JP.*.
install(FILES docs/ja/pavlen.1 docs/ja/unpavlen.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
install(FILES README.md docs/cut-file-format.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(PAVLEN_MAINTAINER "pavlen developers <developers@pavlen.invalid>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME pavlen)
set(CPACK_PACKAGE_VENDOR "pavlen developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${PAVLEN_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "cut fixed-length records into lines and join them back")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PAVLEN_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps reads the libraries the programs link and writes Depends.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# CPack puts the summary above this text and indents it as Debian wants.
set(CPACK_PACKAGE_DESCRIPTION
    "pavlen copies a file of fixed-length records that has no line ends and
writes a line end after every N characters (N from 1 to 9999), so that
each record stands on a line of its own and can be read, edited, compared
or searched with the usual text tools. unpavlen joins such a cut file
again, dropping the line end after each record.

Both programs follow DOS text-mode rules on every stream (CR dropped on
reading, Ctrl-Z ends the input, LF written as CR LF) and print their
messages in Japanese, as code page 932 (Shift-JIS) bytes.")

include(CPack)
