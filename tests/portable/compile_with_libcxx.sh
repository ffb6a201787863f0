#!/bin/sh
# Compiles every source of the build on Qt alone (the one for Windows and macOS) with clang and
# LLVM's C++ library, which like Apple's lacks parts of the standard library that GCC's has
# (std::jthread, std::from_chars for double). Compiled, not linked: Debian's Qt is built
# against GCC's library. The resources that rcc makes hold bytes, not our C++, and are left out.
#   sh tests/portable/compile_with_libcxx.sh BUILD_DIR
set -eu
build=$1
cd "$(dirname "$0")/../.."
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_CXX_FLAGS=-stdlib=libc++ -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    -DCOMPANION_PORTABLE=ON -DBUILD_TESTING=OFF >/dev/null
objects=$(ninja -C "$build" -t targets all | sed -n 's/^\([^:]*\.o\): .*/\1/p' | grep -v '/qrc_')
[ -n "$objects" ] || {
    echo "no object files to compile in $build" >&2
    exit 1
}
# shellcheck disable=SC2086
ninja -C "$build" $objects
echo "compiled with libc++: $(echo "$objects" | wc -l) object files, every source of the build on Qt alone"
