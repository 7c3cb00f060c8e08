#!/bin/sh
# orbiconf.exe under Wine as Windows users start it: accented folders given as arguments
# (the full path Explorer gives a file dropped on the program), with a second folder whose
# name is the first one's code page 437 reading; folders named like devices; a folder path
# over 260 characters; a drive that does not exist; --print with wildcards, "--" and a
# closed pipe; hidden and system attributes after a save; --help and an error read back as
# text from a console (a tmux session, of which Wine makes the program's console).
# Usage: users_paths_under_wine.sh LINUX_ORBICONF SAMPLES_PROGRAM WINDOWS_ORBICONF_EXE WORK_DIR
set -u
# No tool of this script takes the terminal.
[ -t 0 ] && exec </dev/null
linux=$1
samples=$2
windows=$3
work=$4
failures=0
socket="orbiconf-paths-$$"

fail() {
    printf 'users_paths_under_wine: FAIL: %s\n' "$*" >&2
    failures=$((failures + 1))
}

# The Windows name of a folder of the work area: Wine's drive Z: is the Linux root.
windows_name() {
    echo "Z:$1" | tr / '\\'
}

# A fresh folder of sample files.
make_samples() {
    rm -rf "$1"
    mkdir -p "$1"
    (cd "$1" && "$samples" . >/dev/null)
}

# What the Linux program makes of the sample files of FOLDER with KEYS and ARGS.
linux_result() {  # folder keys args...
    folder=$1
    keys=$2
    shift 2
    make_samples "$folder"
    (cd "$folder" && printf '%b' "$keys" | "$linux" "$@" >/dev/null 2>&1)
}

rm -rf "$work"
mkdir -p "$work"

# P on PRINTER.SYS of an accented folder with a space, given as Explorer gives a dropped
# file; beside it the folder whose name is the same bytes read in code page 437 (as a
# program reading its ANSI command line as code page 437 would take it) stays as it was.
accented="$work/Élèves de 6e"
boxes="$work/╔lΦves de 6e"
polish="$work/Łódź"
keys='p12oqoxn'
linux_result "$work/reference" "$keys" PRINTER.SYS
for folder in "$accented" "$boxes" "$polish"; do make_samples "$folder"; done
printf '%b' "$keys" | wine "$windows" "$(windows_name "$accented")\\PRINTER.SYS" >/dev/null 2>"$work/accented.err"
status=$?
[ $status -eq 0 ] || fail "accented folder: status $status: $(cat "$work/accented.err")"
cmp -s "$accented/printer.sys" "$work/reference/printer.sys" ||
    fail "accented folder: printer.sys is not what the Linux program saves"
make_samples "$work/untouched"
cmp -s "$boxes/printer.sys" "$work/untouched/printer.sys" || fail "accented folder: the other folder changed"
# A folder with characters code page 437 lacks, as a directory operand.
printf 'pp12oqoxnq' | wine "$windows" "$(windows_name "$polish")" >/dev/null 2>"$work/polish.err"
status=$?
[ $status -eq 0 ] || fail "Łódź: status $status: $(cat "$work/polish.err")"
cmp -s "$polish/printer.sys" "$work/reference/printer.sys" || fail "Łódź: printer.sys not saved"
ls -A "$accented" "$polish" | grep -q orbiconf && fail "a temporary was left behind"

# --printer and --image named by paths of such a folder.
linux_result "$work/printed" 'pp12oqoxoq' --printer impression.prn
make_samples "$work/printing"
(cd "$work/printing" && printf 'pp12oqoxoq' |
    wine "$windows" --printer "$(windows_name "$polish")\\impression.prn" >/dev/null 2>&1)
cmp -s "$polish/impression.prn" "$work/printed/impression.prn" ||
    fail "--printer Łódź\\impression.prn: not the Linux program's printout"
