#!/bin/sh
# Builds the program in release mode and prints the benchmark figures as a table.
# Arguments choose figures: startup flicker dial background cue match (match is a real
# 156-second run), or log (the practice log with 10,000 runs), or club (a club's log on a private
# PostgreSQL server), or sound (when each cue of a
# count is heard, through PulseAudio and PipeWire); no argument: all but the match, club and sound. The start-up figures under X run on a private Xvfb.
# The start-up figures are taken again with a desktop's many fonts (scripts/many-fonts.sh, kept
# in build/bench/many-fonts); ORVEX_BENCH_MANY_FONTS= (empty) leaves that out.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh build xvfb fontconfig
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCOMPANION_BENCHMARKS=ON
cmake --build build/bench
case " $* " in
"  " | *" startup "*)
    if [ -z "${ORVEX_BENCH_MANY_FONTS+set}" ]; then
        ORVEX_BENCH_MANY_FONTS=$(sh scripts/many-fonts.sh build/bench/many-fonts) ||
            ORVEX_BENCH_MANY_FONTS=""
    fi
    export ORVEX_BENCH_MANY_FONTS ;;
esac
case " $* " in
"  ")
    QT_QPA_PLATFORM=offscreen build/bench/companion-bench
    QT_QPA_PLATFORM=offscreen build/bench/companion-log-bench ;;
*" log "*) QT_QPA_PLATFORM=offscreen build/bench/companion-log-bench ;;
*" club "*)
    # On a private PostgreSQL server started and stopped by the benchmark.
    sh scripts/install-deps.sh postgresql libqt6sql6-psql
    QT_QPA_PLATFORM=offscreen build/bench/companion-club-bench ;;
*" sound "*)
    # Counts played into private PulseAudio and PipeWire servers and recorded: when each cue
    # is heard (the sound test checks only that each comes in its own second).
    sh scripts/install-deps.sh xvfb xauth xdotool dbus at-spi2-core python3-xlib python3-pyatspi \
        pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber python3-numpy
    ORVEX_PROGRAM=build/bench/orvex-companion /usr/bin/python3 bench/sound_figures.py ;;
*) QT_QPA_PLATFORM=offscreen build/bench/companion-bench "$@" ;;
esac
