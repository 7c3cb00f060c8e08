#!/bin/sh
# Usage: bench/first_frame.sh BUILD_DIR
#
# Start-up of orbiconf beside a floor, a minimal C program (bench/menu_floor.c) that takes
# the same raw mode and writes the same first frame in one write, in the same run:
#   1. the two first frames are checked byte for byte;
#   2. time from execve to the whole first frame in an 80 x 25 pseudo-terminal, runs of the
#      programs interleaved (bench/first_frame_timer.c), and the peak resident memory of
#      each session (start, frame, q);
#   3. instructions from execve to the first write under valgrind --tool=callgrind, input
#      and output not terminals (repeatable on a noisy machine).
# orbiconf_dynamic_runtime is the same program with libstdc++ and libgcc linked dynamically.
# valgrind is installed from Debian when it is missing (as root, or with sudo).
set -eu

if [ $# -ne 1 ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
floor="$build/orbiconf_menu_floor"
timer="$build/orbiconf_first_frame_timer"
programs="$floor $build/orbiconf $build/orbiconf_dynamic_runtime"
runs=${FIRST_FRAME_RUNS:-200}

if ! command -v valgrind >/dev/null 2>&1; then
    if [ "$(id -u)" -eq 0 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq valgrind >/dev/null
    else
        sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq valgrind >/dev/null
    fi
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/orbiconf-first-frame-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

echo "== start-up: orbiconf beside a C floor that writes the same first frame"

# 1. The same frame: with no terminal both write the menu and nothing else before input ends.
"$floor" </dev/null >floor.out
"$build/orbiconf" </dev/null >orbiconf.out || true
if ! cmp -s floor.out orbiconf.out; then
    echo "the floor's frame differs from orbiconf's first frame:"
    cmp floor.out orbiconf.out || true
    exit 1
fi
echo "first frames identical ($(wc -c <floor.out) bytes)"

# 2. Time and memory, interleaved.
"$timer" "$runs" $programs >times.txt

# 3. Instructions up to the first write.
for program in $programs; do
    valgrind --tool=callgrind --callgrind-out-file=cg.out --dump-before=write \
        "$program" </dev/null >/dev/null 2>/dev/null || true
    echo "$program $(awk '/^summary:/ { print $2; exit }' cg.out.1)" >>instructions.txt
    rm -f cg.out*
done

awk -v runs="$runs" '
    FNR == NR { median[$1] = $2; best[$1] = $3; rss[$1] = $4; order[++n] = $1; next }
    { instructions[$1] = $2 }
    END {
        printf "%-28s %12s %10s %14s %12s\n", "program", "median (us)", "best (us)",
               "instructions", "peak RSS"
        floor = order[1]
        for (i = 1; i <= n; i++) {
            p = order[i]; name = p; sub(".*/", "", name)
            printf "%-28s %12.1f %10.1f %14d %8d KiB\n", name, median[p], best[p],
                   instructions[p], rss[p]
        }
        for (i = 2; i <= n; i++) {
            p = order[i]; name = p; sub(".*/", "", name)
            printf "ratio %-22s %12.2f %10.2f %14.2f\n", name, median[p] / median[floor],
                   best[p] / best[floor], instructions[p] / instructions[floor]
        }
        printf "(%d interleaved runs each; time from execve to the whole first frame in an\n", runs
        printf " 80 x 25 pseudo-terminal; instructions to the first write, no terminal)\n"
    }' times.txt instructions.txt
