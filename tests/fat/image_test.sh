#!/bin/sh
# The real program on FAT volumes inside disk images (orbiconf --image), checked against the
# real tools: mkfs.vfat makes a 1.44 MiB floppy (FAT12, no partition table), a 32 MiB hard
# disk with one FAT16 partition and a 300 MiB one whose second partition is FAT32; mtools
# puts the sample files in and reads them back; after every save and creation fsck.vfat -n
# must be clean, the files must hold the same bytes as the same keys give in an ordinary
# directory, and their attributes must stay; DOSBox must find and copy every file of the
# FAT12 and FAT16 images (it reads no FAT32). Then the refusals: a busy image, a read-only
# one, a dirty one.
# Usage: image_test.sh ORBICONF ORBICONF_SAMPLES
set -u
# No tool of this script takes the terminal, not even one run under a time limit.
[ -t 0 ] && exec </dev/null
. "$(dirname "$0")/../../tools/bounded.sh"
orbiconf=$1
samples=$2
for tool in mkfs.vfat fsck.vfat mcopy mdir mattrib mmd dosbox dd; do
    command -v "$tool" >/dev/null 2>&1 || { echo "image: $tool is missing (dosfstools, mtools, dosbox)" >&2; exit 1; }
done

work=$(mktemp -d)
[ -n "${IMAGE_TEST_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# An MBR in the first sector of an image: one partition entry per "slot type start count".
write_mbr() {  # image slot type start count [slot type start count]
    image=$1
    shift
    while [ $# -ge 4 ]; do
        entry=$((446 + 16 * ($1 - 1)))
        printf "$(printf '\\000\\376\\377\\377\\%03o\\376\\377\\377' "$2")" |
            dd of="$image" bs=1 seek=$entry conv=notrunc 2>/dev/null
        for value in $3 $4; do
            printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $((value & 255)) $(((value >> 8) & 255)) \
                $(((value >> 16) & 255)) $(((value >> 24) & 255)))"
        done | dd of="$image" bs=1 seek=$((entry + 8)) conv=notrunc 2>/dev/null
        shift 4
    done
    printf '\125\252' | dd of="$image" bs=1 seek=510 conv=notrunc 2>/dev/null
}

mkdir "$work/reference" "$work/plain"
(cd "$work/reference" && "$samples" .) || exit 1
cp "$work/reference"/* "$work/plain/"

# Each image: its file, the byte offset of its FAT volume, the directory of the samples in
# it, and the options that name it.
floppy=$work/floppy.img
mkfs.vfat -C "$floppy" 1440 >/dev/null || exit 1
# 65 cylinders of 16 heads and 63 sectors: the geometry DOSBox is told.
fat16=$work/fat16.img
truncate -s $((65 * 16 * 63 * 512)) "$fat16"
write_mbr "$fat16" 1 6 63 $((65 * 16 * 63 - 63))
mkfs.vfat -F 16 --offset 63 "$fat16" $(((65 * 16 * 63 - 63) / 2)) >/dev/null || exit 1
# A small Linux partition first: the FAT32 one is found by its type.
fat32=$work/fat32.img
truncate -s 300M "$fat32"
write_mbr "$fat32" 1 131 2048 2048 2 12 4096 $((300 * 2048 - 4096))
mkfs.vfat -F 32 --offset 4096 "$fat32" $(((300 * 2048 - 4096) / 2)) >/dev/null || exit 1

images="floppy fat16 fat32"
file_of() { eval echo "\$$1"; }
offset_of() { case $1 in floppy) echo 0 ;; fat16) echo $((63 * 512)) ;; fat32) echo $((4096 * 512)) ;; esac; }
dir_of() { case $1 in fat32) echo ORBI ;; *) echo "" ;; esac; }
mtools_image() { echo "$(file_of "$1")@@$(offset_of "$1")"; }

for name in $images; do
    m=$(mtools_image $name)
    dir=$(dir_of $name)
    [ -n "$dir" ] && mmd -i "$m" "::/$dir"
    mcopy -i "$m" "$work/reference"/* "::/$dir/" || fail "$name: mcopy"
    # Hidden and system on PRINTER.SYS: a save must keep them, as every other attribute.
    mattrib -i "$m" +h +s "::/$dir/printer.sys" || fail "$name: mattrib"
    mattrib -i "$m" "::/$dir/*" | sort >"$work/$name.attributes"
done

# The FAT volume of an image, for fsck.vfat, which takes no offset.
volume_of() {  # name file
    offset=$(offset_of "$1")
    if [ "$offset" -eq 0 ]; then
        cp "$(file_of "$1")" "$2"
    else
        dd if="$(file_of "$1")" of="$2" bs=512 skip=$((offset / 512)) conv=sparse 2>/dev/null
    fi
}
check_volume() {  # name what
    volume_of "$1" "$work/volume.img"
    fsck.vfat -n "$work/volume.img" >"$work/fsck.txt" 2>&1 || {
        fail "$1: fsck.vfat after $2: $(tr '\n' ' ' <"$work/fsck.txt")"
    }
    rm -f "$work/volume.img"
}

run() {  # keys what
    (cd "$work/plain" && printf "$1" | bounded 20 "$orbiconf" --printer /dev/null >/dev/null 2>&1) ||
        fail "$2 in a directory: status $?"
    for name in $images; do
        printf "$1" | bounded 20 "$orbiconf" --image "$(file_of $name)" --printer /dev/null \
            $(dir_of $name) >/dev/null 2>"$work/stderr" || fail "$name: $2: status $? $(cat "$work/stderr")"
        check_volume $name "$2"
        journal_of "$work" "$name.img" >/dev/null && fail "$name: journal left after $2"
    done
}

right=$(printf '\033[C')
run 'pm0oo\r \r\r\roqoxnq' "printer save"
run 'l\rr2\ra\rnouveau jeu\rjeux mo5\rjeux/mo5\r3:jeu.mo5\rqoxnq' "label save"
run "s\\r${right}+QOxq" "network save"
run 'lnew.mo5\ronqnq' "menu creation from xmenu.mo5"
run 'lnew.to7\ronqnq' "menu creation from xmenu.to7"
run 'snew.dat\ro+QNq' "network creation from oc3.dat"

for file in printer.sys xmenu.mo5 oc3.dat; do
    cmp -s "$work/plain/$file" "$work/reference/$file" && fail "$file: the save changed nothing"
done
all="printer.sys xmenu.mo5 xmenu.to7 oc3.dat NEW.MO5 NEW.TO7 NEW.DAT"
for name in $images; do
    m=$(mtools_image $name)
    dir=$(dir_of $name)
    mkdir "$work/out-$name"
    for file in $all; do
        mcopy -n -i "$m" "::/$dir/$file" "$work/out-$name/$file" 2>/dev/null || fail "$name: $file missing"
        cmp -s "$work/plain/$file" "$work/out-$name/$file" || fail "$name: $file differs"
    done
    mattrib -i "$m" "::/$dir/*" | sort >"$work/$name.after"
    grep -v -e NEW "$work/$name.after" | cmp -s - "$work/$name.attributes" ||
        fail "$name: attributes changed: $(tr '\n' ' ' <"$work/$name.after")"
    mdir -a -i "$m" "::/$dir" >"$work/$name.mdir" 2>&1
    for short in "NEW      MO5" "NEW      TO7" "NEW      DAT"; do
        grep -q "^$short" "$work/$name.mdir" || fail "$name: mdir does not list $short as 8.3"
    done
done

# DOSBox, headless, with a configuration of its own: every file found by its 8.3 name and
# copied out with the expected bytes.
dosbox_copies() {  # name mount-line
    out=$work/dos-$1
    mkdir "$out"
    {
        printf '[sdl]\noutput=surface\n[cpu]\ncycles=max\n[mixer]\nnosound=true\n'
        printf '[speaker]\npcspeaker=false\n[autoexec]\n'
        printf 'mount c %s\n%s\n' "$out" "$2"
        printf 'dir d:\\ > c:\\DIR.TXT\n'
        for file in $all; do printf 'copy d:\\%s c:\\\n' "$file"; done
        printf 'exit\n'
    } >"$work/dosbox-$1.conf"
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy bounded 60 dosbox -conf "$work/dosbox-$1.conf" \
        -noconsole -exit >/dev/null 2>&1
    for file in $all; do
        upper=$(echo "$file" | tr a-z A-Z)
        cmp -s "$work/plain/$file" "$out/$upper" || fail "$1: DOSBox does not copy $upper as saved"
    done
}
dosbox_copies floppy "imgmount d $floppy -t floppy"
dosbox_copies fat16 "imgmount d $fat16 -t hdd -size 512,63,16,65"
for name in floppy fat16; do
    for short in "NEW      MO5" "NEW      TO7" "NEW      DAT"; do
        grep -q "^$short" "$work/dos-$name/DIR.TXT" || fail "$name: DOSBox's DIR does not list $short"
    done
done

# Every floppy size: the network file saved in place, fsck clean.
for size in 160 180 320 360 720 1200 1440 2880; do
    image=$work/floppy-$size.img
    mkfs.vfat -C "$image" $size >/dev/null || { fail "mkfs.vfat of $size KiB"; continue; }
    mcopy -i "$image" "$work/reference/oc3.dat" ::/
    printf "s\\r${right}+QOxq" | bounded 20 "$orbiconf" --image "$image" --printer /dev/null \
        >/dev/null 2>&1 || fail "floppy of $size KiB: status $?"
    mcopy -n -i "$image" ::/oc3.dat "$work/floppy-$size.dat"
    cmp -s "$work/floppy-$size.dat" "$work/plain/oc3.dat" || fail "floppy of $size KiB: OC3.DAT differs"
    fsck.vfat -n "$image" >"$work/fsck.txt" 2>&1 || fail "floppy of $size KiB: $(cat "$work/fsck.txt")"
done

# A short PRINTER.SYS that the save makes 1024 bytes long: it gets the first free cluster,
# after the files written after it, as DOS gives them.
mkdir "$work/short"
head -c 400 "$work/reference/printer.sys" >"$work/short/printer.sys"
short_image=$work/short.img
mkfs.vfat -C "$short_image" 1440 >/dev/null
mcopy -i "$short_image" "$work/short/printer.sys" "$work/reference/oc3.dat" ::/
(cd "$work/short" && printf 'pm0oo\r \r\r\roqoxnq' | bounded 20 "$orbiconf" --printer /dev/null \
    >/dev/null 2>&1) || fail "short PRINTER.SYS in a directory"
printf 'pm0oo\r \r\r\roqoxnq' | bounded 20 "$orbiconf" --image "$short_image" --printer /dev/null \
    >/dev/null 2>&1 || fail "short PRINTER.SYS in an image"
mcopy -n -i "$short_image" ::/printer.sys "$work/short.sys"
[ "$(wc -c <"$work/short/printer.sys")" -eq 1024 ] || fail "short PRINTER.SYS did not grow"
cmp -s "$work/short/printer.sys" "$work/short.sys" || fail "short PRINTER.SYS grown differs"
fsck.vfat -n "$short_image" >"$work/fsck.txt" 2>&1 || fail "short PRINTER.SYS: $(cat "$work/fsck.txt")"

# A file with the read-only attribute: said read-only, consulted, never written.
cp "$floppy" "$work/attribute.img"
mattrib -i "$work/attribute.img" +r ::/oc3.dat
cp "$work/attribute.img" "$work/attribute.before"
printf 's\rxq' | bounded 20 "$orbiconf" --image "$work/attribute.img" --printer /dev/null 2>&1 |
    grep -q "OC3.DAT en lecture seule : modification impossible" ||
    fail "read-only attribute: OC3.DAT not said read-only"
cmp -s "$work/attribute.img" "$work/attribute.before" || fail "read-only attribute: the image changed"

# A FILE operand inside the image, written DOS-style: its editor at once, in its directory.
(cd "$work/plain" && printf "${right}+QOx" | bounded 20 "$orbiconf" --printer /dev/null OC3.DAT \
    >/dev/null 2>&1) || fail "FILE operand in a directory"
printf "${right}+QOx" | bounded 20 "$orbiconf" --image "$fat32" --printer /dev/null 'orbi\OC3.DAT' \
    >/dev/null 2>&1 || fail "fat32: FILE operand inside the image"
mcopy -n -i "$(mtools_image fat32)" ::/ORBI/oc3.dat "$work/file-operand.dat"
cmp -s "$work/plain/oc3.dat" "$work/file-operand.dat" || fail "fat32: FILE operand's save differs"
check_volume fat32 "a FILE operand's save"

# Refusals, nothing written. A second editor on an image held by a first one is busy; a
# --print reads beside it.
cp "$floppy" "$work/busy.img"
sleep 3 | "$orbiconf" --image "$work/busy.img" >/dev/null 2>&1 &
holder=$!
sleep 1
"$orbiconf" --image "$work/busy.img" printer.sys </dev/null >/dev/null 2>"$work/stderr"
status=$?
[ "$status" -eq 1 ] || fail "busy image: status $status"
grep -q "Fichier en cours de modification sur un autre terminal" "$work/stderr" ||
    fail "busy image: $(cat "$work/stderr")"
"$orbiconf" --image "$work/busy.img" --print printer.sys >/dev/null 2>"$work/stderr" ||
    fail "busy image: --print beside the editor: $(cat "$work/stderr")"
wait $holder

# A read-only image file: printed and consulted, never written.
cp "$floppy" "$work/ro.img"
chmod 444 "$work/ro.img"
"$orbiconf" --image "$work/ro.img" --print PRINTER.SYS >"$work/ro.txt" 2>&1 || fail "read-only image: --print"
printf 'pxq' | "$orbiconf" --image "$work/ro.img" --printer /dev/null 2>&1 |
    grep -q "PRINTER.SYS en lecture seule : modification impossible" ||
    fail "read-only image: PRINTER.SYS not said read-only"
cmp -s "$work/ro.img" "$floppy" || fail "read-only image changed"

# A volume marked dirty (the boot sector's state bit) is refused whole.
cp "$fat16" "$work/dirty.img"
printf '\001' | dd of="$work/dirty.img" bs=1 seek=$((63 * 512 + 37)) conv=notrunc 2>/dev/null
cp "$work/dirty.img" "$work/dirty.before"
printf 'q' | "$orbiconf" --image "$work/dirty.img" >/dev/null 2>"$work/stderr"
status=$?
[ "$status" -eq 1 ] || fail "dirty image: status $status"
grep -q "non d.*mont.* proprement" "$work/stderr" || fail "dirty image: $(cat "$work/stderr")"
cmp -s "$work/dirty.img" "$work/dirty.before" || fail "dirty image changed"

# Not an image at all.
head -c 4096 /dev/zero >"$work/zero.img"
"$orbiconf" --image "$work/zero.img" --print printer.sys >/dev/null 2>"$work/stderr"
grep -q "image d.*fectueuse" "$work/stderr" || fail "zero image: $(cat "$work/stderr")"

[ "$failures" -eq 0 ] && echo "image: every save and creation in FAT12, FAT16 and FAT32 images matches the ordinary directory; fsck, mtools and DOSBox agree"
[ "$failures" -eq 0 ]
