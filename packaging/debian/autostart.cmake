# Run by CPack in its staging tree: the system-wide autostart entry, off until the administrator
# switches it on; a conffile, so that the switch survives upgrades. (file(INSTALL) puts DESTDIR,
# the staging tree, in front of the destination itself.)
file(INSTALL "${CMAKE_CURRENT_LIST_DIR}/../autostart/vexloged-printer.desktop" DESTINATION /etc/xdg/autostart)
