#!/bin/sh
# The real program on the disks of emulators (orbiconf --image), with QEMU's own tools as
# the judges: qemu-img converts one raw FAT floppy and one MBR hard disk into each format
# (fixed and dynamic VHD, qcow2, vmdk, vdi, vhdx); every save and creation then gives, once
# qemu-img converts the disk back to raw, the bytes the same keys give on the raw disk, and
# qemu-img check finds the image clean. Then: a dynamic VHD whose new file lands in a block
# never allocated, a VHD with a bad footer checksum, a qcow2 over a backing file, the QEMU
# daemon killed during a save, the program ended by Q, Ctrl+C, SIGTERM and SIGKILL, and QEMU
# missing. Nothing may stay mounted or running.
# Usage: disk_formats_test.sh ORBICONF ORBICONF_SAMPLES
set -u
# No tool of this script takes the terminal, not even one run under a time limit.
[ -t 0 ] && exec </dev/null
. "$(dirname "$0")/../../tools/bounded.sh"
orbiconf=$1
samples=$2
label=fat.disk_formats
. "$(dirname "$0")/fat_common.sh"

need_tools qemu-img qemu-storage-daemon mkfs.vfat fsck.vfat mcopy mdel sfdisk strace faketime
if [ ! -c /dev/fuse ]; then
    echo "$label: no /dev/fuse here: QEMU's FUSE export cannot be tried" >&2
    exit 77
fi
make_work
# LeakSanitizer stops the world with ptrace, which a traced program cannot; faketime comes
# before the sanitizers' runtime.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0:verify_asan_link_order=0"
# The program's clock stopped (QEMU's runs on), so that the dates a save writes are the
# same on every disk whenever its run comes.
export FAKETIME_ONLY_CMDS=orbiconf
moment="2026-12-25 10:30:00"
mkdir "$work/samples" && (cd "$work/samples" && "$samples" .) || exit 1

# The runs' private directories in the work directory, apart from any other test's.
unset XDG_RUNTIME_DIR
export TMPDIR="$work"
# What a run of ours may leave: a FUSE mount, a daemon or a keeper of its private directory.
leftovers() {
    grep -h "$work/orbiconf-qemu-" /proc/mounts 2>/dev/null
    grep -a -l "$work/orbiconf-qemu-" /proc/[0-9]*/cmdline 2>/dev/null
    ls -d "$work"/orbiconf-qemu-* 2>/dev/null
}
# The daemon that exports this image, as its command line names it.
daemon_of() {  # image
    grep -a -l "$1" /proc/[0-9]*/cmdline 2>/dev/null | while read -r line; do
        grep -a -q "qemu-storage-daemon" "$line" 2>/dev/null && basename "$(dirname "$line")"
    done | head -n 1
}
expect_nothing_left() {  # what
    # The keeper may still be stopping the daemon of a run that a signal ended.
    for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
        [ -z "$(leftovers)" ] && return
        sleep 0.25
    done
    fail "$1: left behind: $(leftovers | tr '\n' ' ')"
}

