#!/bin/bash
# Writes the seed corpus: a few WAV headers, good and broken, and a few count-box texts.
# The files are committed; run this again only to change them.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
wav="$here/corpus/wav_image"
num="$here/corpus/number_text"
rm -rf "$wav" "$num"
mkdir -p "$wav" "$num"

# Little-endian fields as printf escapes.
le16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)); }
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' \
    $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }

# header FORMAT CHANNELS RATE BLOCKALIGN BITS DATALEN [FMTSIZE] [RIFF] [DATATAG]
header() {
    local format=$1 channels=$2 rate=$3 align=$4 bits=$5 len=$6
    local fmtsize=${7:-16} riff=${8:-RIFF} datatag=${9:-data}
    printf "%s$(le32 $((36 + len)))WAVEfmt $(le32 "$fmtsize")$(le16 "$format")" "$riff"
    printf "$(le16 "$channels")$(le32 "$rate")$(le32 $((rate * align)))"
    printf "$(le16 "$align")$(le16 "$bits")%s$(le32 "$len")" "$datatag"
}

# Playable.
{ header 1 1 8000 1 8 4; printf '\x80\x90\x70\x80'; } >"$wav/mono8"
{ header 1 2 44100 4 16 12; printf '\x00\x00\x00\x00\xff\x7f\x01\x80\x10\x00\xf0\xff'; } \
    >"$wav/stereo16"
{ header 1 1 22050 1 8 5; printf '\x80\x81\x82\x83\x84\x00LIST'; } >"$wav/odd_length_padded"
header 1 1 8000 2 16 0 >"$wav/mono16_no_data"

# Not playable.
header 1 1 8000 1 8 4 | head -c 43 >"$wav/truncated_header"
{ header 1 1 8000 1 8 100; printf '\x80\x80'; } >"$wav/data_past_end"
{ header 3 1 8000 4 32 4; printf '\x00\x00\x00\x00'; } >"$wav/float_format"
{ header 1 1 8000 3 24 3; printf '\x00\x00\x00'; } >"$wav/bits24"
header 1 0 8000 0 8 0 >"$wav/no_channels"
{ header 1 2 8000 1 8 2; printf '\x80\x80'; } >"$wav/frame_size_mismatch"
header 1 1 0 1 8 0 >"$wav/rate_zero"
header 1 1 8000 1 8 0 18 >"$wav/fmt_size_18"
header 1 1 8000 1 8 0 16 RIFX >"$wav/big_endian_tag"

# Count-box texts (one per file, no newline).
i=0
for text in 0 -1 5.5 ' 2 ' 1e2 abc '' inf nan 0x10 1e999 1e-400 1,5 .5 +3 5. -.5E-3 \
    '+-1' '1e' '1.7976931348623157e308' '4.9e-324' $'\xc2\xa07\xc2\xa0' $'\t12\n' \
    1e9223372036854775807 1e9223372036854775808 0.001e-9223372036854775807 \
    -0.001e+9223372036854775807 1e-9223372036854775809 5e12345678901234567890 \
    5e-12345678901234567890 7e-0000000000000000000001 0e9223372036854775807 \
    000000000000000000000000000000000003 0.00000000000000000000000000000025e32 \
    2000000000000000000000000000000000000000e-40 1.8e308 2e-324; do
    printf '%s' "$text" >"$num/$(printf '%02d' $i)"
    i=$((i + 1))
done
