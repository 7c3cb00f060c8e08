#!/bin/sh
# Usage: bench/spine.sh BUILD_DIR
#
# Measures the program's spine with BUILD_DIR/orbiconf, keys piped on standard input and
# the screen output thrown away:
#   1. writes per key: strace counts the write calls of a session of 1,000 keys (999 keys
#      that only redraw the menu, then q); the console sends one write per key;
#   1b. the same for an S run on the sample oc3.dat of 1,000 keys, 993 of them on the
#      signature list, each of which redraws the whole page;
#   2. start to the first full menu frame: strace timestamps of execve and of the first
#      write (the whole menu), median and best of several runs;
#   3. a session that is just "q": peak resident memory (/usr/bin/time -v), mean time from
#      start to exit over a batch of runs, and hyperfine's figures when it is installed.
# strace is installed from Debian when it is missing (as root, or with sudo).
set -eu

if [ $# -ne 1 ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
if [ ! -x "$1/orbiconf" ]; then
    echo "$0: no program at $1/orbiconf" >&2
    exit 2
fi
bin="$(cd "$1" && pwd)/orbiconf"
samples="$(cd "$1" && pwd)/orbiconf-samples"

if ! command -v strace >/dev/null 2>&1; then
    if [ "$(id -u)" -eq 0 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq strace >/dev/null
    else
        sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq strace >/dev/null
    fi
fi

# LeakSanitizer cannot run under ptrace: a sanitized build is measured without it.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export ASAN_OPTIONS

work=$(mktemp -d "${TMPDIR:-/tmp}/orbiconf-spine-XXXXXX")
trap 'rm -rf "$work"' EXIT
# The program runs in an empty directory: the menu never opens a file.
cd "$work"

# 999 keys that choose nothing (x), then q.
awk 'BEGIN { for (i = 0; i < 999; i++) printf "x"; printf "q" }' >keys
printf q >quit
runs=15

echo "== spine: writes per key, first menu frame, memory (keys piped in)"

# 1. Writes per key.
strace -f -c -e trace=write -o writes.txt "$bin" <keys >/dev/null
calls=$(awk '$NF == "write" { print $4 }' writes.txt)
echo "writes: $calls write calls for 1000 keys: $(awk -v c="$calls" 'BEGIN { printf "%.3f", c / 1000 }') per key"

# 1b. Writes per key in the network editor: S, Enter, + (disk page), + (signature list),
# 993 keys that beep and redraw the list, Q, N (nothing written), q.
if [ -x "$samples" ]; then
    mkdir network
    "$samples" network
    awk 'BEGIN { printf "s\r++"; for (i = 0; i < 993; i++) printf "x"; printf "QNq" }' >network/keys
    (cd network && strace -f -c -e trace=write -o ../network-writes.txt "$bin" <keys >/dev/null)
    calls=$(awk '$NF == "write" { print $4 }' network-writes.txt)
    echo "network editor writes: $calls write calls for 1000 keys: $(awk -v c="$calls" 'BEGIN { printf "%.3f", c / 1000 }') per key"
else
    echo "network editor writes: no $samples, skipped"
fi

# 2. Start to the first full menu frame.
i=0
: >first.txt
while [ $i -lt $runs ]; do
    strace -ttt -s 4096 -e trace=execve,write -o trace.txt "$bin" <quit >/dev/null
    awk '
        / execve\(/ && start == "" { start = $1 }
        / write\(1,/ && start != "" {
            if (index($0, "Votre choix") == 0) { print "incomplete"; exit }
            printf "%.3f\n", ($1 - start) * 1000; exit
        }' trace.txt >>first.txt
    i=$((i + 1))
done
if grep -q incomplete first.txt; then
    echo "first frame: the first write does not hold the whole menu"
else
    sort -n first.txt | awk '{ v[NR] = $1 } END {
        printf "first menu frame: %.3f ms median, %.3f ms best, from execve (%d runs, under strace)\n",
            v[int((NR + 1) / 2)], v[1], NR }'
fi

# 3. A whole "q" session: peak memory, then time.
/usr/bin/time -v "$bin" <quit >/dev/null 2>time.txt
awk -F': ' '/Maximum resident set size/ { printf "q session: peak resident memory %d KiB\n", $2 }' time.txt

# /usr/bin/time counts in hundredths of a second: time a batch of sessions instead.
batch=100
start=$(date +%s%N)
i=0
while [ $i -lt $batch ]; do
    "$bin" <quit >/dev/null
    i=$((i + 1))
done
end=$(date +%s%N)
echo "q session: $(awk -v d=$((end - start)) -v n=$batch 'BEGIN { printf "%.3f", d / n / 1e6 }') ms mean over $batch runs, start to exit"

if command -v hyperfine >/dev/null 2>&1; then
    hyperfine --warmup 3 --runs 50 --style basic "$bin <quit >/dev/null"
else
    echo "hyperfine: not installed, skipped"
fi
