# The program lives in a folder of its own, with the engine module in "x86" beside it and its
# settings files beside it, as the client expects; bin/ holds a link for the desktop entry.
include(GNUInstallDirs)
set(VEXLO_PROGRAM_DIR lib/vexloged-printer)

install(TARGETS vexloged-printer vexloged-settings vexloged-docservice RUNTIME DESTINATION ${VEXLO_PROGRAM_DIR})
install(TARGETS vexlo_pdfengine LIBRARY DESTINATION ${VEXLO_PROGRAM_DIR}/x86)
install(TARGETS vexlo_stamp_module LIBRARY DESTINATION ${VEXLO_PROGRAM_DIR})
install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK ../${VEXLO_PROGRAM_DIR}/vexloged-printer
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/vexloged-printer\" SYMBOLIC)")
install(FILES packaging/vexloged-printer.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/vexloged-printer.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES packaging/VexloGED.ini.example DESTINATION ${CMAKE_INSTALL_DATADIR}/vexloged-printer)
install(FILES packaging/com.example.vexlo.vexloged_printer.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages and the changelog go compressed, as Debian's policy wants them: gzip -n keeps the
# build's time out of the file, so the same sources give the same package.
set(vexlo_docs)
macro(vexlo_gzip source target)
    add_custom_command(OUTPUT ${target}
        COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" gzip ${source} ${target}
        DEPENDS ${source} VERBATIM)
    list(APPEND vexlo_docs ${target})
endmacro()
foreach(page vexloged-printer vexloged-settings vexloged-docservice)
    vexlo_gzip(${PROJECT_SOURCE_DIR}/packaging/man/${page}.1 ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
    install(FILES ${CMAKE_BINARY_DIR}/man/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
# The pages in Brazilian Portuguese, found by man under a pt_BR locale.
foreach(page vexloged-printer vexloged-settings)
    vexlo_gzip(${PROJECT_SOURCE_DIR}/packaging/man/pt_BR/${page}.1 ${CMAKE_BINARY_DIR}/man/pt_BR/${page}.1.gz)
    install(FILES ${CMAKE_BINARY_DIR}/man/pt_BR/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/pt_BR/man1)
endforeach()
vexlo_gzip(${PROJECT_SOURCE_DIR}/packaging/debian/changelog ${CMAKE_BINARY_DIR}/man/changelog.gz)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man ${CMAKE_BINARY_DIR}/man/pt_BR)
add_custom_target(vexlo_docs ALL DEPENDS ${vexlo_docs})

set(VEXLO_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/vexloged-printer)
install(FILES README.md packaging/debian/copyright ${CMAKE_BINARY_DIR}/man/changelog.gz DESTINATION ${VEXLO_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vexloged-printer)
set(CPACK_PACKAGE_VENDOR "Vexlo")
set(CPACK_PACKAGE_CONTACT "Vexlo <maintainers@vexlo.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Controlled printing of documents released by a GED service")
# Lines of at most 80 columns: the package tools show them as they are.
set(CPACK_PACKAGE_DESCRIPTION "Lists the documents that the document-management (GED) service released
to the signed-in user, previews and prints them under their print rules
(prints allowed, preview allowed, printer free or pinned to the workstation)
and reports every print to the service, which counts it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/debian/links.cmake
    ${PROJECT_SOURCE_DIR}/packaging/debian/autostart.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Found at run time, not at link time: Qt's window-system plugins and SVG icon loader, and
# libcurl, the CUPS library and libcrypto, which the programs load on first use; the stamp's font,
# read from its file. (libqpdf and libqrencode, which the stamp module links, are found by the
# library scan as well.)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6, libcurl4 (>= 7.85.0), libcups2 (>= 2.3), libssl3 (>= 3.0.0), fonts-dejavu-core, libqrencode4")
# The Wayland plugin lets the program run natively on a Wayland desktop instead of through XWayland;
# Qt's translations put its own dialogs (the print dialog) in the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups, qt6-wayland, qt6-translations-l10n, fonts-crosextra-carlito")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/postinst
    ${PROJECT_SOURCE_DIR}/packaging/debian/postrm ${PROJECT_SOURCE_DIR}/packaging/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
