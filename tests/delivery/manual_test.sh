#!/bin/sh
# Usage: manual_test.sh MANUAL_PAGE PROGRAM
# The manual page renders without a warning under groff and mandoc, and --help names what
# the page names: every option and the printer pipe example.
set -eu
# No tool of this script takes the terminal.
[ -t 0 ] && exec </dev/null
page=$1
program=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orbiconf-man-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "manual_test: $*" >&2; exit 1; }

groff -man -ww -z "$page" 2>"$scratch/groff" || fail "groff failed"
[ ! -s "$scratch/groff" ] || fail "groff: $(cat "$scratch/groff")"
mandoc -T lint -W warning "$page" >"$scratch/mandoc" 2>&1 || fail "mandoc: $(cat "$scratch/mandoc")"

"$program" --help >"$scratch/help"
MANWIDTH=200 man -l "$page" 2>/dev/null >"$scratch/rendered"
for text in "--printer" "--print" "--help" "--version" "--image" "--partition" "|lp -o raw" \
    "xmenu.mo5" "oc3.dat"; do
    grep -qF -- "$text" "$scratch/help" || fail "--help does not say $text"
    grep -qF -- "$text" "$scratch/rendered" || fail "the manual page does not say $text"
done
echo "manual_test: ok"
