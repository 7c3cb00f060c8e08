#!/bin/sh
# Usage: run-tidy.sh BUILD_DIR JOBS
# The checks of .clang-tidy on every source of src/ but the Windows ones, JOBS at a time,
# with the compile commands of BUILD_DIR. For each file clang-tidy counts on its own the
# warnings it found and hid (those of system headers): "N warnings generated." A file that
# passes prints nothing at all; one that does not prints everything clang-tidy said, those
# lines included, and the run fails.
set -eu
# No tool of this script takes the terminal.
[ -t 0 ] && exec </dev/null
build=$1
jobs=$2
find src -name '*.cpp' ! -path 'src/platform/windows/*' | sort | xargs -P "$jobs" -n 1 sh -c '
    status=0
    said=$(clang-tidy -p "$0" --quiet "$1" 2>&1) || status=$?
    rest=$(printf "%s\n" "$said" |
        grep -Ev "^[0-9]+ (warning|error)s? (and [0-9]+ errors? )?generated\.$" || true)
    if [ "$status" -ne 0 ] || [ -n "$rest" ]; then
        printf "%s\n" "$said"
        exit 1
    fi
' "$build"
