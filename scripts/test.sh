#!/bin/sh
# Builds the program and runs every test (installing what they need on Debian 12): the unit,
# window, random-walk and end-to-end tests under Address- and UndefinedBehaviorSanitizer, the
# package tests (contents, hardening, two builds' bytes) and the sound test in the plain build,
# a short bounded run of each fuzzer, the build on Qt alone (as on Windows and macOS) with its
# window and end-to-end tests, a compile of the rules with LLVM's C++ library, and checks that
# the sources are formatted and that the committed pictures are what the artwork tool draws.
# At the end it prints how long each stage took.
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
    git openbox x11-utils weston qt6-wayland mutter xwayland orca speech-dispatcher \
    speech-dispatcher-espeak-ng espeak-ng libc++-14-dev libc++abi-14-dev qt6-multimedia-dev

stage "formatting and artwork" sh scripts/check-tree.sh

# Builds through a compiler cache, so that a second run compiles only what changed, the
# package's two builds included (a build folder keeps the launcher it was first configured with).
CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER-ccache}
export CMAKE_CXX_COMPILER_LAUNCHER

# The rules, the number reader among them, compile with clang and LLVM's C++ library, which
# (like the one of macOS) reads no doubles with std::from_chars: compiled, not linked.
stage "rules compiled with libc++" sh -c 'cmake -S . -B build/libcxx -G Ninja \
    -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_CXX_FLAGS=-stdlib=libc++ \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DBUILD_TESTING=OFF &&
    cmake --build build/libcxx --target companion_rules' || failed=1

# Tests that share nothing run two at a time; those that share a build folder, or need the
# machine's time to themselves, say so in their CMake properties.
stage "sanitizer build" sh -c 'cmake --preset asan && cmake --build --preset asan'
# Every suite but the package's, the end-to-end runs of the real program included.
# The end-to-end tests time sound to 60 ms and follow a screen reader's speech; in a sanitizer
# build a pause of the machine can throw one off, so a failed test runs once more (a fault
# fails both times).
stage "sanitizer tests with end-to-end" ctest --preset asan --timeout 300 -j2 -LE 'package|sound' \
    --repeat until-pass:2 ||
    failed=1

# Each fuzzer for a short bounded time (tests/fuzz/README.md says how to run them longer).
stage "fuzzer build" sh -c \
    'cmake -S tests/fuzz -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 && cmake --build build/fuzz'
stage "fuzzers" bash tests/fuzz/run_fuzzers.sh build/fuzz 20 || failed=1

# The build on Qt alone, as on Windows and macOS: its links, the window tests and the
# end-to-end tests, sound included (through Qt Multimedia).
# The sound test times consecutive cues to 60 ms. On a two-core virtual machine about one run in
# four or five has one cue 60-130 ms off, and each time it was looked at, the tick itself had
# come that late (the machine held the program up; the clock's digit was late with it). So here
# and in the sound stage below a failed test runs up to twice more; a player's fault fails every
# run.
stage "portable build" sh -c 'cmake --preset portable && cmake --build --preset portable'
stage "portable tests" ctest --preset portable --timeout 300 -j2 -L 'portable|window|e2e' \
    --repeat until-pass:3 ||
    failed=1

stage "build" sh -c 'cmake --preset dev && cmake --build --preset dev'
# The unit, window and end-to-end tests ran in the sanitizer build above; this build gives the
# package and the sound test (timed to 60 ms), which runs without the sanitizers' slowdown.
stage "package" ctest --preset dev --timeout 600 -L package || failed=1
stage "sound end to end" ctest --preset dev --timeout 300 -L sound --repeat until-pass:3 ||
    failed=1

times="$times$(printf '%-44s %5d s' "all" $(($(date +%s) - begun)))
"
[ "$failed" -eq 0 ]