mkfs.vfat -C "$polish/disque.img" 1440 >/dev/null && mmd -i "$polish/disque.img" ::/ORBI &&
    mcopy -i "$polish/disque.img" "$work/untouched/oc3.dat" ::/ORBI/OC3.DAT ||
    fail "--image: no image made"
"$linux" --image "$polish/disque.img" --print ORBI/OC3.DAT >"$work/linux-image.txt" 2>&1
wine "$windows" --image "$(windows_name "$polish")\\disque.img" --print 'ORBI\OC3.DAT' \
    >"$work/windows-image.txt" 2>&1
cmp -s "$work/linux-image.txt" "$work/windows-image.txt" ||
    fail "--image Łódź\\disque.img: $(head -c 200 "$work/windows-image.txt")"

# --print of accented paths, a wildcard the program expands, and "--" ending the options:
# the same text as the Linux program gives for the same files.
cp "$accented/oc3.dat" "$accented/salle2.dat"
(cd "$accented" && "$linux" --print oc3.dat salle2.dat >"$work/linux-print.txt")
(cd "$work" && wine "$windows" --print 'Élèves de 6e\*.DAT' >"$work/windows-print.txt" 2>&1)
sed 's|^==> |==> Élèves de 6e\\|' "$work/linux-print.txt" | cmp -s - "$work/windows-print.txt" ||
    fail "--print Élèves de 6e\\*.DAT: not the Linux program's text"
(cd "$accented" && "$linux" --print -- oc3.dat >"$work/linux-dashes.txt" 2>&1)
linux_status=$?
(cd "$accented" && wine "$windows" --print -- oc3.dat >"$work/windows-dashes.txt" 2>&1)
windows_status=$?
[ "$linux_status$windows_status" = 00 ] || fail "--print -- oc3.dat: status $linux_status, $windows_status"
cmp -s "$work/linux-dashes.txt" "$work/windows-dashes.txt" || fail "--print -- oc3.dat differs"
(cd "$accented" && wine "$windows" --print absent.dat >/dev/null 2>"$work/absent.err")
grep -q '^orbiconf: absent.dat : fichier absent ou défectueux' "$work/absent.err" ||
    fail "--print absent.dat: $(cat "$work/absent.err")"

# A closed pipe: named as such, status 1. The reader closes its end at once; the program
# takes longer than that to start under Wine.
(cd "$accented" && wine "$windows" --print oc3.dat printer.sys 2>"$work/pipe.err" | (exec 0<&-; sleep 2))
status=$(cd "$accented" && { wine "$windows" --print oc3.dat 2>/dev/null; echo $? >"$work/pipe.status"; } | (exec 0<&-; sleep 2); cat "$work/pipe.status")
[ "$status" = 1 ] || fail "closed pipe: status $status"
grep -q "erreur d'écriture sur la sortie standard : tube fermé" "$work/pipe.err" ||
    fail "closed pipe: $(cat "$work/pipe.err")"

# Folders named as Windows' devices, as Linux-made shares and disks have them.
for device in prn aux con.d LPT1 nul.old; do
    make_samples "$work/$device"
    (cd "$work" && printf 'pp12oqoxnq' | wine "$windows" "$device" >"$work/$device.out" 2>&1)
    status=$?
    [ $status -eq 0 ] || fail "folder $device: status $status"
    cmp -s "$work/$device/printer.sys" "$work/reference/printer.sys" ||
        fail "folder $device: printer.sys not saved"
done

# A folder path of over 260 characters.
deep="$work/deep"
i=0
while [ $i -lt 10 ]; do
    deep="$deep/dossier_aux_noms_bien_longs_$i"
    i=$((i + 1))
done
make_samples "$deep"
printf 'pp12oqoxnq' | wine "$windows" "$(windows_name "$deep")" >/dev/null 2>"$work/deep.err"
status=$?
[ $status -eq 0 ] || fail "deep folder ($(windows_name "$deep" | wc -c) characters): status $status: $(cat "$work/deep.err")"
cmp -s "$deep/printer.sys" "$work/reference/printer.sys" || fail "deep folder: printer.sys not saved"

