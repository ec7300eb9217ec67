# Timing helpers of the whole-command benchmarks (sourced, not run).
# [EXPECT=TEXT] timeBlock FILE COMMAND...: appends the times (µs) of BLOCK runs of the
# command to FILE. A command that fails (or, with EXPECT, whose output lacks TEXT) stops
# the benchmark with its output: a command that fails fast would otherwise look fast.
timeBlock() {
    local file=$1 t0 t1 status; shift
    for ((b = 0; b < BLOCK; b++)); do
        t0=${EPOCHREALTIME/./}
        status=0
        "$@" >"$file.out" 2>&1 </dev/null || status=$?
        t1=${EPOCHREALTIME/./}
        if [ "$status" -ne 0 ] || { [ -n "${EXPECT:-}" ] && ! grep -qF -- "$EXPECT" "$file.out"; }; then
            echo "benchmark stopped: '$*' exited with $status${EXPECT:+ (expected output: $EXPECT)}:" >&2
            head -c 2000 "$file.out" >&2
            exit 1
        fi
        echo $((10#$t1 - 10#$t0)) >>"$file"
    done
}
# median FILE: the median of the numbers in FILE, one per line.
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
