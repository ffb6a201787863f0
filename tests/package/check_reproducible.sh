#!/bin/sh
# Builds the Debian package twice with the same SOURCE_DATE_EPOCH, each from the source in
# another folder, with files of another date, into another build folder, and checks that the two
# packages are the same bytes. On a difference it shows where.
# Given the folder of a build that scripts/package.sh made of this source tree (as the package
# test does), that build is the first of the two, and only the second is made here, in a folder
# beside it that is the same each time (so a compiler cache finds what an earlier run compiled
# there: the compiler's command line, which names the folders, is then the same too).
# Usage: check_reproducible.sh [BUILD_DIR]
set -eu
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/orvex-reproducible.XXXXXX")
second=$work/two
if [ $# -gt 0 ]; then
    second=$(cd "$1/.." && pwd)/reproducible
    rm -rf "$second"
fi
trap 'rm -rf "$work" "$second"' EXIT
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$source/packaging/debian/changelog" -STimestamp)
export SOURCE_DATE_EPOCH

# Each build from its own copy of the working tree as it is (without build folders; "m" gives
# the files the date of copying), one into the default build folder inside the copy, the other
# into a folder elsewhere, at another depth.
copy() {
    mkdir -p "$1"
    tar -C "$source" --exclude=./.git --exclude='./build*' --exclude=./out -cf - . |
        tar -C "$1" -xmf -
}
if [ $# -gt 0 ]; then
    # The source tree itself, its files as they are, built in place.
    mkdir -p "$work/one"
    set -- "$1"/orvex-companion_*.deb
    [ $# = 1 ] && [ -f "$1" ] || { echo "FAIL: not one package in the build folder: $*"; exit 1; }
    one=$1
else
    copy "$work/one/source"
    sh "$work/one/source/scripts/package.sh" >/dev/null
    one=$(ls "$work"/one/source/build/package/orvex-companion_*.deb)
fi
copy "$second/a/b/source"
sh "$second/a/b/source/scripts/package.sh" "$second/package" >/dev/null
two=$(ls "$second"/package/orvex-companion_*.deb)

if cmp -s "$one" "$two"; then
    echo "two builds, one package: $(basename "$one"), $(sha256sum <"$one" | cut -d' ' -f1)"
    exit 0
fi
echo "FAIL: the two builds differ"
unpack() {
    mkdir -p "$work/$1/unpacked"
    dpkg-deb -R "$2" "$work/$1/unpacked"
    dpkg-deb -c "$2" >"$work/$1/listing"
}
unpack one "$one"
unpack two "$two"
diff "$work/one/listing" "$work/two/listing" || true
diff -r "$work/one/unpacked" "$work/two/unpacked" || true
exit 1
