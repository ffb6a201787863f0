#!/bin/sh
# Builds the program in release mode and prints the benchmark figures as a table.
# Arguments choose figures: startup flicker dial background cue match (match is a real
# 156-second run). The start-up figures under X run on a private Xvfb.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh build xvfb
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCOMPANION_BENCHMARKS=ON
cmake --build build/bench
QT_QPA_PLATFORM=offscreen build/bench/companion-bench "$@"
