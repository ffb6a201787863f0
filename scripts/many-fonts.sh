#!/bin/sh
# Makes a font set like a typical desktop's (the fonts-noto packages, some 2,500 faces) in a
# folder of its own, without installing it, and prints the path of a font configuration that
# adds it to the system's fonts: FONTCONFIG_FILE=<that path> gives a program both.
# Usage: many-fonts.sh FOLDER (made if missing; the packages are fetched once).
set -eu
folder=$(mkdir -p "$1" && cd "$1" && pwd)
packages="fonts-noto-core fonts-noto-extra fonts-noto-ui-core fonts-noto-ui-extra fonts-noto-mono fonts-noto-cjk fonts-noto-color-emoji"
if [ ! -f "$folder/fonts.conf" ]; then
    mkdir -p "$folder/debs" "$folder/root" "$folder/cache"
    # shellcheck disable=SC2086
    (cd "$folder/debs" && apt-get download $packages >/dev/null 2>&1) ||
        { [ "$(id -u)" -eq 0 ] && apt-get update -qq && (cd "$folder/debs" && apt-get download $packages >/dev/null); }
    for deb in "$folder"/debs/*.deb; do
        dpkg-deb -x "$deb" "$folder/root"
    done
    cat >"$folder/fonts.conf.new" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <dir>$folder/root/usr/share/fonts</dir>
  <cachedir>$folder/cache</cachedir>
</fontconfig>
CONF
    FONTCONFIG_FILE="$folder/fonts.conf.new" fc-cache >/dev/null
    mv "$folder/fonts.conf.new" "$folder/fonts.conf"
fi
echo "$folder/fonts.conf"
