#!/usr/bin/env bash
# Whole-command time of `morvaneqr make` against `qrencode -t PNG` for the same content,
# measured alternately in the same run. Usage: bench/make_vs_qrencode.sh [BUILD] [RUNS]
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-40}
CLI="$BUILD/morvaneqr"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

letters() { head -c "$1" /dev/zero | tr '\0' 'q'; }
now() { date +%s%N; }

# label | morvaneqr arguments | the content string it carries
measure() {
    local label=$1 content=$2; shift 2
    local ours=0 peer=0 t
    "$CLI" --home "$WORK/home" make "$@" >/dev/null # warm the home (first run copies nothing else)
    for ((i = 0; i < RUNS; i++)); do
        t=$(now); "$CLI" --home "$WORK/home" make "$@" >/dev/null; ours=$((ours + $(now) - t))
        t=$(now); qrencode -t PNG -l L -8 -s 6 -m 1 -o "$WORK/q.png" "$content"; peer=$((peer + $(now) - t))
    done
    awk -v l="$label" -v o="$ours" -v p="$peer" -v n="$RUNS" \
        'BEGIN { printf "%-28s morvaneqr %7.2f ms  qrencode %7.2f ms  ratio %.2f\n", l, o/n/1e6, p/n/1e6, o/p }'
}

measure "make text, 1 character" "a" text a
T200=$(letters 200)
measure "make text, 200 characters" "$T200" text "$T200"
T500=$(letters 450)
measure "make event, ~500 bytes" $'BEGIN:VEVENT\r\nSUMMARY:'"$T500"$'\r\nDTSTART:20130501\r\nDTEND:20130502\r\nEND:VEVENT\r\n' \
    event --title "$T500" --start-date 2013-05-01 --end-date 2013-05-02
T2900=$(letters 2850)
measure "make event, ~2,900 bytes" $'BEGIN:VEVENT\r\nSUMMARY:'"$T2900"$'\r\nDTSTART:20130501\r\nDTEND:20130502\r\nEND:VEVENT\r\n' \
    event --title "$T2900" --start-date 2013-05-01 --end-date 2013-05-02
