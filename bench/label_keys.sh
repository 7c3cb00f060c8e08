#!/bin/sh
# Usage: bench/label_keys.sh BUILD_DIR
#
# Writes per key of a label session: BUILD_DIR/orbiconf edits the sample xmenu.mo5 with
# keys piped on standard input (paging, beeping keys, labels added through the form until
# the table is full, removals by number, then Q and N: nothing is written to the file) and
# strace counts the write calls to the screen. The console sends one write per key.
set -eu

if [ $# -ne 1 ] || [ ! -x "$1/orbiconf" ] || [ ! -x "$1/orbiconf-samples" ]; then
    echo "usage: $0 BUILD_DIR (with orbiconf and orbiconf-samples built)" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
if ! command -v strace >/dev/null 2>&1; then
    echo "strace not installed: skipped"
    exit 0
fi
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export ASAN_OPTIONS

work=$(mktemp -d "${TMPDIR:-/tmp}/orbiconf-labels-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/orbiconf-samples" .
labels=$(od -An -tu1 -j177 -N1 xmenu.mo5 | tr -d ' ')

# L, Enter; 300 times + and -; 100 beeping keys; one label added through the form for each
# free slot, then A on the full table and a key; five removals by number; Q, N, Q.
awk -v free=$((20 - labels)) 'BEGIN {
    printf "l\r"
    for (i = 0; i < 300; i++) printf "+-"
    for (i = 0; i < 100; i++) printf "m"
    for (i = 0; i < free; i++) printf "alibelle %d\rjeux/maths\r1:jeu%d.mo5\r", i, i
    printf "ax"
    for (i = 0; i < 5; i++) printf "r1\r"
    printf "qnq"
}' >keys
keys=$(wc -c <keys)

cp xmenu.mo5 before.mo5
status=0
strace -f -e trace=write -o trace.txt "$build/orbiconf" <keys >/dev/null || status=$?
screen_writes=$(grep -c '^[0-9]* *write(1,' trace.txt || true)
other_writes=$(grep -c 'write(' trace.txt || true)
other_writes=$((other_writes - screen_writes))
echo "== labels: writes per key (keys piped in, $labels labels in the sample)"
echo "label session: $screen_writes screen writes for $keys keys:" \
    "$(awk -v w="$screen_writes" -v k="$keys" 'BEGIN { printf "%.3f", w / k }') per key" \
    "(other writes: $other_writes)"
echo "exit status $status (0 after Q);" \
    "xmenu.mo5 $(cmp -s xmenu.mo5 before.mo5 && echo unchanged || echo CHANGED) after N"
