#!/bin/sh
# The Windows program run RUNS times through pipes, four at a time, each in a folder of its
# own: every run must end within BOUND seconds, with status 0 (see worker for a lone other
# status). Half the runs leave at the
# menu, half save the printers first.
# Usage: many_runs.sh SAMPLES_PROGRAM WINDOWS_ORBICONF_EXE WORK_DIR [RUNS]
set -u
# No tool of this script takes the terminal, not even one run under a time limit.
[ -t 0 ] && exec </dev/null
. "$(dirname "$0")/../../tools/bounded.sh"
samples=$1
windows=$2
work=$3
runs=${4:-400}
bound=20
workers=4

# One run in folder with keys on a pipe; its status (124 when it did not end in time).
one_run() {  # folder keys
    (cd "$1" && printf '%s' "$2" | bounded "$bound" wine "$windows" >out 2>err)
}

# One worker's share of the runs; says "hung" or "status N" for each run that failed. A run
# that ends in time with another status is tried once more: one such run in some thousands
# was seen under Wine on a loaded machine and never again with the same keys, so it is
# reported (with what the run wrote on stderr) but fails the test only when it comes back.
worker() {
    folder="$work/worker$1"
    mkdir -p "$folder"
    (cd "$folder" && "$samples" . >/dev/null) || { echo "worker $1: samples"; return; }
    i=$1
    while [ "$i" -le "$runs" ]; do
        if [ $((i % 2)) -eq 0 ]; then keys='pp12oqoxnq'; else keys='q'; fi
        one_run "$folder" "$keys"
        status=$?
        if [ "$status" -eq 124 ]; then
            echo "run $i ($keys): hung, $(wc -c <"$folder/out") bytes written"
        elif [ "$status" -ne 0 ]; then
            said=$(head -c 300 "$folder/err" | tr '\n' ' ')
            written=$(wc -c <"$folder/out")
            (cd "$folder" && "$samples" . >/dev/null)
            one_run "$folder" "$keys"
            again=$?
            if [ "$again" -ne 0 ]; then
                echo "run $i ($keys): status $status, then $again on a second try"
            else
                echo "run $i ($keys): status $status once ($written bytes written, stderr: $said), 0 on a second try" >&2
            fi
        fi
        i=$((i + workers))
    done
}

rm -rf "$work"
mkdir -p "$work"
started=$(date +%s)
w=1
while [ $w -le $workers ]; do
    worker $w >"$work/failures$w" 2>"$work/retried$w" &
    w=$((w + 1))
done
wait
failures=$(cat "$work"/failures* | wc -l)
cat "$work"/failures* | sed 's/^/many_runs: FAIL: /' >&2
cat "$work"/retried* | sed 's/^/many_runs: seen: /' >&2
echo "many_runs: $runs runs through pipes in $(($(date +%s) - started)) s, $failures failed"
[ "$failures" -eq 0 ]
