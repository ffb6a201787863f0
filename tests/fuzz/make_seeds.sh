#!/bin/bash
# Writes the seed corpus: a few WAV headers, good and broken, a few count-box texts and a few
# exported practice logs, good and broken.
# The files are committed; run this again only to change them.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
wav="$here/corpus/wav_image"
num="$here/corpus/number_text"
log="$here/corpus/log_csv"
club="$here/corpus/club_address"
rm -rf "$wav" "$num" "$log" "$club"
mkdir -p "$wav" "$num" "$log" "$club"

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

# Exported practice logs: a byte-order mark, the header and rows ending in CRLF. The default
# sheet scores 70 (60 for the balls, 10 for the centre ball).
bom=$'\xef\xbb\xbf'
head='run_id,scored_at,total,note,match_count_started_at,match_reached_zero,chair_in_base,'
head+='chair_under_table,dog_in_base,pins_down,pins_down_used,beam_index,weight_between_marks,'
head+='weight_higher_than_marks,burners_black,flags_up,flags_up_used,green_bottle_in_base,'
head+='tilted_platform_only,balanced_platform_only,blue_squares,blue_squares_used,'
head+='orange_squares,orange_squares_used,plants_base_on_white,pointers_parallel,loops_in_base,'
head+='loops_in_base_used,left_ball_count,right_ball_count,centre_ball_colour,left_side_colour,'
head+='points_chair,points_dog,points_pins,points_beam,points_weight,points_burners,'
head+='points_flags,points_bottle,points_platform,points_blue_squares,points_orange_squares,'
head+='points_plant,points_pointers,points_loops,points_rack_balls,points_centre_ball'
# row ID TOTAL NOTE MATCH ZERO DOG BLUE BLUEUSED BEAM POINTS_DOG POINTS_BLUE POINTS_BEAM
row() {
    printf '%s,2026-03-04T12:00:00.000Z,%s,%s,%s,%s,0,0,%s,0,0,%s,0,0,0,0,0,0,0,0,%s,%s,' \
        "$1" "$2" "$3" "$4" "$5" "$6" "${9}" "$7" "$8"
    printf '0,0,0,0,0,0,3,3,yellow,blue,0,%s,0,%s,0,0,0,0,0,%s,0,0,0,0,60,10\r\n' \
        "${10}" "${12}" "${11}"
}
id1=0b8f1a52-3c4d-4e5f-8a6b-7c8d9e0f1a2b
id2=5d6e7f80-91a2-4b3c-9d4e-5f60718293a4
{ printf '%s%s\r\n' "$bom" "$head"; row $id1 70 plain '' '' 0 0 0 12 0 0 0; } >"$log/one_run"
{
    printf '%s%s\r\n' "$bom" "$head"
    row $id1 98 '"comma, ""quote""\r\nand a line"' 2026-03-04T11:58:00.000Z 1 1 0.5 0.5 12 20 8 0
    row $id2 10 "'=SUM(A1)" '' '' 0 0 0 0 0 0 -60
} >"$log/two_runs_quoted"
{ printf '%s\n' "$head"; row $id1 70 '' '' '' 0 0 0 12 0 0 0 | tr -d '\r'; } >"$log/line_feeds"
{ printf '%s\r\n' "$head"; row $id1 71 '' '' '' 0 0 0 12 0 0 0; } >"$log/wrong_total"
{ printf '%s\r\n' "$head"; printf '%s,"unclosed\r\n' $id1; } >"$log/unclosed_quote"
printf '%s%s\r\n' "$bom" "$head" >"$log/header_only"
{ printf '%s\r\n' "$head"; printf '\xff\xfe\r\n'; } >"$log/not_utf8"
# The later columns: a note's edit time and a deletion kept as a marker, then blank lines at the
# end as a spreadsheet saves them.
{
    printf '%s%s,note_edited_at,deleted,deleted_changed_at\r\n' "$bom" "$head"
    row $id1 98 '"comma, ""quote""\r\nand a line"' 2026-03-04T11:58:00.000Z 1 1 0.5 0.5 12 20 8 0 |
        sed 's/\r$/,,0,\r/'
    row $id2 10 "'=SUM(A1)" '' '' 0 0 0 0 0 0 -60 |
        sed 's/\r$/,2026-03-02T10:00:00.000Z,1,2026-03-03T11:30:00.500Z\r/'
    printf '\r\n\r\n'
} >"$log/edited_and_deleted"

# Club addresses: the first byte says whether the fuzzer puts "postgresql://" before the rest
# (odd) or not (even).
printf '\x00postgresql://club.example.org/club?user=table1&sslmode=verify-full' >"$club/full"
printf '\x01[::1]:5433,other:5434/club?application_name=a%%20b&connect_timeout=3' >"$club/hosts"
printf '\x01%%2Frun%%2Fpostgresql/club?service=club' >"$club/socket"
printf "\\x01/club?options=-c%%20search_path%%3D%%27x%%27%%5C" >"$club/quote"
printf '\x01coach:secret@club.example/club' >"$club/password"
printf '\x01/club?sslmode=disable;password=x' >"$club/semicolon"
printf '\x00postgres://' >"$club/bare"
