#!/bin/sh
# The real program on a FAT image mounted through FUSE (fusefat), as administrators reach a
# DOS partition or a disk image. After each save the image, unmounted, is read by mtools and
# by DOS (DOSBox): every file under its 8.3 name with the bytes of an ordinary directory run
# through the same keys, every name, case flag, long name and attribute kept, nothing left
# behind, fsck.vfat clean. fusefat gives every entry it creates no DOS name, so a creation
# there is refused with a message naming the way out, and leaves nothing on the image.
# Usage: fat_mount_test.sh ORBICONF ORBICONF_SAMPLES
set -u
# No tool of this script takes the terminal, not even one run under a time limit.
[ -t 0 ] && exec </dev/null
. "$(dirname "$0")/../../tools/bounded.sh"
orbiconf=$1
samples=$2
label=fat
. "$(dirname "$0")/fat_common.sh"

# CTest reports 77 as skipped: only a machine without FUSE at all cannot run this.
if [ ! -e /dev/fuse ]; then
    echo "fat: /dev/fuse is missing, FAT through FUSE cannot be tried here" >&2
    exit 77
fi
need_tools mkfs.vfat fusefat fusermount mountpoint mcopy mdir mattrib fsck.vfat dosbox
make_work

fuse_mount() {  # image mountpoint options
    mkdir -p "$2"
    fusefat -o "$3" "$1" "$2" >/dev/null 2>&1 || return 1
    mounted="$mounted $2"
    mountpoint -q "$2"
}
fuse_unmount() {  # mountpoint
    fusermount -u "$1" || return 1
    mounted=$(echo "$mounted" | sed "s# $1##")
}

image=$work/fat.img
seed_image "$image"
remember_entries "$image"
seed_directory "$work/plain"
expected="OC3.DAT PRINTER.SYS XMENU.MO5 XMENU.TO7"

# Each step: the same keys in the ordinary directory and on the mounted image, then the
# image read unmounted, so that what DOS reads is what fusefat wrote out.
while IFS= read -r step; do
    what=$(step_field "$step" 1)
    keys=$(step_field "$step" 2)
    file=$(step_field "$step" 3)
    kind=$(step_field "$step" 4)
    before=$(cat "$(twin_file "$work/plain" "$file")" 2>/dev/null | cksum)
    status=$(run_keys "$work/plain" "$keys")
    [ "$status" -eq 0 ] || fail "$what in the ordinary directory: status $status"
    [ "$(cksum <"$(twin_file "$work/plain" "$file")")" != "$before" ] ||
        fail "$what in the ordinary directory: $file did not change"
    fuse_mount "$image" "$work/fat" rw+ || { echo "fat: cannot mount the image through FUSE" >&2; exit 1; }
    status=$(run_keys "$work/fat" "$keys")
    fuse_unmount "$work/fat" || fail "$what: fusefat does not unmount"
    if [ "$kind" = save ]; then
        [ "$status" -eq 0 ] || fail "$what through fusefat: status $status"
    else
        [ "$status" -lt 124 ] || fail "$what through fusefat: status $status (hung or killed)"
        grep -a -q -i 'vfat' "$work/screen" ||
            fail "$what through fusefat: no message naming the kernel's vfat driver (would give $file no DOS name)"
    fi
    check_image "$image" "$work/plain" "$what through fusefat" "$expected"
done <<EOF
$steps
EOF

# A FAT image mounted read-only: nothing can be written, and nothing is.
mkdir "$work/reference"
(cd "$work/reference" && "$samples" .) || exit 1
mkfs.vfat -C "$work/ro.img" 4096 >/dev/null || exit 1
fuse_mount "$work/ro.img" "$work/ro" rw+ || { echo "fat: cannot mount a second image" >&2; exit 1; }
cp "$work/reference"/* "$work/ro/" || exit 1
fuse_unmount "$work/ro"
fuse_mount "$work/ro.img" "$work/ro" ro || fail "cannot mount read-only"
said_read_only() {  # directory keys what
    (cd "$1" && printf "$2" | bounded 20 "$orbiconf" --printer /dev/null 2>&1) |
        grep -q "$3 en lecture seule : modification impossible" ||
        fail "$3 on a read-only mount is not said to be read-only"
}
said_read_only "$work/ro" 'pxq' "PRINTER.SYS"
said_read_only "$work/ro" 'l\rxq' "XMENU.MO5"
said_read_only "$work/ro" 's\rxq' "OC3.DAT"
status=$(run_keys "$work/ro" 'lnew.mo5\roxq')
[ "$status" -eq 0 ] || fail "menu creation on a read-only mount: status $status"
for file in printer.sys xmenu.mo5 oc3.dat; do
    cmp -s "$work/ro/$file" "$work/reference/$file" || fail "$file changed on a read-only mount"
done
[ "$(ls -A "$work/ro" | sort)" = "$(ls -A "$work/reference" | sort)" ] ||
    fail "the read-only mount holds other files: $(ls -A "$work/ro" | tr '\n' ' ')"

[ "$failures" -eq 0 ] && echo "fat: DOS and mtools read every save through fusefat as in an ordinary directory"
[ "$failures" -eq 0 ]
