#!/bin/sh
# Builds the Debian package (installing what the build needs on Debian 12) and prints its path.
# The program is compiled with Debian's hardening flags, and two builds with the same
# SOURCE_DATE_EPOCH (by default the date of the latest changelog entry) give the same bytes.
# Usage: sh scripts/package.sh [BUILD_DIR]     (default: build/package)
set -eu
cd "$(dirname "$0")/.."
# dpkg-dev for dpkg-buildflags and dpkg-shlibdeps; CPack tells programs from other files with file.
sh scripts/install-deps.sh build dpkg-dev file
build=${1:-build/package}
mkdir -p "$build"
build=$(cd "$build" && pwd)

SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l packaging/debian/changelog -STimestamp)}
export SOURCE_DATE_EPOCH
# What Debian's own packages are built with: stack protector, _FORTIFY_SOURCE, full RELRO with
# immediate binding, and (the compiler's default) PIE. The flags are given on every configure,
# not through the environment, which CMake reads only when a build folder is new.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cxxflags=$(dpkg-buildflags --get CXXFLAGS)
ldflags=$(dpkg-buildflags --get LDFLAGS)

# A compiler cache (ccache) with a base folder would hand the compiler the paths below that
# folder as relative ones, which the path maps below do not cover: the binary would then depend
# on where the tree lies. Without one it leaves every path as it is.
unset CCACHE_BASEDIR

# No path of the source or build folder may reach the binary, not even through the debug
# information that the build ID is computed over before stripping: dpkg-buildflags maps this
# source folder to ".", the build folder is mapped as well, and moc's files include headers by
# their path below an include folder rather than by a path relative to the build folder.
# Release without CMake's own -O3: the optimisation level is Debian's (-O2). The link flags go
# to the program and to every shared library and module alike (the practice log's library).
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_CXX_FLAGS="$cppflags $cxxflags -ffile-prefix-map=$build=." \
    -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" \
    -DCMAKE_AUTOMOC_PATH_PREFIX=ON \
    >"$build/configure.log" || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j2 >"$build/build.log" || { cat "$build/build.log"; exit 1; }
source=$(pwd)
cd "$build"
rm -f orvex-companion_*.deb
# What only the Debian package has is added to its tree by a script of its own.
cpack -G DEB -D CPACK_PRE_BUILD_SCRIPTS="$source/packaging/debian/finish-tree.cmake" \
    >cpack.log 2>&1 || { cat cpack.log; exit 1; }
ls "$build"/orvex-companion_*.deb
