#!/bin/sh
# Checks the house's floors: an include of the program's own headers runs only down a floor or
# within a room, never up, so there is no loop. The ground floor is core/ and platform/ (and
# drawing/, the pictures both the program and tools/artwork draw), with the plain rules that live
# beside their windows (ROOM_RULES); then the widget kit (kit/) and the paste field (paste/); the
# two windows side by side (calculator/, timer/); the log; app/ and startup/ on top.
set -eu
cd "$(dirname "$0")/.."

# The rules in the windows' rooms, on the ground floor (the library companion_rules).
ROOM_RULES="calculator/ball_rack.h calculator/beam_steering.h calculator/score_sheet.h
calculator/scoring.h timer/countdown.h"

# What each room may include besides itself and the ground floor's rules.
allowed() {
    case $1 in
    core) echo "" ;;
    platform) echo "core" ;;
    drawing) echo "core" ;;
    kit) echo "core platform drawing" ;;
    paste) echo "core platform" ;;
    calculator | timer) echo "core platform drawing kit paste" ;;
    log) echo "core platform" ;;
    startup) echo "core platform" ;;
    app) echo "core platform drawing kit paste calculator timer log startup" ;;
    *) echo "?" ;;
    esac
}

status=0
for room in core platform drawing kit paste calculator timer log startup app; do
    ok="$(allowed "$room")"
    for file in $(git ls-files "$room/*.cpp" "$room/*.h"); do
        grep -oE '^#include "[a-z_]+/[a-z_0-9]+\.h"' "$file" | sed 's/#include "//; s/"$//' |
            while read -r header; do
                to=${header%%/*}
                [ "$to" = "$room" ] && continue
                case " $ok " in *" $to "*) continue ;; esac
                case " $(echo $ROOM_RULES) " in *" $header "*) continue ;; esac
                echo "  $file includes $header: $to/ is not below $room/" >&2
                echo x
            done
    done
done | grep -q x && status=1
if [ "$status" -ne 0 ]; then
    echo "  an include runs up a floor (see scripts/check-floors.sh)" >&2
    exit 1
fi
echo "  every include runs down a floor or within a room"
