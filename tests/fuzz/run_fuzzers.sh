#!/bin/bash
# Runs each fuzzer for a bounded time from a scratch copy of the committed corpus, all at once.
#   run_fuzzers.sh BUILD_DIR SECONDS
# One line per fuzzer; exits non-zero if any of them finds a failing input, which is
# kept under BUILD_DIR/fuzz-findings/ with the fuzzer's log.
set -u

if [ $# -ne 2 ] || ! [[ $2 =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 BUILD_DIR SECONDS" >&2
    exit 2
fi
build_dir="$(cd "$1" && pwd)" || exit 2
seconds=$2
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
findings="$build_dir/fuzz-findings"
mkdir -p "$findings"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# One fuzzer, one line of result (and on a failure the lines that say where) on stdout.
run_one() {
    name=$1
    status=0
    fuzzer="$build_dir/fuzz_$name"
    if [ ! -x "$fuzzer" ]; then
        echo "fuzz_$name: FAILED, not built ($fuzzer missing)"
        return 1
    fi
    corpus="$scratch/$name"
    mkdir -p "$corpus"
    cp "$here/corpus/$name/"* "$corpus/"
    seeds=$(ls "$corpus" | wc -l)
    log="$findings/fuzz_$name.log"
    rm -f "$findings/fuzz_$name-"*

    # libFuzzer stops itself after -max_total_time; timeout is only a backstop for a hang
    # it cannot report.
    timeout --kill-after=10 $((seconds + 60)) "$fuzzer" \
        -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
        -dict="$here/$name.dict" -artifact_prefix="$findings/fuzz_$name-" \
        "$corpus" >"$log" 2>&1
    rc=$?

    found=$(ls "$findings/fuzz_$name-"* 2>/dev/null | head -n 1)
    if [ "$rc" -eq 0 ] && [ -z "$found" ]; then
        runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -n 1)
        inputs=$(ls "$corpus" | wc -l)
        echo "fuzz_$name: ok, ${runs:-?} runs in ${seconds} s, corpus $seeds -> $inputs inputs"
    else
        status=1
        if [ -n "$found" ]; then
            echo "fuzz_$name: FAILED (exit $rc), input kept at $found, log at $log"
        else
            echo "fuzz_$name: FAILED (exit $rc) without a saved input, log at $log"
        fi
        # The check that failed or the sanitizer's report, and the frames in our sources.
        grep -E "^(fuzz_|==[0-9]+==ERROR|SUMMARY)|^ *#[0-9]+ .* $root/[^ ]*\.(cpp|h):[0-9]+" "$log" |
            head -n 12 | sed 's/^ */    /'
    fi
    return $status
}

# The fuzzers run side by side, one a core; their results are shown in a fixed order.
names="wav_image number_text log_csv club_address"
pids=""
for name in $names; do
    run_one "$name" >"$scratch/$name.result" 2>&1 &
    pids="$pids $!"
done
status=0
for pid in $pids; do
    wait "$pid" || status=1
done
for name in $names; do
    cat "$scratch/$name.result"
done
exit $status
