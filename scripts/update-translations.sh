#!/usr/bin/env bash
# Refreshes the translation sources (translations/*.ts) from the texts marked for translation in
# the program's folders: new texts are added unfinished, texts no longer in the code are dropped.
# vexloged_plurals.ts takes only the texts with a count ("%n ..."), to be given the singular and
# plural forms of the language they are written in.
# Fill them in with Qt Linguist (linguist translations/vexloged_pt_BR.ts) or any text editor;
# the build turns them into .qm files.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
folders=(app ui viewer state service records session pdf print stamp tools/settings)
"$lupdate" -silent -locations none -no-obsolete -extensions cpp,h "${folders[@]}" \
    -ts translations/vexloged_pt_BR.ts translations/vexloged_en.ts
"$lupdate" -silent -locations none -no-obsolete -pluralonly -extensions cpp,h "${folders[@]}" \
    -ts translations/vexloged_plurals.ts
