#!/bin/sh
# Checks what the tree holds besides code that builds: every C++ file is formatted with the
# repository's .clang-format, every include runs down the house's floors, and the committed
# pictures (assets/ and the desktop icons in packaging/icons/) are what tools/artwork draws,
# pixel for pixel to within one level of rounding: another machine's libraries round an
# antialiased edge differently, so the pictures are compared as pixels
# (tools/artwork/compare_pictures), not as bytes.
set -eu
cd "$(dirname "$0")/.."

echo "Formatting:"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
echo "  every C++ file is formatted"

echo "Floors:"
sh scripts/check-floors.sh

echo "Artwork:"
cmake -S tools/artwork -B build/artwork -G Ninja -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build build/artwork >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if ! ctest --test-dir build/artwork --output-on-failure >"$work/ctest.log" 2>&1; then
    cat "$work/ctest.log" >&2
    echo "  the picture comparison's tests fail" >&2
    exit 1
fi
echo "  the picture comparison's tests pass"
mkdir "$work/assets" "$work/icons"
QT_QPA_PLATFORM=offscreen build/artwork/make_artwork "$work/assets" "$work/icons" 2>/dev/null
status=0
build/artwork/compare_pictures "$work/assets" assets --exclude sounds || status=1
build/artwork/compare_pictures "$work/icons" packaging/icons || status=1
if [ "$status" -ne 0 ]; then
    echo "  the pictures differ from what tools/artwork draws (see tools/artwork/README.md)" >&2
    exit 1
fi
echo "  assets/ and packaging/icons/ are what tools/artwork draws, to within rounding"
