#!/bin/sh
# `make test` typed in a terminal: no step may stop on SIGTTOU, which is what a tool gets
# when it changes the terminal's modes from the background process group that `timeout`
# puts it in. Checked cheaply, without running the whole of make test again:
# - in a pseudo-terminal, `bounded` (tools/bounded.sh) gives a command that sets the modes
#   of its standard input /dev/null instead of the terminal, and says at once that a
#   command which reaches for the terminal anyway has stopped, rather than at its limit;
# - every script that make test runs takes /dev/null for a terminal on its standard input,
#   runs its timed tools through bounded (or with </dev/null), and the Makefile hands no
#   terminal to ctest or to the Windows tests.
# Usage: terminal_free_test.sh SOURCE_DIR
set -u
[ -t 0 ] && exec </dev/null
source_dir=$(cd "$1" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orbiconf-tty-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "terminal_free_test: FAIL: $*" >&2
    failures=$((failures + 1))
}
command -v script >/dev/null 2>&1 || { echo "terminal_free_test: script is missing" >&2; exit 1; }

# Run in the pseudo-terminal that script(1) makes: the modes before and after a command
# that sets them on its standard input, then a command that opens the terminal itself.
cat >"$scratch/in_terminal.sh" <<EOF
. "$source_dir/tools/bounded.sh"
stty -g >"$scratch/modes-before"
bounded 20 stty raw -echo
echo "modes \$?" >"$scratch/modes-status"
stty -g >"$scratch/modes-after"
start=\$(date +%s)
bounded 60 sh -c 'stty raw </dev/tty'
echo "stopped \$? \$((\$(date +%s) - start))" >"$scratch/stopped"
EOF
timeout 120 script -qec "sh $scratch/in_terminal.sh" /dev/null >"$scratch/typescript" 2>&1

[ -s "$scratch/modes-before" ] || fail "the pseudo-terminal run did not start: $(cat "$scratch/typescript")"
cmp -s "$scratch/modes-before" "$scratch/modes-after" ||
    fail "a bounded stty changed the terminal's modes"
grep -q '^modes 0$' "$scratch/modes-status" 2>/dev/null &&
    fail "a bounded stty found a terminal on its standard input"
read -r word status seconds <"$scratch/stopped" 2>/dev/null || word=none
if [ "$word" != stopped ]; then
    fail "the stopped command was never reported: $(cat "$scratch/typescript")"
else
    [ "$status" -ne 0 ] || fail "a stopped command was reported as a success"
    [ "$seconds" -lt 20 ] || fail "a stopped command was reported after $seconds s"
    grep -q "stopped" "$scratch/typescript" || fail "no message says the command stopped"
fi

# The scripts make test runs.
cd "$source_dir" || exit 1
for script_file in tests/*/*.sh tools/*.sh; do
    case $script_file in
        tools/bounded.sh | tests/fat/fat_common.sh | tests/fat/fat_cuts.sh | tests/fat/fat_machine.sh)
            continue ;;  # sourced
        tools/install-test-deps.sh) continue ;;  # sudo may ask for a password there
    esac
    grep -q '^\[ -t 0 \] && exec </dev/null' "$script_file" ||
        fail "$script_file keeps a terminal on its standard input"
done
# A timed tool: through bounded, or given /dev/null by the line itself.
grep -n '\btimeout [0-9"$]' tests/*/*.sh tools/*.sh | grep -v '^tools/bounded.sh:' |
    grep -v '</dev/null' | grep -v "$(basename "$0")" >"$scratch/timeouts"
[ ! -s "$scratch/timeouts" ] || fail "timed without bounded: $(cat "$scratch/timeouts")"
grep -E '^\s+(ASAN_OPTIONS=.* )?ctest |windows-tests.sh' Makefile | grep -v '</dev/null' |
    grep -v '^\s*#' >"$scratch/make_steps"
grep -E '^\s+ctest ' Makefile >/dev/null || fail "no ctest step found in the Makefile"
[ ! -s "$scratch/make_steps" ] || fail "Makefile steps on the terminal: $(cat "$scratch/make_steps")"

[ $failures -eq 0 ] && echo "terminal_free_test: passed"
exit $failures
