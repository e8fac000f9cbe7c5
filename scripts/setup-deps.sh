#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and demonstrates with, and any further
# packages named as arguments (scripts/fuzz.sh adds its compiler that way).
# Quiet when everything is present; runs apt-get update only when it must install.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-pdf-dev libqt6svg6 qt6-tools-dev qt6-l10n-tools qt6-translations-l10n locales
    libcurl4-openssl-dev rapidjson-dev libssl-dev openssl
    libcpp-httplib-dev libsqlite3-dev
    cups cups-client cups-bsd libcups2-dev printer-driver-cups-pdf cups-ipp-utils avahi-daemon dbus netcat-openbsd
    xvfb xauth qpdf libqpdf-dev libqrencode-dev poppler-utils ghostscript mupdf-tools zbar-tools
    dpkg-dev desktop-file-utils lintian appstream man-db libglib2.0-bin
    cage xwayland qt6-wayland
    openbox x11-utils xdotool imagemagick dbus-x11 at-spi2-core python3-pyatspi dunst
    fonts-dejavu-core fonts-crosextra-carlito
    iproute2
    libx11-dev libfontconfig-dev curl
    "$@"
)

# The languages the tests and the demo show the program in.
locales=(pt_BR.UTF-8 en_US.UTF-8)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ "$(id -u)" -ne 0 ]; then
    SUDO=sudo
else
    SUDO=
fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

for l in "${locales[@]}"; do
    # locale -a writes pt_BR.utf8 for pt_BR.UTF-8.
    if ! locale -a 2>/dev/null | grep -qix "${l%.UTF-8}.utf8"; then
        echo "Generating the locale $l"
        $SUDO localedef -i "${l%.UTF-8}" -f UTF-8 "$l"
    fi
done
