#!/usr/bin/env bash
# Regenerates the timer's sound cues in assets/sounds/ from scratch.
# Run from the repository root:  bash tools/sounds/make_sounds.sh
# Needs espeak-ng, sox and python3 (see README.md).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="$root/assets/sounds"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

voice="en-us+f3"
# After normalising, anything this far below the peak at either end of
# espeak's output counts as silence and is cut (its fricatives sit around
# -30 to -37 dB, the breathy ring-out after a word around -45 dB).
quiet="-42d"

# speak TEXT PITCH SPEED RAW_OUT
# Synthesises TEXT and writes it as raw 16-bit mono at 8 kHz with the
# leading and trailing silence removed.
speak() {
  espeak-ng -v "$voice" -p "$2" -s "$3" -w "$work/tts.wav" "$1"
  sox -D "$work/tts.wav" -t raw -e signed -b 16 -c 1 "$4" \
    norm -6 silence 1 0.002 "$quiet" reverse silence 1 0.002 "$quiet" reverse \
    highpass 70 rate -v 8000
}

# Start call: "Let's" high and bright, then "go" lower with a falling pitch,
# spoken separately and joined with a short gap.
start_call() {  # SPEED RAW_OUT
  speak "let's" 82 "$1" "$work/lets.raw"
  speak "go." 30 "$1" "$work/go.raw"
  sox -n -t raw -e signed -b 16 -c 1 -r 8000 "$work/gap.raw" trim 0 0.04
  cat "$work/lets.raw" "$work/gap.raw" "$work/go.raw" > "$2"
}

frames_of() { echo $(( $(stat -c %s "$1") / 2 )); }

# fit MAX_FRAMES RAW_OUT COMMAND...
# Runs "COMMAND... SPEED RAW_OUT" for a range of espeak speeds (words per
# minute) and keeps the slowest take that still fits in MAX_FRAMES, so the
# words fill their slot without being cut off. Prints the speed used.
fit() {
  local max=$1 raw=$2 s len
  shift 2
  for s in $(seq 80 5 320); do
    "$@" "$s" "$raw"
    len=$(frames_of "$raw")
    if (( len <= max )); then
      echo "$s"
      return
    fi
  done
  echo "nothing fits in $max frames: $*" >&2
  exit 1
}

# Spoken cues: 8 kHz mono 8-bit with exact frame counts. A short stretch of
# silence is left after the last word.
tail_frames=120
spoken() {  # ID LABEL FRAMES COMMAND...
  local id=$1 label=$2 frames=$3 speed
  shift 3
  speed=$(fit $(( frames - tail_frames )) "$work/$id.raw" "$@")
  python3 "$here/write_wav.py" --rate 8000 --channels 1 --bits 8 \
    --frames "$frames" "$work/$id.raw" "$out/cue-$id.wav"
  echo "cue-$id.wav: \"$label\" (espeak speed $speed)"
}
spoken 101 one        4041 speak one   70
spoken 102 two        3437 speak two   70
spoken 103 three      4203 speak three 70
spoken 104 four       4366 speak four  70
spoken 105 five       5597 speak five  70
spoken 108 "let's go" 6200 start_call

# Synthesised cues: 44.1 kHz stereo 16-bit.
python3 "$here/synth_cues.py" warning "$work/106.raw"
python3 "$here/write_wav.py" --rate 44100 --channels 2 --bits 16 \
  --frames 76022 "$work/106.raw" "$out/cue-106.wav"
echo "cue-106.wav: 30 seconds left"
python3 "$here/synth_cues.py" buzzer "$work/107.raw"
python3 "$here/write_wav.py" --rate 44100 --channels 2 --bits 16 \
  --frames 86400 "$work/107.raw" "$out/cue-107.wav"
echo "cue-107.wav: end of match buzzer"
