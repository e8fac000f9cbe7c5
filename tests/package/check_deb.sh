#!/usr/bin/env bash
# Builds the .deb from this build tree and opens it as an administrator would before a roll-out:
# its control data, its files and the libraries its programs need.
#   check_deb.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/*.deb)

info=$(dpkg-deb -I "$deb")
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libqt6widgets6 libqt6pdf6 libqpdf29 libcurl4 libcups2 libssl3 qt6-qpa-plugins; do
    grep -q "\b$dep\b" <<<"$depends" || fail "Depends lacks $dep: $depends"
done
for script in postinst postrm; do
    grep -q " $script " <<<"$info" || fail "no $script"
done

dpkg-deb -x "$deb" "$work/root"
dpkg-deb -e "$deb" "$work/control"
root=$work/root
program=$root/usr/lib/vexloged-printer
for f in "$program/vexloged-printer" "$program/vexloged-settings"; do
    [ -x "$f" ] || fail "$f is not an executable"
done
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
grep -q '^Exec=vexloged-printer$' "$desktop" || fail "desktop entry does not start the program"

# Every library the programs and the module need is on this system under the names Depends gives.
for f in "$program/vexloged-printer" "$program/vexloged-settings" "$program/x86/libpdfium.so" \
    "$program/libvexloged-stamp.so"; do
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
