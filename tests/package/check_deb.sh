#!/usr/bin/env bash
# Builds the .deb from this build tree and opens it as an administrator would before a roll-out:
# Debian's policy checker, the AppStream and desktop-entry validators, its control data, its files
# and the libraries its programs need.
#   check_deb.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/*.deb)

# No error and no warning; an override needs its reason beside it (a comment line above it).
lintian --fail-on error,warning --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1 \
    || { cat "$work/lintian.log" >&2; fail "lintian"; }
if grep -q '^[EW]:' "$work/lintian.log"; then cat "$work/lintian.log" >&2; fail "lintian reports"; fi

info=$(dpkg-deb -I "$deb")
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libqt6widgets6 libqt6pdf6 libqpdf29 libqrencode4 fonts-dejavu-core libcurl4 libcups2 libssl3 qt6-qpa-plugins; do
    grep -q "\b$dep\b" <<<"$depends" || fail "Depends lacks $dep: $depends"
done
grep -q '\bqt6-wayland\b' <<<"$(dpkg-deb -f "$deb" Recommends)" || fail "Recommends lacks qt6-wayland"
for script in postinst postrm; do
    grep -q " $script " <<<"$info" || fail "no $script"
done

dpkg-deb -x "$deb" "$work/root"
dpkg-deb -e "$deb" "$work/control"
root=$work/root
program=$root/usr/lib/vexloged-printer
for f in "$program/vexloged-printer" "$program/vexloged-settings" "$program/vexloged-docservice"; do
    [ -x "$f" ] || fail "$f is not an executable"
done
doc=$root/usr/share/doc/vexloged-printer
for f in copyright changelog.gz; do [ -f "$doc/$f" ] || fail "$f missing"; done
for page in vexloged-printer vexloged-settings vexloged-docservice; do
    man=$root/usr/share/man/man1/$page.1.gz
    [ -f "$man" ] || fail "manual page $page missing"
    # What man shows, with every warning of the formatter.
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$man" 2>&1 >/dev/null) || fail "man $page"
    [ -z "$warnings" ] || fail "man $page: $warnings"
    # Found by name, as "man NAME" finds it once installed.
    [ "$(man -M "$root/usr/share/man" -w "$page")" = "$man" ] || fail "man $page does not find the page"
done
for page in vexloged-printer vexloged-settings; do
    man=$root/usr/share/man/pt_BR/man1/$page.1.gz
    [ -f "$man" ] || fail "manual page $page in Portuguese missing"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$man" 2>&1 >/dev/null) || fail "man pt_BR $page"
    [ -z "$warnings" ] || fail "man pt_BR $page: $warnings"
done
# The languages' catalogues, and the plural forms of the texts as written.
for lang in pt_BR en plurals; do
    [ -s "$root/usr/share/vexloged-printer/translations/vexloged_$lang.qm" ] || fail "translation $lang missing"
done
grep -q '\bqt6-translations-l10n\b' <<<"$(dpkg-deb -f "$deb" Recommends)" || fail "Recommends lacks qt6-translations-l10n"
[ -f "$program/x86/libpdfium.so" ] || fail "engine module missing"
[ -f "$program/libvexloged-stamp.so" ] || fail "stamp module missing"
[ "$(readlink "$root/usr/bin/vexloged-printer")" = ../lib/vexloged-printer/vexloged-printer ] || fail "bin link"
[ "$(readlink "$program/VexloGED.ini")" = /etc/vexloged-printer/VexloGED.ini ] || fail "ini link"
[ "$(readlink "$program/VexloGED.cfg")" = /var/lib/vexloged-printer/VexloGED.cfg ] || fail "cfg link"
[ "$(readlink "$program/VexloGED.journal")" = /var/lib/vexloged-printer/VexloGED.journal ] || fail "journal link"
[ -f "$root/usr/share/icons/hicolor/scalable/apps/vexloged-printer.svg" ] || fail "icon missing"
[ -f "$root/usr/share/vexloged-printer/VexloGED.ini.example" ] || fail "configuration example missing"
desktop=$root/usr/share/applications/vexloged-printer.desktop
desktop-file-validate "$desktop" || fail "desktop entry does not validate"
metainfo=$root/usr/share/metainfo/com.example.vexlo.vexloged_printer.metainfo.xml
[ -f "$metainfo" ] || fail "AppStream metadata missing"
# The tree as installed: the metadata, the desktop entry it names and the icon, offline.
appstreamcli validate-tree --no-net --pedantic "$root" >"$work/appstream.log" 2>&1 \
    || { cat "$work/appstream.log" >&2; fail "appstreamcli validate-tree"; }
appstreamcli validate --no-net --pedantic "$metainfo" >"$work/appstream.log" 2>&1 \
    || { cat "$work/appstream.log" >&2; fail "appstreamcli validate"; }
grep -q 'Validation was successful\.$' "$work/appstream.log" || { cat "$work/appstream.log" >&2; fail "appstreamcli reports"; }
grep -q '<launchable type="desktop-id">vexloged-printer.desktop</launchable>' "$metainfo" \
    || fail "the metadata does not name the desktop entry"
grep -q '^Exec=vexloged-printer$' "$desktop" || fail "desktop entry does not start the program"
# The system-wide autostart entry: valid, starting the program, off until the administrator
# switches it on, and a conffile, so that the switch outlives an upgrade.
autostart=$root/etc/xdg/autostart/vexloged-printer.desktop
[ -f "$autostart" ] || fail "system-wide autostart entry missing"
desktop-file-validate "$autostart" || fail "autostart entry does not validate"
grep -q '^Exec=vexloged-printer$' "$autostart" || fail "autostart entry does not start the program"
grep -qx 'Hidden=true' "$autostart" || fail "autostart entry is on for every account"
grep -qx /etc/xdg/autostart/vexloged-printer.desktop "$work/control/conffiles" \
    || fail "autostart entry is not a conffile"

# Every library the programs and the module need is on this system under the names Depends gives.
for f in "$program/vexloged-printer" "$program/vexloged-settings" "$program/vexloged-docservice" \
    "$program/x86/libpdfium.so" "$program/libvexloged-stamp.so"; do
    if [[ $(ldd "$f") == *"not found"* ]]; then
        ldd "$f" >&2
        fail "$f needs a library that is not installed"
    fi
done
# The libraries the program loads on first use are installed under the names it asks for.
# (The cache is read whole first: grep -q would stop reading it and fail the pipe.)
cache=$(/sbin/ldconfig -p)
for lib in libcurl.so.4 libcups.so.2 libcrypto.so.3; do
    grep -q "^[[:space:]]*$lib " <<<"$cache" || fail "$lib, loaded on first use, is not installed"
done
sh -n "$work/control/postinst" && sh -n "$work/control/postrm" || fail "maintainer script syntax"
echo "package ok: $(basename "$deb")"
