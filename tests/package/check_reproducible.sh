#!/bin/sh
# Builds the Debian package twice with the same SOURCE_DATE_EPOCH, each time from a fresh copy
# of the source (another folder, files of another date) into its own temporary build folder,
# and checks that the two packages are the same bytes. On a difference it shows where.
# Usage: check_reproducible.sh
set -eu
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/orvex-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$source/packaging/changelog" -STimestamp)
export SOURCE_DATE_EPOCH

for build in one two; do
    # The working tree as it is, without build folders; "m" gives the files today's date.
    mkdir -p "$work/$build/source"
    tar -C "$source" --exclude=./.git --exclude='./build*' --exclude=./out -cf - . |
        tar -C "$work/$build/source" -xmf -
    sh "$work/$build/source/scripts/package.sh" "$work/$build/package" >/dev/null
done

one=$(ls "$work"/one/package/orvex-companion_*.deb)
two=$(ls "$work"/two/package/orvex-companion_*.deb)
if cmp -s "$one" "$two"; then
    echo "two builds, one package: $(basename "$one"), $(sha256sum <"$one" | cut -d' ' -f1)"
    exit 0
fi
echo "FAIL: the two builds differ"
for build in one two; do
    deb=$(ls "$work/$build"/package/orvex-companion_*.deb)
    mkdir "$work/$build/unpacked"
    dpkg-deb -R "$deb" "$work/$build/unpacked"
    dpkg-deb -c "$deb" >"$work/$build/listing"
done
diff "$work/one/listing" "$work/two/listing" || true
diff -r "$work/one/unpacked" "$work/two/unpacked" || true
exit 1
