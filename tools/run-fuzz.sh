#!/bin/sh
# run-fuzz.sh BUILD SECONDS [TARGET...]: runs each fuzz target of the fuzz build BUILD for
# SECONDS, all at once, each on its own corpus BUILD/corpus/TARGET started from the seeds
# (BUILD/seeds/TARGET); prints executions, coverage and the outcome of each. Inputs that
# break a target are kept as BUILD/artifacts/TARGET-*. Exit status 1 when one failed.
set -u
# No tool of this script takes the terminal.
[ -t 0 ] && exec </dev/null
build=$(cd "$1" && pwd) || exit 1
seconds=$2
shift 2
targets=${*:-$(cat "$build/fuzz-targets.txt" | tr ';' ' ')}
mkdir -p "$build/logs" "$build/artifacts"
[ -d "$build/seeds" ] || "$build/orbiconf-fuzz-seeds" "$build/seeds" || exit 1
pids=""
for t in $targets; do
    mkdir -p "$build/corpus/$t"
    cp -n "$build/seeds/$t"/* "$build/corpus/$t/" 2>/dev/null
    "$build/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" \
        "$build/corpus/$t" >"$build/logs/$t.log" 2>&1 &
    pids="$pids $!:$t"
done
status=0
for entry in $pids; do
    pid=${entry%%:*}
    t=${entry#*:}
    if wait "$pid"; then outcome="no fault"; else outcome="FAULT (see $build/logs/$t.log)"; status=1; fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$t.log" | tail -1)
    cov=$(grep -o 'cov: [0-9]*' "$build/logs/$t.log" | tail -1)
    ft=$(grep -o 'ft: [0-9]*' "$build/logs/$t.log" | tail -1)
    corpus=$(ls "$build/corpus/$t" | wc -l)
    echo "fuzz_$t: ${runs:-?} executions in ${seconds} s, ${cov:-cov: ?}, ${ft:-ft: ?}, corpus $corpus inputs: $outcome"
    [ "$status" -eq 0 ] || tail -40 "$build/logs/$t.log"
done
exit $status
