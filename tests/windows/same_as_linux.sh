#!/bin/sh
# The Windows program under Wine against the Linux one: from the same files and the same
# keys through a pipe, the same files after the run (no temporary left behind), the same
# bytes on standard output (no LF made CR LF) and the same exit status; the same --print
# output byte for byte, --version and --help.
# Usage: same_as_linux.sh LINUX_ORBICONF SAMPLES_PROGRAM WINDOWS_ORBICONF_EXE WORK_DIR
set -u
# No tool of this script takes the terminal.
[ -t 0 ] && exec </dev/null
linux=$1
samples=$2
windows=$3
work=$4
failures=0

fail() {
    echo "same_as_linux: FAIL: $*" >&2
    failures=$((failures + 1))
}

# Writes KEYS (printf's escapes) to standard output; with pace set, the parts between the
# | of KEYS that many seconds apart, as a slow terminal or a program sends them, the first
# once the program is up and waiting.
pace=
feed_keys() {
    if [ -z "$pace" ]; then
        printf '%b' "$1"
        return
    fi
    rest=$1
    sleep 1
    while :; do
        chunk=${rest%%|*}
        printf '%b' "$chunk"
        [ "$chunk" = "$rest" ] && break
        rest=${rest#*|}
        sleep "$pace"
    done
}

# Runs KEYS through both programs with ARGS, each in a fresh copy of the sample files (made
# in the folder samples_in of the copy). CHANGES is "writes" when the run must change the
# files (so that the comparison covers a save), "reads" when it must leave them as they
# were. With windows_operand set, the Windows program gets it instead of ARGS (a leading @
# stands for the copy's folder, as Windows names it).
samples_in=.
windows_operand=
compare_run() {
    name=$1
    changes=$2
    keys=$3
    shift 3
    rm -rf "$work/$name"
    mkdir -p "$work/$name/original/$samples_in"
    (cd "$work/$name/original/$samples_in" && "$samples" . >/dev/null) || { fail "$name: samples"; return; }
    cp -r "$work/$name/original" "$work/$name/linux"
    cp -r "$work/$name/original" "$work/$name/windows"
    (cd "$work/$name/linux" && feed_keys "$keys" | "$linux" "$@" >../linux.out 2>../linux.err)
    linux_status=$?
    case $windows_operand in
        "") ;;
        @*) set -- "Z:$(echo "$work/$name/windows" | tr / '\\')${windows_operand#@}" ;;
        *) set -- "$windows_operand" ;;
    esac
    (cd "$work/$name/windows" && feed_keys "$keys" | wine "$windows" "$@" >../windows.out 2>../windows.err)
    windows_status=$?
    if diff -r "$work/$name/original" "$work/$name/linux" >/dev/null; then
        [ "$changes" = reads ] || fail "$name: the keys changed no file: the script is stale"
    else
        [ "$changes" = writes ] || fail "$name: the keys changed a file"
    fi
    [ "$linux_status" -eq "$windows_status" ] ||
        fail "$name: exit status $linux_status on Linux, $windows_status on Windows"
    diff -r "$work/$name/linux" "$work/$name/windows" >"$work/$name/files.diff" ||
        fail "$name: the files differ (see $work/$name/files.diff)"
    cmp -s "$work/$name/linux.out" "$work/$name/windows.out" ||
        fail "$name: standard output differs"
    cmp -s "$work/$name/linux.err" "$work/$name/windows.err" ||
        fail "$name: standard error differs"
    printf 'same_as_linux: %s%s: status %s, %s bytes on screen\n' "$name" "${*:+ $*}" \
        "$linux_status" "$(wc -c <"$work/$name/linux.out")"
}

# A file of the folder salle1, named salle1/NAME to the Linux program and WINDOWS_OPERAND to
# the Windows one, from the folder above; the same keys, and the same files after.
compare_operand() {
    samples_in=salle1
    windows_operand=$4
    compare_run "$1" writes "$2" "$3"
    samples_in=.
    windows_operand=
}

# Paths as Windows writes them: backslashes, an absolute path with its drive (as Explorer
# gives a file dropped on the program), a drive and no folder; the file's folder becomes
# the current one (the creation finds salle1's xmenu.mo5 there).
compare_operand backslash 'p12oqoxn' salle1/PRINTER.SYS 'salle1\PRINTER.SYS'
compare_operand absolute 's\r\033[C\033[6~Qox' salle1/oc3.dat '@\salle1\OC3.DAT'
compare_operand drive 's\r\033[C\033[6~Qox' salle1/oc3.dat 'Z:salle1\oc3.dat'
compare_operand creation_in_folder 'oaessai\rjeux\rjeux.mo5\rqox' salle1/NEUF.MO5 'salle1\NEUF.MO5'

