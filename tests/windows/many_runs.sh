#!/bin/sh
# The Windows program run RUNS times through pipes, four at a time, each in a folder of its
# own: every run must end, with status 0, within BOUND seconds. Half the runs leave at the
# menu, half save the printers first.
# Usage: many_runs.sh SAMPLES_PROGRAM WINDOWS_ORBICONF_EXE WORK_DIR [RUNS]
set -u
samples=$1
windows=$2
work=$3
runs=${4:-400}
bound=20
workers=4

# One worker's share of the runs; says "hung" or "status N" for each run that failed.
worker() {
    folder="$work/worker$1"
    mkdir -p "$folder"
    (cd "$folder" && "$samples" . >/dev/null) || { echo "worker $1: samples"; return; }
    i=$1
    while [ "$i" -le "$runs" ]; do
        if [ $((i % 2)) -eq 0 ]; then keys='pp12oqoxnq'; else keys='q'; fi
        (cd "$folder" && printf '%s' "$keys" | timeout "$bound" wine "$windows" >out 2>err)
        status=$?
        if [ "$status" -eq 124 ]; then
            echo "run $i ($keys): hung, $(wc -c <"$folder/out") bytes written"
        elif [ "$status" -ne 0 ]; then
            echo "run $i ($keys): status $status"
        fi
        i=$((i + workers))
    done
}

rm -rf "$work"
mkdir -p "$work"
started=$(date +%s)
w=1
while [ $w -le $workers ]; do
    worker $w >"$work/failures$w" &
    w=$((w + 1))
done
wait
failures=$(cat "$work"/failures* | wc -l)
cat "$work"/failures* | sed 's/^/many_runs: FAIL: /' >&2
echo "many_runs: $runs runs through pipes in $(($(date +%s) - started)) s, $failures failed"
[ "$failures" -eq 0 ]
