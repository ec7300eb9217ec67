#!/usr/bin/env bash
# Whole-command time of `morvaneqr make` against `qrencode -t PNG` for the same content,
# both in the same run. Usage: bench/make_vs_qrencode.sh [BUILD] [ROUNDS] [BLOCK]
#
# Each round runs BLOCK invocations of one command, then BLOCK of the other, so that each
# is measured in the state it leaves behind itself (as a user running it repeatedly, or a
# tool such as hyperfine, sees it); the rounds alternate the two so that a change in the
# machine's load meets both. BLOCK=1 interleaves the two programs run by run instead: each
# then starts on caches the other has just used, which costs the larger program more.
# Figures are medians; the time of one invocation includes the shell's fork and exec.
set -euo pipefail
BUILD=${1:-build}
ROUNDS=${2:-20}
BLOCK=${3:-10}
CLI="$BUILD/morvaneqr"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

letters() { head -c "$1" /dev/zero | tr '\0' 'q'; }

source "$(dirname "$0")/timing.sh"

# label | the content string | morvaneqr make arguments
measure() {
    local label=$1 content=$2; shift 2
    : >"$WORK/ours" && : >"$WORK/peer"
    "$CLI" --home "$WORK/home" make "$@" >/dev/null # the first run creates the home
    for ((r = 0; r < ROUNDS; r++)); do
        timeBlock "$WORK/ours" "$CLI" --home "$WORK/home" make "$@"
        timeBlock "$WORK/peer" qrencode -t PNG -l L -8 -s 6 -m 1 -o "$WORK/q.png" "$content"
    done
    awk -v l="$label" -v o="$(median "$WORK/ours")" -v p="$(median "$WORK/peer")" \
        'BEGIN { printf "%-28s morvaneqr %6.2f ms  qrencode %6.2f ms  ratio %.2f\n", l, o/1000, p/1000, o/p }'
}

echo "median of $((ROUNDS * BLOCK)) runs each, in blocks of $BLOCK"
measure "make text, 1 character" "a" text a
T200=$(letters 200)
measure "make text, 200 characters" "$T200" text "$T200"
T500=$(letters 450)
measure "make event, ~500 bytes" $'BEGIN:VEVENT\r\nSUMMARY:'"$T500"$'\r\nDTSTART:20130501\r\nDTEND:20130502\r\nEND:VEVENT\r\n' \
    event --title "$T500" --start-date 2013-05-01 --end-date 2013-05-02
T2900=$(letters 2850)
measure "make event, ~2,900 bytes" $'BEGIN:VEVENT\r\nSUMMARY:'"$T2900"$'\r\nDTSTART:20130501\r\nDTEND:20130502\r\nEND:VEVENT\r\n' \
    event --title "$T2900" --start-date 2013-05-01 --end-date 2013-05-02