# L, the default name; remove entry 2; next page; add a label through refused answers, one
# with an accent (code page 437 in the file); validate, print, leave.
compare_run labels writes 'l\rr2\r+a\rnouveau jeu \303\251t\303\251\rjeux mo5\rjeux/mo5\ra:jeu.mo5\rjeu.to7\r3:jeu.mo5\rqoxoq' \
    --printer impression.prn
# The same edit, answered N at the validation: nothing is written.
compare_run labels_refused reads 'l\rr2\rqnq'
# P: printers 1 and 2 swapped, saved, printed to a file.
compare_run printers writes 'pp12oqoxoq' --printer impression.prn
# S: two drives changed with the arrow keys' sequences, PgDn to the network page, PgDn to
# the signatures, PgUp back, Q, saved.
compare_run network writes 's\r\033[C\033[C\033[6~\033[6~\033[5~Qoxq'
# The same, each arrow key's sequence cut in two parts sent 30 ms apart (Wine's pipes cannot
# be looked at: the program waits for the rest as the Linux one does).
pace=0.03
compare_run network_paced writes 's\r\033[|C\033|[C|\033[6|~\033[6~|\033[5~|Qoxq'
pace=
# A new file from its reference: the name typed over the default one, O to create it, a
# label added, saved.
compare_run creation writes 'l\b\b\b\b\b\b\b\b\bNOUVEAU.MO5\roaessai \303\251t\303\251\rjeux\rjeux.mo5\rqoxnq'
# The input ends in the middle of an edit: nothing is written, status 1.
compare_run input_ends reads 'l\rr2\r'

# --print, --version, --help, and a file that does not load.
mkdir -p "$work/print"
(cd "$work/print" && "$samples" . >/dev/null)
for file in printer.sys xmenu.mo5 xmenu.to7 oc3.dat absent.dat; do
    (cd "$work/print" && "$linux" --print "$file" >"linux-$file.txt" 2>"linux-$file.err")
    linux_status=$?
    (cd "$work/print" && wine "$windows" --print "$file" >"windows-$file.txt" 2>"windows-$file.err")
    windows_status=$?
    [ "$linux_status" -eq "$windows_status" ] || fail "--print $file: status $linux_status, $windows_status"
    cmp -s "$work/print/linux-$file.txt" "$work/print/windows-$file.txt" || fail "--print $file differs"
    cmp -s "$work/print/linux-$file.err" "$work/print/windows-$file.err" || fail "--print $file: errors differ"
    echo "same_as_linux: --print $file: status $linux_status, $(wc -c <"$work/print/linux-$file.txt") bytes"
done
for option in --version --help; do
    "$linux" "$option" >"$work/linux$option.txt"
    # A printer command goes through cmd /c on Windows, /bin/sh -c on Linux.
    wine "$windows" "$option" | sed 's|cmd /c COMMANDE|/bin/sh -c COMMANDE|' >"$work/windows$option.txt"
    cmp -s "$work/linux$option.txt" "$work/windows$option.txt" || fail "$option differs"
done
wine "$windows" --help | grep -q 'cmd /c COMMANDE' || fail "--help does not name cmd /c"

# Where the two differ by design: PRN, the default, is the default Windows printer, through
# the spooler. Wine has none here: the printout is refused with the system's message.
mkdir -p "$work/spooler"
(cd "$work/spooler" && "$samples" . >/dev/null)
(cd "$work/spooler" && printf 'pp12oqoxo q' | wine "$windows" >../spooler.out 2>&1)
grep -q 'Impression impossible sur PRN' "$work/spooler.out" ||
    fail "no default printer: the failure is not shown"
[ ! -e "$work/spooler/PRN" ] || fail "a file PRN was written"

# A device name typed for a menu file: not there, and its creation refused, no file made.
mkdir -p "$work/device"
(cd "$work/device" && "$samples" . >/dev/null)
(cd "$work/device" && printf 'l\b\b\b\b\b\b\b\b\bCON.MO5\ro' | wine "$windows" >../device.out 2>&1)
grep -q 'Fichier inexistant voulez-vous le cr' "$work/device.out" ||
    fail "CON.MO5: not asked as a missing file"
grep -q 'Impossible de cr' "$work/device.out" || fail "CON.MO5: the creation is not refused"
[ "$(ls -A "$work/device" | tr '\n' ' ')" = "oc3.dat printer.sys xmenu.mo5 xmenu.to7 " ] ||
    fail "CON.MO5: the directory changed: $(ls -A "$work/device")"

[ "$failures" -eq 0 ] && echo "same_as_linux: the Windows program does as the Linux one"
[ "$failures" -eq 0 ]
