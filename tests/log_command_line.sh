#!/bin/sh
# The practice log's exchange from the command line, without a display: a file imported into an
# empty log and exported again holds the same runs, and an export imported and exported again is
# the same file; importing it twice adds each run once; a file with a mistake adds nothing,
# names its line and ends with status 1; a pipe named as the log or as the file is refused at
# once, and so is the log itself as the export's target.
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
run --import-log="$work/a.csv" --log="$work/again.sqlite" >/dev/null || fail "import of the export"
run --export-log="$work/again.csv" --log="$work/again.sqlite" >/dev/null || fail "export again"
cmp -s "$work/a.csv" "$work/again.csv" || fail "the export differs from the file imported"
# The file imported had the first columns only: the same cells, then the later ones.
tail -n +2 "$seeds/two_runs_quoted" | cut -c1-20 >"$work/old-starts"
tail -n +2 "$work/a.csv" | cut -c1-20 >"$work/new-starts"
cmp -s "$work/old-starts" "$work/new-starts" || fail "the runs differ from those imported"

# The default log, under XDG_DATA_HOME.
run --import-log="$work/a.csv" >/dev/null || fail "import into the default log"
[ -f "$work/data/orvex-companion/practice-log.sqlite" ] || fail "no default log made"

status=0
run --import-log="$seeds/wrong_total" --log="$work/a.sqlite" 2>"$work/err" || status=$?
[ $status -eq 1 ] || fail "a file with a mistake: status $status"
grep -q "line 2: its total 71" "$work/err" || fail "the message: $(cat "$work/err")"
run --export-log="$work/b.csv" --log="$work/a.sqlite" >/dev/null
cmp -s "$work/a.csv" "$work/b.csv" || fail "a failed import changed the log"
# Never waited on: a pipe as the log or as the file imported; the log itself is no target.
mkfifo "$work/pipe"
for args in "--export-log=$work/p.csv --log=$work/pipe" "--import-log=$work/a.csv --log=$work/pipe" \
    "--import-log=$work/pipe --log=$work/a.sqlite" "--export-log=$work/a.sqlite --log=$work/a.sqlite"; do
    status=0
    # shellcheck disable=SC2086
    timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" $args \
        2>"$work/err" || status=$?
    [ $status -eq 1 ] || fail "$args: status $status"
    grep -q "not a regular file\|is the practice log itself" "$work/err" ||
        fail "$args said: $(cat "$work/err")"
done
run --export-log="$work/c.csv" --log="$work/a.sqlite" >/dev/null
cmp -s "$work/a.csv" "$work/c.csv" || fail "the log changed when it was named as the target"
# The report, without a display: a PDF file and one sentence; a choice without --log-report is
# a mistake of usage.
run --log-report="$work/report.pdf" --log="$work/a.sqlite" --log-from=2026-03-01 >"$work/out" ||
    fail "report: $(cat "$work/out")"
grep -q "^The report of 2 runs was written to " "$work/out" || fail "report said: $(cat "$work/out")"
head -c 5 "$work/report.pdf" | grep -q "%PDF-" || fail "the report is not a PDF file"
status=0
run --export-log="$work/d.csv" --log-team=Gearheads 2>/dev/null || status=$?
[ $status -eq 2 ] || fail "--log-team without --log-report: status $status"
echo "practice log command line: ok"
