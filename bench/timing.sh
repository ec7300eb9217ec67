# Timing helpers of the whole-command benchmarks (sourced, not run).
# timeBlock FILE COMMAND...: appends the times (µs) of BLOCK runs of the command to FILE;
# the command's output is thrown away and its failure does not stop the benchmark.
timeBlock() {
    local file=$1 t0 t1; shift
    for ((b = 0; b < BLOCK; b++)); do
        t0=${EPOCHREALTIME/./}
        "$@" >/dev/null 2>&1 </dev/null || true
        t1=${EPOCHREALTIME/./}
        echo $((10#$t1 - 10#$t0)) >>"$file"
    done
}
# median FILE: the median of the numbers in FILE, one per line.
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
