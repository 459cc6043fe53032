# The version shown by the program and carried by the package comes from the
# project() line alone; the programs read it from a generated header.
configure_file(${CMAKE_SOURCE_DIR}/cmake/TavrinVersion.h.in ${CMAKE_BINARY_DIR}/generated/TavrinVersion.h @ONLY)
target_include_directories(tavrin_common PUBLIC ${CMAKE_BINARY_DIR}/generated)

# What a shop installs: both programs, the menu entry and its icon. The shipped
# data files are built into the program; an installed copy keeps its data in the
# user's own data folder.
include(GNUInstallDirs)
# tavrin-read-workbook lies beside tavrin, which runs it for each workbook it imports.
install(TARGETS tavrin tavrin-print tavrin-read-workbook RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tavrin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tavrin.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tavrin RENAME copyright)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavrin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Tavrin)
set(CPACK_PACKAGE_CONTACT "Tavrin <tavrin@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "delivery notes (送货单): write, keep and print them")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Tavrin writes, keeps and prints delivery notes for a small business: customers, "
    "products, a picker that searches while one types, printing on pre-ruled paper in "
    "one to three parts, statistics, Excel import and export, backups. tavrin-print "
    "writes a stored note to a PDF file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time rather than linked, so the shared-library scan cannot see
# them: the database driver, the X11 window plugin, the fonts templates name.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins, fonts-noto-cjk, fonts-liberation2")
# The PostgreSQL driver of the server mode (several PCs on one database): the
# local file needs only the SQLite driver, so the server's is recommended, which
# apt installs by default; without it the login names the missing driver.
# Chinese buttons in Qt's own dialogs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-psql, qt6-translations-l10n")
# The calculator of the menu.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "galculator | gnome-calculator | kcalc | xcalc")
include(CPack)
