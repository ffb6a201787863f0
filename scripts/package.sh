#!/bin/sh
# Builds the Debian package (installing what the build needs on Debian 12) and prints its path.
# The program is compiled with Debian's hardening flags, and two builds with the same
# SOURCE_DATE_EPOCH (by default the date of the latest changelog entry) give the same bytes.
# Usage: sh scripts/package.sh [BUILD_DIR]     (default: build/package)
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh build dpkg-dev
build=${1:-build/package}
mkdir -p "$build"
build=$(cd "$build" && pwd)

SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l packaging/changelog -STimestamp)}
export SOURCE_DATE_EPOCH
# What Debian's own packages are built with: stack protector, _FORTIFY_SOURCE, full RELRO with
# immediate binding, and (the compiler's default) PIE. dpkg-buildflags also maps this source
# folder to "." in what the compiler records; the build folder is mapped as well, so that no
# path of either reaches the package. CMake reads CXXFLAGS and LDFLAGS, not CPPFLAGS.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
export CXXFLAGS="$CPPFLAGS $CXXFLAGS -ffile-prefix-map=$build=."
export LDFLAGS

# Release without CMake's own -O3: the optimisation level is Debian's (-O2).
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
    -DBUILD_TESTING=OFF >"$build/configure.log" || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j2 >"$build/build.log" || { cat "$build/build.log"; exit 1; }
cd "$build"
rm -f orvex-companion_*.deb
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }
ls "$build"/orvex-companion_*.deb
