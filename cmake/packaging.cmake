# Installation and the Debian package: the program, its manual page (gzipped, as Debian
# wants it), the copyright file and the changelog. `make install`, `make uninstall` and
# `make deb` drive these rules.
include(GNUInstallDirs)

set(ORBICONF_MAINTAINER "orbiconf developers <orbiconf@localhost>"
    CACHE STRING "Maintainer field of the Debian package")
set(ORBICONF_DEB_RELEASE 1)
set(ORBICONF_DEB_VERSION "${PROJECT_VERSION}-${ORBICONF_DEB_RELEASE}")

find_program(ORBICONF_GZIP gzip REQUIRED)

set(ORBICONF_DOC_OUT ${CMAKE_BINARY_DIR}/doc)
file(MAKE_DIRECTORY ${ORBICONF_DOC_OUT})
set(VERSION ${PROJECT_VERSION})
configure_file(${CMAKE_SOURCE_DIR}/doc/orbiconf.1.in ${ORBICONF_DOC_OUT}/orbiconf.1 @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright.in ${ORBICONF_DOC_OUT}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${ORBICONF_DOC_OUT}/changelog @ONLY)

# gzip -9n: best compression and no name or time stamp, so the package is reproducible.
foreach(page orbiconf.1 changelog)
  add_custom_command(
    OUTPUT ${ORBICONF_DOC_OUT}/${page}.gz
    COMMAND ${ORBICONF_GZIP} -9n -c ${ORBICONF_DOC_OUT}/${page} > ${ORBICONF_DOC_OUT}/${page}.gz
    DEPENDS ${ORBICONF_DOC_OUT}/${page}
    VERBATIM)
endforeach()
add_custom_target(orbiconf_docs ALL
  DEPENDS ${ORBICONF_DOC_OUT}/orbiconf.1.gz ${ORBICONF_DOC_OUT}/changelog.gz)

install(TARGETS orbiconf RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${ORBICONF_DOC_OUT}/orbiconf.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${ORBICONF_DOC_OUT}/copyright ${ORBICONF_DOC_OUT}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/orbiconf)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orbiconf)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ORBICONF_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ORBICONF_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORBICONF_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies as dpkg-shlibdeps computes them from the binary.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# The first line is the synopsis; the long description follows, in English and in French
# (CPack indents it and marks the empty line as the control file wants).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"configuration editor for ORBICLASSE classroom network servers
orbiconf is a full-screen, keyboard-driven editor, in French, of the data
files of the server of an ORBICLASSE network of MO5 and TO7 micro-computers:
PRINTER.SYS (printers and transcoding tables), OC3.DAT (network settings,
disk map, ROM signatures) and XMENU.MO5 / XMENU.TO7 (client menu labels).
Files are edited in place, byte for byte, and saved atomically.

En français : orbiconf est l'éditeur plein écran, au clavier, des
fichiers de configuration du serveur d'un réseau ORBICLASSE (MO5, TO7) :
PRINTER.SYS, OC3.DAT et XMENU.MO5 / XMENU.TO7, modifiés sur place, octet
par octet, et enregistrés de façon atomique.")
include(CPack)