# A name on a drive that Wine does not have: the creation's own refusal, nothing made.
make_samples "$work/drive"
(cd "$work/drive" && printf 'lQ:ESSAI.MO5\ro' | wine "$windows" >"$work/drive.out" 2>&1)
grep -q 'Impossible de créer le fichier' "$work/drive.out" ||
    fail "Q:ESSAI.MO5: not refused as a creation"
[ "$(ls -A "$work/drive" | tr '\n' ' ')" = "oc3.dat printer.sys xmenu.mo5 xmenu.to7 " ] ||
    fail "Q:ESSAI.MO5: the folder changed: $(ls -A "$work/drive")"

# Hidden and system, set by Windows' own attrib, are still there after P saves the file.
make_samples "$work/attributes"
# (Wine's attrib takes one attribute a call.)
for attribute in +h +s +a; do
    (cd "$work/attributes" && wine attrib "$attribute" printer.sys >/dev/null 2>&1)
done
before=$(cd "$work/attributes" && wine attrib printer.sys 2>/dev/null | cut -c1-8)
(cd "$work/attributes" && printf 'pp12oqoxnq' | wine "$windows" >/dev/null 2>&1)
after=$(cd "$work/attributes" && wine attrib printer.sys 2>/dev/null | cut -c1-8)
case $before in
    *S*H* | *H*S*) ;;
    *) fail "attributes: attrib did not set them ($before)" ;;
esac
[ "$before" = "$after" ] || fail "attributes: '$before' before the save, '$after' after"
cmp -s "$work/attributes/printer.sys" "$work/reference/printer.sys" || fail "attributes: not saved"

# On a console: --help and an error message read back as text.
tmux_() {
    tmux -L "$socket" "$@"
}
trap 'tmux_ kill-server >/dev/null 2>&1' EXIT
on_console() {  # name args...
    name=$1
    shift
    rm -f "$work/$name.status"
    # One session each on one server: a server killed and started again at once can fail.
    tmux_ new-session -d -s "$name" -x 100 -y 80 -c "$work" \
        "LANG=C.UTF-8 wine '$windows' $*; echo \$? >'$work/$name.status'; sleep 60"
    i=0
    while [ ! -f "$work/$name.status" ] && [ $i -lt 600 ]; do
        sleep 0.1
        i=$((i + 1))
    done
    tmux_ capture-pane -p -J -S -100 -t "$name" >"$work/$name.screen"
}
on_console help --help
[ "$(cat "$work/help.status" 2>/dev/null)" = 0 ] || fail "--help on a console: status $(cat "$work/help.status" 2>/dev/null)"
for text in 'Usage : orbiconf [--printer DESTINATION] [RÉPERTOIRE | FICHIER]' \
    'imprimante:NOM' "l'imprimante Windows par défaut" '--printer "|COMMANDE"' \
    'envoie chaque impression à cmd /c COMMANDE' '130 après Ctrl+C ou Ctrl+Pause'; do
    grep -qF -- "$text" "$work/help.screen" || fail "--help on a console lacks: $text"
done
for text in '├' '┬' "'|" 'Ctrl+Z' 'SIGTERM' 'orbiconf(1)'; do
    grep -qF -- "$text" "$work/help.screen" && fail "--help on a console shows: $text"
done
on_console error "'C:\\nulle\\OC3.DAT'"
[ "$(cat "$work/error.status" 2>/dev/null)" = 2 ] || fail "error on a console: status $(cat "$work/error.status" 2>/dev/null)"
grep -qF 'orbiconf: répertoire introuvable « C:\nulle »' "$work/error.screen" ||
    fail "error on a console: $(head -3 "$work/error.screen")"

[ "$failures" -eq 0 ] && echo "users_paths_under_wine: accented, device-named and deep folders, drives, --print, attributes and the console as a Windows user meets them"
[ "$failures" -eq 0 ]
