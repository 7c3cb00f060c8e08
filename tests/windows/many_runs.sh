#!/bin/sh
# The Windows program run RUNS times through pipes, four at a time, each in a folder of its
# own: every run must end within BOUND seconds, with status 0 (see worker for a run that
# Wine itself could not start). Half the runs leave at the menu, half save the printers
# first.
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

# Wine's errors on stderr, so that its own failure to start can be told from the program's.
export WINEDEBUG=err+all

# One run in folder with keys on a pipe; its status (124 when it did not end in time). Run
# without address space randomisation: Debian's wine64 has no preloader, and a randomised
# layout now and then keeps Wine from mapping its shared user data at start.
one_run() {  # folder keys
    (cd "$1" && printf '%s' "$2" | bounded "$bound" setarch -R wine "$windows" >out 2>err)
}

# Whether the run in folder failed in Wine's own start, before the program ran: nothing on
# the screen, and Wine's message.
wine_did_not_start() {  # folder
    [ ! -s "$1/out" ] &&
        grep -q -e 'failed to map the shared user data' -e 'virtual_alloc_first_teb' "$1/err"
}

# One worker's share of the runs; says "hung" or "status N" for each run that failed. A run
# that Wine itself could not start is reported and tried once more (it fails the test only
# when it comes back); any other status fails it at once.
worker() {
    folder="$work/worker$1"
    mkdir -p "$folder"
    (cd "$folder" && "$samples" . >/dev/null) || { echo "worker $1: samples"; return; }
    i=$1
    while [ "$i" -le "$runs" ]; do
        if [ $((i % 2)) -eq 0 ]; then keys='pp12oqoxnq'; else keys='q'; fi
        one_run "$folder" "$keys"
        status=$?
        said=$(grep -v '^[0-9a-f]*:fixme:' "$folder/err" | head -c 300 | tr '\n' ' ')
        if [ "$status" -eq 124 ]; then
            echo "run $i ($keys): hung, $(wc -c <"$folder/out") bytes written"
        elif [ "$status" -ne 0 ] && wine_did_not_start "$folder"; then
            (cd "$folder" && "$samples" . >/dev/null)
            one_run "$folder" "$keys"
            again=$?
            if [ "$again" -ne 0 ]; then
                echo "run $i ($keys): Wine did not start it, then status $again on a second try"
            else
                echo "run $i ($keys): Wine did not start it once (stderr: $said), 0 on a second try" >&2
            fi
        elif [ "$status" -ne 0 ]; then
            echo "run $i ($keys): status $status, stderr: $said"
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
