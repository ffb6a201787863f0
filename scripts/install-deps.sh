#!/bin/sh
# Installs, with apt-get, the Debian packages named as arguments that are not installed yet;
# the word "build" stands for what building and running the program needs.
# Used by run.sh, test.sh and bench.sh; works as root or through sudo.
set -eu
build="g++ cmake ninja-build pkg-config qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql libpq-dev libpulse-dev libsamplerate0-dev libxcb1-dev libdbus-1-dev libfontconfig-dev fonts-arphic-uming fonts-dejavu-core"
missing=""
for package in $(echo "$@" | sed "s/\bbuild\b/$build/"); do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
    as_root=""
else
    as_root="sudo"
fi
echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$as_root apt-get update -qq
# shellcheck disable=SC2086
$as_root apt-get install -y -qq --no-install-recommends $missing
