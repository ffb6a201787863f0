#!/bin/sh
# Checks what the tree holds besides code that builds: every C++ file is formatted with the
# repository's .clang-format, and the committed pictures are exactly what tools/artwork draws.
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
QT_QPA_PLATFORM=offscreen build/artwork/make_artwork "$drawn" 2>/dev/null
if ! diff -r --exclude=sounds "$drawn" assets; then
    echo "  assets/ differs from what tools/artwork draws (run it into assets/ and commit)" >&2
    exit 1
fi
echo "  assets/ is what tools/artwork draws"
