#!/bin/sh
# Builds the program in release mode and prints the benchmark figures as a table.
# Arguments choose figures: startup flicker dial background cue match (match is a real
# 156-second run), or log (the practice log with 10,000 runs); no argument: all but the match. The start-up figures under X run on a private Xvfb.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh build xvfb
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCOMPANION_BENCHMARKS=ON
cmake --build build/bench
case " $* " in
"  ")
    QT_QPA_PLATFORM=offscreen build/bench/companion-bench
    QT_QPA_PLATFORM=offscreen build/bench/companion-log-bench ;;
*" log "*) QT_QPA_PLATFORM=offscreen build/bench/companion-log-bench ;;
*) QT_QPA_PLATFORM=offscreen build/bench/companion-bench "$@" ;;
esac
