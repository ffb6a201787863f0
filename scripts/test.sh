#!/bin/sh
# Builds the program and runs every test (installing what they need on Debian 12): the unit,
# window, random-walk and end-to-end tests, sound through PulseAudio and PipeWire included,
# under Address- and UndefinedBehaviorSanitizer; the package tests (contents, hardening, two
# builds' bytes); a short bounded run of each fuzzer; the build on Qt alone (as on Windows and
# macOS) with its window and end-to-end tests, and every source of it compiled with LLVM's C++
# library; and checks that the sources are formatted and that the committed pictures are what
# the artwork tool draws. No test is retried. At the end it prints how long each stage took.
set -eu
cd "$(dirname "$0")/.."

# Each stage's name and seconds, printed at the end, also when a stage fails. A failing build
# ends the run; after a failing test stage the others still run, and the run fails at the end.
times=""
failed=0
stage() {
    name=$1
    shift
    started=$(date +%s)
    status=0
    "$@" || status=$?
    times="$times$(printf '%-44s %5d s' "$name" $(($(date +%s) - started)))"
    [ "$status" -eq 0 ] || times="$times  FAILED"
    times="$times
"
    return "$status"
}
report() {
    status=$?
    trap - EXIT
    [ -n "$times" ] || exit "$status"
    echo
    echo "Time of each stage:"
    printf '%s' "$times"
    exit "$status"
}
trap report EXIT

begun=$(date +%s)
stage "packages" sh scripts/install-deps.sh build ccache \
    dpkg-dev lintian desktop-file-utils appstream devscripts xvfb xauth xdotool clang-14 \
    libclang-rt-14-dev dbus at-spi2-core python3-xlib python3-pyatspi gir1.2-atspi-2.0 \
    pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber python3-numpy clang-format \
    poppler-utils qt6-gtk-platformtheme \
    git openbox x11-utils weston qt6-wayland mutter xwayland orca speech-dispatcher \
    speech-dispatcher-espeak-ng espeak-ng libc++-14-dev libc++abi-14-dev qt6-multimedia-dev \
    postgresql libqt6sql6-psql libpq-dev openssl

# Builds through a compiler cache, so that a second run compiles only what changed, the
# package's two builds included (a build folder keeps the launcher it was first configured with).
CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER-ccache}
export CMAKE_CXX_COMPILER_LAUNCHER

stage "formatting and artwork" sh scripts/check-tree.sh

# Every source of the build on Qt alone (the one for Windows and macOS) compiles with clang and
# LLVM's C++ library, which like Apple's lacks std::jthread and std::from_chars for double.
stage "portable sources compiled with libc++" sh tests/portable/compile_with_libcxx.sh build/libcxx

# Every test but the package's, under Address- and UndefinedBehaviorSanitizer: the unit and
# window tests, and the end-to-end runs of the real program, sound through PulseAudio and
# PipeWire included. No test is run twice: a timing test checks what the program decides, or
# real sound and speech with margins that hold on a busy machine (the exact figures are
# scripts/bench.sh's). Most end-to-end tests wait on the program rather than the cores, so
# four run at a time; tests that share something say so in their CMake properties.
stage "sanitizer build" sh -c 'cmake --preset asan && cmake --build --preset asan'
stage "sanitizer tests with end-to-end" ctest --preset asan --timeout 300 -j4 -LE package ||
    failed=1

# Each fuzzer for a short bounded time, side by side (tests/fuzz/README.md says how to run them
# longer).
stage "fuzzer build" sh -c \
    'cmake -S tests/fuzz -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 && cmake --build build/fuzz'
stage "fuzzers" bash tests/fuzz/run_fuzzers.sh build/fuzz 20 || failed=1

# The build on Qt alone, as on Windows and macOS: what its window and end-to-end tests and its
# links check need (the rules are the same code as above), and those tests, sound included
# (through Qt Multimedia).
stage "portable build" sh -c 'cmake --preset portable &&
    cmake --build --preset portable --target tests_window tests_e2e tests_portable'
stage "portable tests" ctest --preset portable --timeout 300 -j4 -L 'portable|window|e2e' ||
    failed=1

# The Debian package, built by scripts/package.sh in a release build of its own with Debian's
# hardening flags, checked, installed and started, and built a second time from elsewhere to
# compare the bytes; its tests are registered in any build folder, here the sanitizer one's.
stage "package" ctest --preset asan --timeout 600 -L package || failed=1

times="$times$(printf '%-44s %5d s' "all" $(($(date +%s) - begun)))
"
[ "$failed" -eq 0 ]
