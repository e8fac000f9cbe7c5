# Run by CPack in its staging tree: the program folder links to the workstation's own files.
set(folder "$ENV{DESTDIR}/usr/lib/vexloged-printer")
file(MAKE_DIRECTORY "${folder}")
file(CREATE_LINK /etc/vexloged-printer/VexloGED.ini "${folder}/VexloGED.ini" SYMBOLIC)
file(CREATE_LINK /var/lib/vexloged-printer/VexloGED.cfg "${folder}/VexloGED.cfg" SYMBOLIC)
file(CREATE_LINK /var/lib/vexloged-printer/VexloGED.journal "${folder}/VexloGED.journal" SYMBOLIC)
