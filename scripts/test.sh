#!/bin/sh
# Builds the program and runs every test (installing what they need on Debian 12): the unit,
# window, random-walk, package (contents, hardening, two builds' bytes) and end-to-end tests,
# the same suites again under Address- and UndefinedBehaviorSanitizer, a short bounded run of
# each fuzzer, the build on Qt alone (as on Windows and macOS) with its window and end-to-end
# tests, a compile of the rules with LLVM's C++ library, and checks that the sources are
# formatted and that the committed pictures are what the artwork tool draws.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh build \
    dpkg-dev lintian desktop-file-utils appstream devscripts xvfb xauth xdotool clang-14 \
    libclang-rt-14-dev dbus at-spi2-core python3-xlib python3-pyatspi gir1.2-atspi-2.0 \
    pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber python3-numpy clang-format \
    git openbox x11-utils weston qt6-wayland libc++-14-dev libc++abi-14-dev qt6-multimedia-dev

sh scripts/check-tree.sh

# The rules, the number reader among them, compile with clang and LLVM's C++ library, which
# (like the one of macOS) reads no doubles with std::from_chars: compiled, not linked.
cmake -S . -B build/libcxx -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_CXX_FLAGS=-stdlib=libc++ -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DBUILD_TESTING=OFF
cmake --build build/libcxx --target companion_rules

# Sanitizers first, so that the last summary printed is the whole suite's.
cmake --preset asan
cmake --build --preset asan
# Every suite but the package's, the end-to-end runs of the real program included.
ctest --preset asan --timeout 300 -LE package

# Each fuzzer for a short bounded time (tests/fuzz/README.md says how to run them longer).
cmake -S tests/fuzz -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-14
cmake --build build/fuzz
bash tests/fuzz/run_fuzzers.sh build/fuzz 20

# The build on Qt alone, as on Windows and macOS: its links, the window tests and the
# end-to-end tests, sound included (through Qt Multimedia).
cmake --preset portable
cmake --build --preset portable
ctest --preset portable --timeout 300 -L 'portable|window|e2e'

cmake --preset dev
cmake --build --preset dev
ctest --preset dev --timeout 300
