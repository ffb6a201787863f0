#!/bin/sh
# Checks what the tree holds besides code that builds: every C++ file is formatted with the
# repository's .clang-format, and the committed pictures (assets/ and the desktop icons in
# packaging/icons/) are exactly what tools/artwork draws.
set -eu
cd "$(dirname "$0")/.."

echo "Formatting:"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
echo "  every C++ file is formatted"

echo "Artwork:"
cmake -S tools/artwork -B build/artwork -G Ninja >/dev/null
cmake --build build/artwork >/dev/null
drawn="$(mktemp -d)"
trap 'rm -rf "$drawn"' EXIT
mkdir "$drawn/assets" "$drawn/icons"
QT_QPA_PLATFORM=offscreen build/artwork/make_artwork "$drawn/assets" "$drawn/icons" 2>/dev/null
if ! diff -r --exclude=sounds "$drawn/assets" assets || ! diff -r "$drawn/icons" packaging/icons; then
    echo "  the pictures differ from what tools/artwork draws (see tools/artwork/README.md)" >&2
    exit 1
fi
echo "  assets/ and packaging/icons/ are what tools/artwork draws"
