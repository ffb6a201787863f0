#!/bin/sh
# The practice log's exchange from the command line, without a display: a file imported into an
# empty log and exported again is the same file; importing it twice adds each run once; a file
# with a mistake adds nothing, names its line and ends with status 1.
#   log_command_line.sh PROGRAM SEED_DIR
set -eu
program=$1
seeds=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_DATA_HOME="$work/data" "$program" "$@"; }

run --import-log="$seeds/two_runs_quoted" --log="$work/a.sqlite" >"$work/out" ||
    fail "import: $(cat "$work/out")"
grep -q "^2 new runs imported" "$work/out" || fail "import said: $(cat "$work/out")"
run --import-log="$seeds/two_runs_quoted" --log="$work/a.sqlite" >"$work/out"
grep -q "^0 new runs imported" "$work/out" || fail "second import said: $(cat "$work/out")"
run --export-log="$work/a.csv" --log="$work/a.sqlite" >/dev/null || fail "export"
cmp -s "$seeds/two_runs_quoted" "$work/a.csv" || fail "the export differs from the file imported"

# The default log, under XDG_DATA_HOME.
run --import-log="$work/a.csv" >/dev/null || fail "import into the default log"
[ -f "$work/data/orvex-companion/practice-log.sqlite" ] || fail "no default log made"

status=0
run --import-log="$seeds/wrong_total" --log="$work/a.sqlite" 2>"$work/err" || status=$?
[ $status -eq 1 ] || fail "a file with a mistake: status $status"
grep -q "line 2: its total 71" "$work/err" || fail "the message: $(cat "$work/err")"
run --export-log="$work/b.csv" --log="$work/a.sqlite" >/dev/null
cmp -s "$work/a.csv" "$work/b.csv" || fail "a failed import changed the log"
echo "practice log command line: ok"
