#!/bin/sh
# orbiconf.exe under Wine on a FAT disk image (--image), against the Linux program: the same
# keys give the same files inside the image (read back with mtools), a clean fsck.vfat, no
# journal left; --print reads a file inside the image by a DOS-style path.
# Usage: image_under_wine.sh LINUX_ORBICONF SAMPLES_PROGRAM WINDOWS_ORBICONF_EXE WORK_DIR
set -u
# No tool of this script takes the terminal.
[ -t 0 ] && exec </dev/null
linux=$1
samples=$2
windows=$3
work=$4
failures=0
fail() {
    echo "image_under_wine: FAIL: $*" >&2
    failures=$((failures + 1))
}
for tool in mkfs.vfat fsck.vfat mcopy mmd; do
    command -v "$tool" >/dev/null 2>&1 || { echo "image_under_wine: $tool is missing" >&2; exit 1; }
done
rm -rf "$work"
mkdir -p "$work/samples" "$work/linux" "$work/windows"
(cd "$work/samples" && "$samples" . >/dev/null) || exit 1
mkfs.vfat -C "$work/disk.img" 1440 >/dev/null || exit 1
mmd -i "$work/disk.img" ::/ORBI
mcopy -i "$work/disk.img" "$work/samples"/* ::/ORBI/
cp "$work/disk.img" "$work/linux/disk.img"
cp "$work/disk.img" "$work/windows/disk.img"

# Each run on both: a save in each editor and a creation, in the image's ORBI directory.
for keys in 'pm0oo\r \r\r\roqoxnq' 'l\rr2\rqoxnq' 'snew.dat\ro+QNq'; do
    (cd "$work/linux" && printf "$keys" | "$linux" --image disk.img --printer NUL ORBI \
        >/dev/null 2>&1) || fail "$keys: Linux status $?"
    (cd "$work/windows" && printf "$keys" | wine "$windows" --image disk.img --printer NUL ORBI \
        >/dev/null 2>&1) || fail "$keys: Windows status $?"
done
for file in printer.sys xmenu.mo5 oc3.dat NEW.DAT; do
    mcopy -n -i "$work/linux/disk.img" "::/ORBI/$file" "$work/linux/$file" 2>/dev/null ||
        fail "$file missing from the Linux run's image"
    mcopy -n -i "$work/windows/disk.img" "::/ORBI/$file" "$work/windows/$file" 2>/dev/null ||
        fail "$file missing from the Windows run's image"
    cmp -s "$work/linux/$file" "$work/windows/$file" || fail "$file differs"
done
cmp -s "$work/samples/printer.sys" "$work/windows/printer.sys" && fail "the Windows save changed nothing"
fsck.vfat -n "$work/windows/disk.img" >"$work/fsck.txt" 2>&1 || fail "fsck.vfat: $(cat "$work/fsck.txt")"
[ -e "$work/windows/.disk.img.orbiconf-journal" ] && fail "journal left beside the image"

(cd "$work/linux" && "$linux" --image disk.img --print 'ORBI\XMENU.MO5' >print.txt 2>&1)
(cd "$work/windows" && wine "$windows" --image disk.img --print 'ORBI\XMENU.MO5' >print.txt 2>&1)
cmp -s "$work/linux/print.txt" "$work/windows/print.txt" || fail "--print inside the image differs"

[ "$failures" -eq 0 ] && echo "image_under_wine: the Windows program edits an image as the Linux one"
[ "$failures" -eq 0 ]
