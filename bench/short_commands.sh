#!/usr/bin/env bash
# Whole-process time of the short commands against `morvaneqr version` (the bare start of
# the client), of `decode` on a 2000x1500 photo against `zbarimg`, and the batch forms
# (`--stdin`) against one process per item, all in the same run.
# Usage: bench/short_commands.sh [BUILD] [ROUNDS] [BLOCK]
#
# Each round runs BLOCK invocations of one command, then moves to the next, and the
# rounds go over all of them again, so a change in the machine's load meets every
# command. Figures are medians; one invocation's time includes the shell's fork and exec.
set -euo pipefail
BUILD=${1:-build}
ROUNDS=${2:-10}
BLOCK=${3:-5}
CLI="$BUILD/morvaneqr"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
HOME_DIR="$WORK/home"

source "$(dirname "$0")/timing.sh"

# Fixtures: a home with the default data, one history row and one favourite; a small
# QR picture; a 2000x1500 photo-like picture (a QR code on a noisy, blurred background).
"$CLI" --home "$HOME_DIR" install >/dev/null
"$CLI" --home "$HOME_DIR" open 'http://www.example.com' --from-scan >/dev/null
"$CLI" --home "$HOME_DIR" favourites add 'http://www.example.com' >/dev/null
qrencode -s 4 -o "$WORK/small.png" 'http://www.example.com'
qrencode -s 16 -o "$WORK/code.png" 'http://www.example.com/a/photo'
convert -size 2000x1500 xc:gray60 +noise Gaussian -blur 0x2 "$WORK/bg.png"
convert "$WORK/bg.png" "$WORK/code.png" -gravity center -composite -blur 0x1 -quality 90 "$WORK/photo.jpg"

declare -A CMD=(
    [version]="$CLI --home $HOME_DIR version"
    [interpret]="$CLI --home $HOME_DIR interpret http://www.example.com"
    [open]="$CLI --home $HOME_DIR open http://www.example.com"
    [history]="$CLI --home $HOME_DIR history"
    [favourites]="$CLI --home $HOME_DIR favourites"
    [make_text]="$CLI --home $HOME_DIR make text hello"
    [decode_small]="$CLI --home $HOME_DIR decode $WORK/small.png"
    [decode_photo]="$CLI --home $HOME_DIR decode $WORK/photo.jpg"
    [zbarimg_photo]="zbarimg -q $WORK/photo.jpg"
)
ORDER=(version interpret open history favourites make_text decode_small decode_photo zbarimg_photo)
# What each answer must hold: a command that fails or finds nothing is not timed.
declare -A EXPECTS=(
    [history]="www.example.com"
    [favourites]="www.example.com"
    [decode_small]="http://www.example.com"
    [decode_photo]="http://www.example.com/a/photo"
    [zbarimg_photo]="http://www.example.com/a/photo"
)
for name in "${ORDER[@]}"; do : >"$WORK/$name"; done
for ((r = 0; r < ROUNDS; r++)); do
    for name in "${ORDER[@]}"; do
        # shellcheck disable=SC2086
        EXPECT=${EXPECTS[$name]:-} timeBlock "$WORK/$name" ${CMD[$name]}
    done
done

echo "whole processes, median of $((ROUNDS * BLOCK)) runs each, in blocks of $BLOCK"
base=$(median "$WORK/version")
printf "%-14s %8.2f ms\n" version "$(awk -v v="$base" 'BEGIN { print v/1000 }')"
for name in interpret open history favourites make_text decode_small; do
    m=$(median "$WORK/$name")
    awk -v n="$name" -v m="$m" -v b="$base" \
        'BEGIN { printf "%-14s %8.2f ms  ratio to version %.2f (target <= 2)\n", n, m/1000, m/b }'
done
ours=$(median "$WORK/decode_photo")
peer=$(median "$WORK/zbarimg_photo")
awk -v o="$ours" -v p="$peer" 'BEGIN { printf "%-14s %8.2f ms  zbarimg %.2f ms  ratio %.2f (target <= 0.6)\n", \
    "decode 2000x1500", o/1000, p/1000, o/p }'

# Batch use: N items through one --stdin process against N processes.
N=200
for ((i = 0; i < N; i++)); do echo "http://www.example.com/item/$i"; done >"$WORK/texts"
for ((i = 0; i < N; i++)); do echo "$WORK/small.png"; done >"$WORK/paths"
batch() { # label input-file command...
    local label=$1 input=$2 t0 t1 t2; shift 2
    t0=${EPOCHREALTIME/./}
    "$@" --stdin <"$input" >/dev/null
    t1=${EPOCHREALTIME/./}
    while IFS= read -r item; do "$@" "$item" >/dev/null; done <"$input"
    t2=${EPOCHREALTIME/./}
    awk -v l="$label" -v n="$N" -v s=$((10#$t1 - 10#$t0)) -v p=$((10#$t2 - 10#$t1)) \
        'BEGIN { printf "%-14s --stdin %7.0f items/s  one process each %6.0f items/s  (%.1fx)\n", \
            l, n/(s/1e6), n/(p/1e6), p/s }'
}
batch interpret "$WORK/texts" "$CLI" --home "$HOME_DIR" --json interpret
batch decode "$WORK/paths" "$CLI" --home "$HOME_DIR" --json decode
