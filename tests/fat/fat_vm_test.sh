#!/bin/sh
# The real program on a FAT image mounted by the kernel's vfat driver, in a virtual machine
# (QEMU, the installed Debian kernel and its modules, a busybox initramfs made here). The
# machine runs each save and creation on the image, and after each one copies the whole
# image to a disk of its own; the host then reads each copy with mtools, DOS (DOSBox) and
# fsck.vfat against an ordinary directory run through the same keys.
# Usage: fat_vm_test.sh ORBICONF_STATIC ORBICONF ORBICONF_SAMPLES
set -u
# No tool of this script takes the terminal.
[ -t 0 ] && exec </dev/null
. "$(dirname "$0")/../../tools/bounded.sh"
static_orbiconf=$1
orbiconf=$2
samples=$3
label=fat.vfat_vm
. "$(dirname "$0")/fat_common.sh"
. "$(dirname "$0")/fat_machine.sh"

need_tools qemu-system-x86_64 busybox cpio gzip mkfs.vfat mcopy mdir mattrib fsck.vfat dosbox
make_work

find_kernel
machine_root "$work/root" "$static_orbiconf" virtio_pci virtio_blk vfat nls_cp437 nls_ascii \
    nls_iso8859-1 nls_utf8
printf '%s\n' "$steps" >"$work/root/steps"

# The machine's init: mount the image, run each step (keys on standard input), copy the
# unmounted image to that step's disk, say each status on the console, power off.
{
    machine_init_start
    cat <<'EOF'
mount -t vfat /dev/vda /mnt || echo "vm: mount failed"
grep ' /mnt ' /proc/mounts | sed 's/^/vm: mounted /'
disks="b c d e f g"
while IFS= read -r step; do
    what=$(printf '%s\n' "$step" | cut -d'|' -f1)
    keys=$(printf '%s\n' "$step" | cut -d'|' -f2)
    (cd /mnt && printf "$keys" | orbiconf --printer /dev/null >/dev/null 2>&1)
    echo "vm: step $what status $?"
    ls -la /mnt | sed 's/^/vm: ls /'
    umount /mnt || echo "vm: umount failed"
    disk=${disks%% *}
    disks=${disks#* }
    cat /dev/vda >/dev/vd$disk && sync || echo "vm: copy to vd$disk failed"
    mount -t vfat /dev/vda /mnt || echo "vm: mount failed"
done </steps
umount /mnt
echo "vm: done"
poweroff -f
EOF
} >"$work/root/init"
pack_initrd "$work/root" "$work/initrd.gz"

# The image and one disk per step for its copy, made afresh for each boot.
make_disks() {
    rm -f "$work/vda.img"
    seed_image "$work/vda.img"
    remember_entries "$work/vda.img"
    drives="-drive file=$work/vda.img,format=raw,if=virtio"
    for disk in b c d e f g; do
        cp "$work/vda.img" "$work/vd$disk.img"
        drives="$drives -drive file=$work/vd$disk.img,format=raw,if=virtio"
    done
}
# KVM where /dev/kvm works; a KVM that does not start the kernel within a few seconds (a
# nested one that spins) gives way to TCG.
boot() {  # accelerator start-deadline-seconds
    rm -f "$work/console.log"
    make_disks
    # shellcheck disable=SC2086
    timeout 120 qemu-system-x86_64 </dev/null -accel "$1" -m 256 -nodefaults -no-reboot -display none \
        -serial "file:$work/console.log" -kernel "$kernel" -initrd "$work/initrd.gz" \
        -append "console=ttyS0 panic=-1 quiet" $drives >"$work/qemu.log" 2>&1 &
    machine=$!
    waited=0
    while kill -0 "$machine" 2>/dev/null && ! grep -q '^vm: started' "$work/console.log" 2>/dev/null; do
        [ "$waited" -lt "$2" ] || { kill "$machine"; wait "$machine"; return 1; }
        sleep 1
        waited=$((waited + 1))
    done
    wait "$machine"
    status=$?
    grep -q '^vm: started' "$work/console.log" 2>/dev/null
}
status=none
started=$(date +%s)
accelerator=tcg
if [ -r /dev/kvm ] && [ -w /dev/kvm ] && boot kvm 6; then
    accelerator=kvm
elif ! boot tcg 60; then
    echo "$label: QEMU cannot start here (status $status): $(tail -n 3 "$work/qemu.log")" >&2
    exit 77
fi
echo "$label: the machine ran for $(($(date +%s) - started)) s (last try $accelerator)" >&2
tr -d '\r' <"$work/console.log" >"$work/console.txt"
grep -q '^vm: done' "$work/console.txt" || fail "the machine did not end its steps (status $status): $(tail -n 5 "$work/console.txt")"
grep '^vm: .*failed' "$work/console.txt" | while read -r line; do echo "FAIL: $line" >&2; done
grep -q '^vm: .*failed' "$work/console.txt" && fail "the machine reported a failure"
grep -q '^vm: mounted /dev/vda /mnt vfat' "$work/console.txt" || fail "the image was not mounted as vfat"

# The same steps in an ordinary directory, a copy of it kept after each, and each copy of
# the image read against it.
seed_directory "$work/plain"
expected="OC3.DAT PRINTER.SYS XMENU.MO5 XMENU.TO7"
disks="b c d e f g"
while IFS= read -r step; do
    what=$(step_field "$step" 1)
    file=$(step_field "$step" 3)
    status=$(run_keys "$work/plain" "$(step_field "$step" 2)")
    [ "$status" -eq 0 ] || fail "$what in the ordinary directory: status $status"
    grep -q "^vm: step $what status 0\$" "$work/console.txt" ||
        fail "$what on vfat: $(grep "^vm: step $what " "$work/console.txt" || echo "did not run")"
    [ "$(step_field "$step" 4)" = create ] && expected="$expected $file"
    disk=${disks%% *}
    disks=${disks#* }
    check_image "$work/vd$disk.img" "$work/plain" "$what on the kernel's vfat" "$expected"
done <<EOF
$steps
EOF

[ "$failures" -eq 0 ] && echo "$label: DOS and mtools read every save and creation on vfat as in an ordinary directory"
[ "$failures" -eq 0 ]
