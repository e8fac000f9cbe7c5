# Run by CPack in its staging tree: the system-wide autostart entry, off until the administrator
# switches it on; a conffile, so that the switch survives upgrades.
file(INSTALL "${CMAKE_CURRENT_LIST_DIR}/../autostart/vexloged-printer.desktop"
    DESTINATION "$ENV{DESTDIR}/etc/xdg/autostart")
