#!/bin/sh
# The real program on a FAT file system mounted through FUSE (fusefat), as administrators
# reach a DOS partition or a disk image: a save in each editor and a creation from each
# reference must give the same bytes as in an ordinary directory and leave no temporary.
# Usage: fat_mount_test.sh ORBICONF ORBICONF_SAMPLES
set -u
orbiconf=$1
samples=$2

# CTest reports 77 as skipped: only a machine without FUSE at all cannot run this.
if [ ! -e /dev/fuse ]; then
    echo "fat: /dev/fuse is missing, FAT through FUSE cannot be tried here" >&2
    exit 77
fi
for tool in mkfs.vfat fusefat fusermount mountpoint; do
    command -v "$tool" >/dev/null 2>&1 || { echo "fat: $tool is missing (dosfstools, fusefat)" >&2; exit 1; }
done

work=$(mktemp -d)
mounted=""
cleanup() {
    for point in $mounted; do
        fusermount -u "$point" 2>/dev/null || fusermount -uz "$point" 2>/dev/null
    done
    rm -rf "$work"
}
[ -n "${FAT_TEST_KEEP:-}" ] || trap cleanup EXIT
trap 'exit 1' INT TERM HUP

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

mount_fat() {  # image mountpoint options
    mkfs.vfat -C "$1" 4096 >/dev/null || return 1
    mkdir -p "$2"
    fusefat -o "$3" "$1" "$2" >/dev/null 2>&1 || return 1
    mounted="$mounted $2"
    mountpoint -q "$2"
}

mount_fat "$work/fat.img" "$work/fat" rw+ || { echo "fat: cannot mount a FAT image through FUSE" >&2; exit 1; }
mkdir "$work/plain" "$work/reference"
(cd "$work/reference" && "$samples" .) || exit 1
cp "$work/reference"/* "$work/plain/" && cp "$work/reference"/* "$work/fat/" || exit 1

# One run of the program in a directory, keys on standard input; it must end with status 0.
run() {  # directory keys what
    (cd "$1" && printf "$2" | timeout 20 "$orbiconf" --printer /dev/null >/dev/null 2>&1)
    status=$?
    [ "$status" -eq 0 ] || fail "$3 in $(basename "$1"): status $status"
}

# Right arrow as a terminal sends it.
right=$(printf '\033[C')
runs() {  # keys what
    run "$work/plain" "$1" "$2"
    run "$work/fat" "$1" "$2"
}
runs 'pm0oo\r \r\r\roqoxnq' "printer save"
runs 'l\rr2\ra\rnouveau jeu\rjeux mo5\rjeux/mo5\r3:jeu.mo5\rqoxnq' "label save"
runs "s\\r${right}+QOxq" "network save"
runs 'lnew.mo5\ronqnq' "menu creation from xmenu.mo5"
runs 'lnew.to7\ronqnq' "menu creation from xmenu.to7"
runs 'snew.dat\ro+QNq' "network creation from oc3.dat"

for file in printer.sys xmenu.mo5 oc3.dat; do
    cmp -s "$work/plain/$file" "$work/reference/$file" && fail "$file: the save changed nothing"
    cmp -s "$work/plain/$file" "$work/fat/$file" || fail "$file differs on FAT"
done
for file in NEW.MO5 NEW.TO7 NEW.DAT; do
    [ -f "$work/plain/$file" ] || fail "$file was not created"
    # fusefat gives the files it creates no DOS name: a creation there is refused.
    [ -e "$work/fat/$file" ] && fail "$file was created through fusefat"
done
(cd "$work/fat" && printf 'lnew.mo5\ronqnq' | timeout 20 "$orbiconf" --printer /dev/null 2>&1) |
    grep -q "fusefat ne donne pas de nom DOS" || fail "a creation through fusefat is not refused as such"
left=$(ls -A "$work/fat" | grep -c 'orbiconf-')
[ "$left" -eq 0 ] || fail "temporaries left on FAT: $(ls -A "$work/fat" | grep 'orbiconf-')"
[ "$(ls -A "$work/fat" | sort)" = "$(ls -A "$work/plain" | grep -v '^NEW\.' | sort)" ] ||
    fail "the FAT directory holds other files: $(ls -A "$work/fat" | tr '\n' ' ')"

# A FAT image mounted read-only: nothing can be written, and nothing is.
mount_fat "$work/ro.img" "$work/ro" rw+ || { echo "fat: cannot mount a second image" >&2; exit 1; }
cp "$work/reference"/* "$work/ro/" || exit 1
fusermount -u "$work/ro" && mounted=$(echo "$mounted" | sed "s#$work/ro##")
mkdir -p "$work/ro"
fusefat -o ro "$work/ro.img" "$work/ro" >/dev/null 2>&1 && mounted="$mounted $work/ro" || fail "cannot mount read-only"
said_read_only() {  # directory keys what
    (cd "$1" && printf "$2" | timeout 20 "$orbiconf" --printer /dev/null 2>&1) |
        grep -q "$3 en lecture seule : modification impossible" ||
        fail "$3 on a read-only mount is not said to be read-only"
}
said_read_only "$work/ro" 'pxq' "PRINTER.SYS"
said_read_only "$work/ro" 'l\rxq' "XMENU.MO5"
said_read_only "$work/ro" 's\rxq' "OC3.DAT"
run "$work/ro" 'lnew.mo5\roxq' "menu creation on a read-only mount"
for file in printer.sys xmenu.mo5 oc3.dat; do
    cmp -s "$work/ro/$file" "$work/reference/$file" || fail "$file changed on a read-only mount"
done
[ "$(ls -A "$work/ro" | sort)" = "$(ls -A "$work/reference" | sort)" ] ||
    fail "the read-only mount holds other files: $(ls -A "$work/ro" | tr '\n' ' ')"

[ "$failures" -eq 0 ] && echo "fat: every save and creation on FAT through FUSE matches the ordinary directory"
[ "$failures" -eq 0 ]