# The two raw disks: a floppy, and a 32 MiB disk with one FAT16 partition at sector 63.
floppy=$work/floppy.raw
mkfs.vfat -C "$floppy" 1440 >/dev/null || exit 1
mcopy -i "$floppy" "$work/samples"/* ::/ || exit 1
harddisk=$work/harddisk.raw
truncate -s 32M "$harddisk"
printf 'start=63, type=6\n' | sfdisk -q "$harddisk" || exit 1
mkfs.vfat -F 16 --offset 63 "$harddisk" $(((65536 - 63) / 2)) >/dev/null || exit 1
mcopy -i "$harddisk@@$((63 * 512))" "$work/samples"/* ::/ || exit 1

# Each format: a name, qemu-img's name for it and its creation options.
formats="vhd-fixed:vpc:subformat=fixed vhd-dynamic:vpc:subformat=dynamic qcow2:qcow2: vmdk:vmdk: vdi:vdi: vhdx:vhdx:"
# qemu-img check: clean is status 0; a format without a check says so (63).
check_clean() {  # driver image what
    qemu-img check -f "$1" "$2" >"$work/check.txt" 2>&1
    status=$?
    [ "$status" -eq 0 ] || [ "$status" -eq 63 ] || fail "$3: qemu-img check: $(tr '\n' ' ' <"$work/check.txt")"
}
run_image() {  # image keys what
    printf "$2" | bounded 30 faketime "$moment" "$orbiconf" --image "$1" --printer /dev/null >/dev/null 2>"$work/stderr" ||
        fail "$3: status $? $(cat "$work/stderr")"
}

tried=""
for disk in floppy harddisk; do
    raw=$(eval echo "\$$disk")
    for format in $formats; do
        name=${format%%:*}
        rest=${format#*:}
        driver=${rest%%:*}
        options=${rest#*:}
        image=$work/$disk.$name
        qemu-img convert -f raw -O "$driver" ${options:+-o "$options"} "$raw" "$image" || {
            fail "$disk $name: qemu-img convert"
            continue
        }
        # The raw disk as QEMU reads it (a VHD's geometry may round its size up).
        twin=$work/$disk.$name.twin
        qemu-img convert -f "$driver" -O raw "$image" "$twin" || fail "$disk $name: back to raw"
        cp "$twin" "$twin.start"
        printf '%s\n' "$steps" | while IFS='|' read -r what keys file kind; do
            run_image "$image" "$keys" "$disk $name: $what"
            run_image "$twin" "$keys" "$disk $name (raw twin): $what"
            qemu-img convert -f "$driver" -O raw "$image" "$work/now.raw"
            cmp -s "$work/now.raw" "$twin" || fail "$disk $name: after $what, the disk differs from the raw disk's"
            check_clean "$driver" "$image" "$disk $name: $what"
            journal_of "$work" "$disk.$name" >/dev/null && fail "$disk $name: journal left after $what"
            expect_nothing_left "$disk $name: $what"
        done
        cmp -s "$twin" "$twin.start" && fail "$disk $name: the saves changed nothing"
        tried="$tried $disk/$name"
    done
done
# The floppy's FAT, as the raw disk gives it, is sound.
fsck.vfat -n "$work/floppy.qcow2.twin" >"$work/fsck.txt" 2>&1 || fail "floppy: fsck.vfat: $(cat "$work/fsck.txt")"

# A dynamic VHD whose new file lands in a block never allocated: a 2 MiB file of zeros fills
# the rest of the first block, another the second (all zeros: qemu-img leaves it
# unallocated), the samples come after; the second one removed, the creation takes its
# clusters. The new block appears at the end, the footer after it, the disk as on raw.
sparse=$work/sparse.raw
truncate -s 32M "$sparse"
printf 'start=63, type=6\n' | sfdisk -q "$sparse" || exit 1
mkfs.vfat -F 16 --offset 63 "$sparse" $(((65536 - 63) / 2)) >/dev/null || exit 1
head -c $((2 * 1024 * 1024)) /dev/zero >"$work/ZEROS1.BIN"
head -c $((2 * 1024 * 1024)) /dev/zero >"$work/ZEROS2.BIN"
mcopy -i "$sparse@@$((63 * 512))" "$work/ZEROS1.BIN" "$work/ZEROS2.BIN" "$work/samples"/* ::/ || exit 1
mdel -i "$sparse@@$((63 * 512))" ::/ZEROS2.BIN || exit 1
qemu-img convert -f raw -O vpc "$sparse" "$work/sparse.vhd" || exit 1
qemu-img convert -f vpc -O raw "$work/sparse.vhd" "$work/sparse.twin"
before=$(wc -c <"$work/sparse.vhd")
creation=$(printf '%s\n' "$steps" | grep "^network creation" | cut -d'|' -f2)
run_image "$work/sparse.vhd" "$creation" "sparse VHD: creation"
run_image "$work/sparse.twin" "$creation" "sparse VHD (raw twin): creation"
after=$(wc -c <"$work/sparse.vhd")
[ "$after" -eq $((before + 512 + 2 * 1024 * 1024)) ] || fail "sparse VHD: $before bytes became $after, not one block and its bitmap more"
qemu-img convert -f vpc -O raw "$work/sparse.vhd" "$work/sparse.now" || fail "sparse VHD: no longer converts"
cmp -s "$work/sparse.now" "$work/sparse.twin" || fail "sparse VHD: the disk differs from the raw disk's"
tail -c 512 "$work/sparse.vhd" | cmp -s - "$work/sparse.footer" 2>/dev/null
head -c 512 "$work/sparse.vhd" >"$work/sparse.copy"
tail -c 512 "$work/sparse.vhd" | cmp -s - "$work/sparse.copy" || fail "sparse VHD: the file does not end with its footer"
printf 's\r' | bounded 30 "$orbiconf" --image "$work/sparse.vhd" --print NEW.DAT >"$work/sparse.print" 2>&1 ||
    fail "sparse VHD: NEW.DAT does not read back: $(cat "$work/sparse.print")"

# A VHD whose footer's checksum is wrong is refused, the file byte for byte as it was.
cp "$work/floppy.vhd-dynamic" "$work/bad.vhd"
size=$(wc -c <"$work/bad.vhd")
printf '\125' | dd of="$work/bad.vhd" bs=1 seek=$((size - 512 + 67)) conv=notrunc 2>/dev/null
cp "$work/bad.vhd" "$work/bad.before"
printf 'q' | bounded 30 "$orbiconf" --image "$work/bad.vhd" >/dev/null 2>"$work/stderr"
status=$?
[ "$status" -eq 1 ] || fail "bad footer checksum: status $status"
grep -q "image VHD défectueuse : somme de contrôle du pied d'image fausse" "$work/stderr" ||
    fail "bad footer checksum: $(cat "$work/stderr")"
cmp -s "$work/bad.vhd" "$work/bad.before" || fail "bad footer checksum: the file changed"

# A qcow2 over a backing file: written in its top layer only.
qemu-img convert -f raw -O qcow2 "$floppy" "$work/base.qcow2" || exit 1
qemu-img create -q -f qcow2 -b "$work/base.qcow2" -F qcow2 "$work/top.qcow2" || exit 1
cp "$work/base.qcow2" "$work/base.before"
cp "$floppy" "$work/backed.twin"
printf '%s\n' "$steps" | while IFS='|' read -r what keys file kind; do
    run_image "$work/top.qcow2" "$keys" "backed qcow2: $what"
    run_image "$work/backed.twin" "$keys" "backed qcow2 (raw twin): $what"
done
cmp -s "$work/base.qcow2" "$work/base.before" || fail "backed qcow2: the backing file changed"
qemu-img convert -O raw "$work/top.qcow2" "$work/top.raw"
cmp -s "$work/top.raw" "$work/backed.twin" || fail "backed qcow2: the disk differs from the raw disk's"
check_clean qcow2 "$work/top.qcow2" "backed qcow2"
expect_nothing_left "backed qcow2"

# The daemon killed during a save: the save fails, and at the next start the disk is the
# old one or the new one, nothing mounted or running. Each fsync of the program is slowed
# down so that the kill lands at a different step of the save each time.
save=$(printf '%s\n' "$steps" | grep "^network save" | cut -d'|' -f2)
qemu-img convert -f raw -O qcow2 "$floppy" "$work/kill.start"
cp "$floppy" "$work/kill.new"
(printf "$save" | bounded 30 faketime "$moment" "$orbiconf" --image "$work/kill.new" --printer /dev/null >/dev/null 2>&1)
outcomes=""
for wait in 0 0.15 0.3 0.6 1; do
    cp "$work/kill.start" "$work/kill.qcow2"
    (sleep 0.5; printf "$save") | bounded 60 faketime "$moment" strace -f -o /dev/null -e trace=fsync \
        -e inject=fsync:delay_exit=150000 "$orbiconf" --image "$work/kill.qcow2" --printer /dev/null \
        >/dev/null 2>&1 &
    runner=$!
    for i in $(seq 1 200); do
        journal_of "$work" kill.qcow2 >/dev/null && break
        sleep 0.02
    done
    sleep "$wait"
    daemon=$(daemon_of "$work/kill.qcow2")
    [ -n "$daemon" ] && kill -KILL "$daemon"
    wait $runner
    expect_nothing_left "daemon killed $wait s into the save"
    # The next start puts right what the cut save left.
    printf 's\r' | bounded 30 faketime "$moment" "$orbiconf" --image "$work/kill.qcow2" --printer /dev/null >/dev/null 2>&1
    qemu-img convert -O raw "$work/kill.qcow2" "$work/kill.raw"
    if cmp -s "$work/kill.raw" "$floppy"; then
        outcomes="$outcomes old"
    elif cmp -s "$work/kill.raw" "$work/kill.new"; then
        outcomes="$outcomes new"
    else
        fail "daemon killed $wait s into the save: the disk is neither the old one nor the new one"
    fi
    journal_of "$work" kill.qcow2 >/dev/null && fail "daemon killed $wait s into the save: journal left"
    expect_nothing_left "the start after the daemon was killed $wait s into the save"
done

# Every way out of a run on a QEMU disk leaves nothing: Ctrl+C (in the keys), SIGTERM and
# SIGKILL sent to the program while it waits for a key. The disk's name holds what QEMU's
# option syntax would split on: it must reach QEMU as a name.
ends="$work/ends,file.driver=nbd,x=y.qcow2"
qemu-img convert -f raw -O qcow2 "$floppy" "$ends"
printf 's\r\003' | bounded 30 "$orbiconf" --image "$ends" --printer /dev/null >/dev/null 2>&1
expect_nothing_left "Ctrl+C"
mkfifo "$work/keys"
for signal in TERM KILL; do
    sleep 30 >"$work/keys" &
    keys=$!
    "$orbiconf" --image "$ends" --printer /dev/null <"$work/keys" >/dev/null 2>&1 &
    runner=$!
    sleep 1.5
    [ -n "$(daemon_of "$ends")" ] || fail "SIG$signal: no daemon while the program runs"
    kill -$signal $runner
    wait $runner 2>/dev/null
    expect_nothing_left "SIG$signal"
    kill $keys
    wait $keys 2>/dev/null
done
check_clean qcow2 "$ends" "after the signals"

# A second run on a disk a first one edits is busy; a disk another QEMU holds is refused.
(sleep 3) | "$orbiconf" --image "$ends" --printer /dev/null >/dev/null 2>&1 &
holder=$!
sleep 1.5
"$orbiconf" --image "$ends" --print PRINTER.SYS >/dev/null 2>"$work/stderr"
grep -q "Fichier en cours de modification sur un autre terminal" "$work/stderr" ||
    fail "busy qcow2: $(cat "$work/stderr")"
wait $holder
qemu-storage-daemon --blockdev "{\"driver\":\"qcow2\",\"node-name\":\"d\",\"file\":{\"driver\":\"file\",\"filename\":\"$ends\"}}" \
    >/dev/null 2>&1 &
emulator=$!
sleep 1
"$orbiconf" --image "$ends" --print PRINTER.SYS >/dev/null 2>"$work/stderr"
grep -q "image ouverte par un autre programme" "$work/stderr" || fail "qcow2 held by QEMU: $(cat "$work/stderr")"
kill $emulator
wait $emulator 2>/dev/null
expect_nothing_left "the refusals"

# Without QEMU the message names the package.
PATH=/nonexistent "$orbiconf" --image "$ends" --print PRINTER.SYS >/dev/null 2>"$work/stderr"
status=$?
[ "$status" -eq 1 ] || fail "QEMU missing: status $status"
grep -q "apt install qemu-utils" "$work/stderr" || fail "QEMU missing: $(cat "$work/stderr")"

[ "$failures" -eq 0 ] && echo "$label: saves and creations on$tried match the raw disks; QEMU's checks clean; the daemon killed in a save gave:$outcomes; nothing left"
[ "$failures" -eq 0 ]
