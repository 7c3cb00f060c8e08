#!/bin/sh
# The real program on a disk image that other programs share, with the real ones: a paused
# QEMU holding the image as its floppy, DOSBox with it mounted, a loop device over it. An
# image another program holds open for writing is consulted only, with the message saying
# so, and left byte for byte as it was; an image the program edits keeps QEMU from starting
# on it; a loop device and its backing file exclude each other, and a mounted device is
# refused. After each save, mtools, DOS (DOSBox) and fsck.vfat -n read the image as the same
# keys leave an ordinary directory. The editor's keys go through a FIFO, so that the other
# program acts while it waits for a key.
# Usage: image_sharing_test.sh ORBICONF ORBICONF_SAMPLES [CASE...] (every case by default)
set -u
[ -t 0 ] && exec </dev/null
# mtools asks its questions on /dev/tty (an image another program locks): in a session of
# its own, no tool of this script has a terminal to ask on or to wait for.
if [ -z "${IMAGE_SHARING_DETACHED:-}" ] && command -v setsid >/dev/null 2>&1; then
    IMAGE_SHARING_DETACHED=1 exec setsid -w sh "$0" "$@"
fi
. "$(dirname "$0")/../../tools/bounded.sh"
orbiconf=$1
samples=$2
shift 2
label=fat.image_sharing
. "$(dirname "$0")/fat_common.sh"

need_tools mkfs.vfat fsck.vfat mcopy mdir mattrib dosbox qemu-system-x86_64 mkfifo timeout losetup strace
make_work
# Loop devices and mounts made by the cases, undone at exit before the work directory goes.
loops=""
mounts=""
undo_devices() {
    for point in $mounts; do umount "$point" 2>/dev/null; done
    for device in $loops; do losetup -d "$device" 2>/dev/null; done
}
# QEMU and DOSBox, when a case ends early.
holders=""
end_holders() {
    for holder in $holders; do kill "$holder" 2>/dev/null; done
}
if [ -n "${FAT_TEST_KEEP:-}" ]; then
    trap 'end_holders; undo_devices' EXIT
else
    trap 'end_holders; undo_devices; remove_work' EXIT
fi

# LeakSanitizer stops the world with ptrace, which a traced program cannot.
traced_asan="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0"
held="image ouverte par un autre programme (émulateur ?), fermez-le d'abord"
busy="Fichier en cours de modification sur un autre terminal"
save_keys=$(step_field "$(echo "$steps" | grep '^network save')" 2)

# A fresh floppy image seeded as the server holds it, with its twin directory run through
# the same keys for check_image.
fresh() {  # name
    image=$work/$1.img
    rm -rf "$image" "$work/twin-$1"
    seed_image "$image"
    seed_directory "$work/twin-$1"
    remember_entries "$image"
    cp "$image" "$work/$1.before"
}

# The image unchanged since fresh.
unchanged() {  # name what
    cmp -s "$work/$1.img" "$work/$1.before" || fail "$2: the image changed"
}

# A save of OC3.DAT on the image through the keys, then the judges, against the twin.
save_and_judge() {  # name what [image-operand]
    operand=${3:-$work/$1.img}
    (cd "$work/twin-$1" && printf "$save_keys" | TERM=vt100 bounded 20 "$orbiconf" --printer /dev/null \
        >/dev/null 2>&1) || fail "$2: the save in a directory ended with status $?"
    printf "$save_keys" | TERM=vt100 bounded 20 "$orbiconf" --image "$operand" --printer /dev/null \
        >"$work/screen" 2>"$work/stderr" || fail "$2: the save ended with status $? $(cat "$work/stderr")"
    grep -q "mis à jour" "$work/screen" || fail "$2: no \"mis à jour\" after the save"
    check_image "$work/$1.img" "$work/twin-$1" "$2" "$(echo "$seed_names" | tr 'a-z' 'A-Z')"
}

# A run that must see the image held elsewhere: it says so, consults only, writes nothing.
consulted_only() {  # name what
    printf "$save_keys" | TERM=vt100 bounded 20 "$orbiconf" --image "$work/$1.img" --printer /dev/null \
        >"$work/screen" 2>"$work/stderr"
    status=$?
    grep -qF "$held" "$work/stderr" || fail "$2: not said held by another program: $(cat "$work/stderr")"
    grep -q "OC3.DAT en lecture seule : modification impossible" "$work/screen" ||
        fail "$2: OC3.DAT not offered for consultation (status $status)"
    unchanged "$1" "$2"
}

# Waits until the condition holds, ten seconds at most.
wait_until() {  # what command...
    what=$1
    shift
    tries=0
    until "$@"; do
        tries=$((tries + 1))
        [ $tries -lt 100 ] || { fail "$what: not seen within 10 s"; return 1; }
        sleep 0.1
    done
}
# Some process holds QEMU's lock that shuts other writers out, on the image's inode.
emulator_locks() {  # image
    grep -q "OFDLCK .*:$(stat -c %i "$1") 201 " /proc/locks
}
# Some process other than the program has the image open.
open_elsewhere() {  # image
    find /proc/[0-9]*/fd -lname "$1" 2>/dev/null | grep -q .
}
# Some process holds an exclusive flock on the file: the program's lock (read from the
# kernel's table: a probe of the lock itself could make the program find it busy).
claimed() {  # file
    grep -q "FLOCK .* WRITE .*:$(stat -c %i "$1") 0 EOF" /proc/locks
}

# An editor started on the image, its keys through a FIFO on descriptor 3; returns once it
# holds the image.
start_editor() {  # image-operand lock-file
    rm -f "$work/keys"
    mkfifo "$work/keys"
    TERM=vt100 bounded 60 "$orbiconf" --image "$1" --printer /dev/null <"$work/keys" \
        >"$work/editor-screen" 2>"$work/editor-stderr" &
    editor=$!
    exec 3>"$work/keys"
    wait_until "the editor's lock" claimed "$2"
}
keys() {  # keys
    printf "$1" >&3
}
# Ends the editor's input; its exit status in editor_status.
end_editor() {
    exec 3>&-
    wait "$editor"
    editor_status=$?
}

qemu_drive() {  # image
    exec qemu-system-x86_64 -S -display none -nodefaults -monitor none -serial none -parallel none \
        -drive "file=$1,format=raw,if=floppy"
}

# A paused QEMU with the image as its floppy: consulted only; once QEMU is gone, saved.
case_qemu_holds() {
    fresh qemu
    qemu_drive "$work/qemu.img" >"$work/qemu.log" 2>&1 &
    qemu=$!
    holders="$holders $qemu"
    wait_until "QEMU's locks" emulator_locks "$work/qemu.img" &&
        consulted_only qemu "a paused QEMU holding the image"
    kill "$qemu"
    wait "$qemu" 2>/dev/null
    save_and_judge qemu "the save once QEMU has ended"
}

# QEMU started while the program edits the image: refused, and the save goes on.
case_qemu_refused() {
    fresh edited
    start_editor "$work/edited.img" "$work/edited.img"
    keys 's\r'
    bounded 10 qemu-system-x86_64 -S -display none -nodefaults -monitor none -serial none \
        -parallel none -drive "file=$work/edited.img,format=raw,if=floppy" >"$work/qemu.log" 2>&1
    status=$?
    [ "$status" -ne 124 ] || fail "QEMU started on an image being edited"
    grep -q 'Failed to get "write" lock' "$work/qemu.log" ||
        fail "QEMU on an image being edited: $(tr '\n' ' ' <"$work/qemu.log")"
    keys "$(printf '%s' "$save_keys" | sed 's/^s\\r//')"
    end_editor
    [ "$editor_status" -eq 0 ] || fail "the edit QEMU was refused beside ended with status $editor_status"
    (cd "$work/twin-edited" && printf "$save_keys" | TERM=vt100 bounded 20 "$orbiconf" --printer /dev/null \
        >/dev/null 2>&1)
    check_image "$work/edited.img" "$work/twin-edited" "the save beside a refused QEMU" \
        "$(echo "$seed_names" | tr 'a-z' 'A-Z')"
}

# DOSBox with the image mounted as its drive A: (it holds the image open for writing and
# locks nothing): consulted only.
case_dosbox_holds() {
    fresh dosbox
    mkdir -p "$work/home"
    {
        printf '[sdl]\nfullscreen=false\n[dosbox]\nmemsize=16\n[mixer]\nnosound=true\n'
        printf '[speaker]\npcspeaker=false\n[autoexec]\nimgmount a "%s" -t floppy\n' "$work/dosbox.img"
    } >"$work/holding.conf"
    HOME=$work/home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        timeout 60 dosbox -conf "$work/holding.conf" -noconsole </dev/null >"$work/dosbox-holding.log" 2>&1 &
    dosbox=$!
    holders="$holders $dosbox"
    wait_until "DOSBox's mount" open_elsewhere "$work/dosbox.img" &&
        consulted_only dosbox "DOSBox with the image mounted"
    kill "$dosbox"
    wait "$dosbox" 2>/dev/null
}

# A loop device over the image: the device and the file exclude each other, a save through
# the device is judged on the file, a mounted device is refused.
case_loop_device() {
    fresh loop
    loop=$(losetup -f --show "$work/loop.img" 2>"$work/losetup.log") || {
        echo "$label: no loop device here ($(cat "$work/losetup.log")): the loop cases are not tried" >&2
        return
    }
    loops="$loops $loop"
    start_editor "$loop" "$work/loop.img"
    printf 'q' | "$orbiconf" --image "$work/loop.img" --printer /dev/null >/dev/null 2>"$work/stderr"
    status=$?
    [ "$status" -eq 1 ] && grep -qF "$busy" "$work/stderr" ||
        fail "the file while its loop device is edited: status $status $(cat "$work/stderr")"
    keys q
    end_editor
    [ "$editor_status" -eq 0 ] || fail "the edit of the loop device ended with status $editor_status"
    start_editor "$work/loop.img" "$work/loop.img"
    printf 'q' | "$orbiconf" --image "$loop" --printer /dev/null >/dev/null 2>"$work/stderr"
    status=$?
    [ "$status" -eq 1 ] && grep -qF "$busy" "$work/stderr" ||
        fail "the loop device while its file is edited: status $status $(cat "$work/stderr")"
    keys q
    end_editor
    unchanged loop "runs that only looked"
    # The device's journal in the state directory, never in /dev.
    printf "$save_keys" >"$work/save-keys"
    TERM=vt100 XDG_STATE_HOME=$work/state ASAN_OPTIONS=$traced_asan bounded 20 strace -f -o "$work/loop.trace" \
        -e trace=openat,unlink,unlinkat "$orbiconf" --image "$loop" --printer /dev/null \
        <"$work/save-keys" >"$work/screen" 2>&1 || fail "a save through the loop device ended with status $?"
    ! grep -q '"/dev/\.' "$work/loop.trace" ||
        fail "a save through the loop device wrote in /dev: $(grep '"/dev/\.' "$work/loop.trace" | head -n 1)"
    grep -q "$work/state/orbiconf/device-$(basename "$loop").orbiconf-journal" "$work/loop.trace" ||
        fail "a save through the loop device kept no journal in the state directory"
    (cd "$work/twin-loop" && printf "$save_keys" | TERM=vt100 bounded 20 "$orbiconf" --printer /dev/null \
        >/dev/null 2>&1)
    check_image "$work/loop.img" "$work/twin-loop" "a save through the loop device" \
        "$(echo "$seed_names" | tr 'a-z' 'A-Z')"

    # A mounted device (any file system: a FAT one may be refused by this kernel).
    truncate -s 4M "$work/mounted.img"
    mkfs.ext2 -q "$work/mounted.img" || { fail "mkfs.ext2"; return; }
    mounted_loop=$(losetup -f --show "$work/mounted.img") || { fail "losetup of a second image"; return; }
    loops="$loops $mounted_loop"
    mkdir -p "$work/mount"
    if ! mount "$mounted_loop" "$work/mount" 2>"$work/mount.log"; then
        echo "$label: mount refused here ($(cat "$work/mount.log")): the mounted device is not tried" >&2
        return
    fi
    mounts="$mounts $work/mount"
    printf 'q' | "$orbiconf" --image "$mounted_loop" --printer /dev/null >/dev/null 2>"$work/stderr"
    status=$?
    [ "$status" -eq 1 ] && grep -q "monté" "$work/stderr" ||
        fail "a mounted device: status $status $(cat "$work/stderr")"
}

# mtools copies a file on while the program asks whether to create one: the new file gets
# other clusters, and the copied file keeps its bytes.
case_mtools_before_creation() {
    fresh mtools
    head -c 5000 /dev/urandom >"$work/w.bin"
    start_editor "$work/mtools.img" "$work/mtools.img"
    keys 'lnew.mo5\r'
    sleep 0.5
    mcopy -i "$work/mtools.img" "$work/w.bin" ::/W.BIN || fail "mcopy during the edit"
    keys 'onqnq'
    end_editor
    [ "$editor_status" -eq 0 ] || fail "the creation after mtools' copy ended with status $editor_status"
    mcopy -n -i "$work/mtools.img" ::/W.BIN "$work/w.back" 2>/dev/null && cmp -s "$work/w.bin" "$work/w.back" ||
        fail "W.BIN copied on during the edit came back with other bytes"
    fsck.vfat -n "$work/mtools.img" >"$work/fsck.log" 2>&1 ||
        fail "the creation after mtools' copy: fsck.vfat -n: $(tr '\n' ' ' <"$work/fsck.log")"
}

# mtools copies a file on while OC3.DAT is being edited: after the save it keeps its entry.
case_mtools_during_save() {
    fresh during
    start_editor "$work/during.img" "$work/during.img"
    keys 's\r'
    sleep 0.5
    printf 'copied on meanwhile\r\n' >"$work/x.txt"
    mcopy -i "$work/during.img" "$work/x.txt" ::/X.TXT || fail "mcopy during the save"
    keys "$(printf '%s' "$save_keys" | sed 's/^s\\r//')"
    end_editor
    mcopy -n -i "$work/during.img" ::/X.TXT "$work/x.back" 2>/dev/null && cmp -s "$work/x.txt" "$work/x.back" ||
        fail "X.TXT copied on during the save lost its entry"
    fsck.vfat -n "$work/during.img" >"$work/fsck.log" 2>&1 ||
        fail "the save after mtools' copy: fsck.vfat -n: $(tr '\n' ' ' <"$work/fsck.log")"
}

# Another OC3.DAT put in place by mtools while it is being edited: the save asks whether to
# replace it, and N leaves mtools' file as it is.
case_mtools_replaces_the_file() {
    fresh replaced
    cp "$work/seed/OC3.DAT" "$work/other.dat"
    printf '\001' | dd of="$work/other.dat" bs=1 seek=700 conv=notrunc 2>/dev/null
    start_editor "$work/replaced.img" "$work/replaced.img"
    keys 's\r'
    sleep 0.5
    mcopy -o -i "$work/replaced.img" "$work/other.dat" ::/OC3.DAT || fail "mcopy -o during the edit"
    keys "$(printf '\033[C+QO')"
    sleep 0.5
    keys 'nxq'
    end_editor
    tr -c '[:print:]\n' ' ' <"$work/editor-screen" | grep -q "depuis sa lecture, le remplacer" ||
        fail "OC3.DAT replaced by mtools: the save did not ask whether to replace it"
    mcopy -n -i "$work/replaced.img" ::/OC3.DAT "$work/other.back" 2>/dev/null &&
        cmp -s "$work/other.dat" "$work/other.back" || fail "OC3.DAT put in place by mtools was overwritten"
}

# A save killed at its first write to the image, then mtools deletes a file and copies
# another on: the next start must not put back sectors mtools has written since (that would
# cross-link the new file); it keeps the journal and names fsck.vfat.
case_stale_journal() {
    fresh stale
    (printf "$save_keys" | TERM=vt100 ASAN_OPTIONS=$traced_asan bounded 20 strace -f -o /dev/null -e trace=pwrite64 \
        -e inject=pwrite64:signal=KILL:when=1 "$orbiconf" --image "$work/stale.img" --printer /dev/null \
        >/dev/null 2>&1) 2>/dev/null
    journal_of "$work" stale.img >/dev/null || { fail "the killed save left no journal"; return; }
    head -c 6000 /dev/urandom >"$work/later.bin"
    mdel -i "$work/stale.img" ::/XMENU.MO5 && mcopy -i "$work/stale.img" "$work/later.bin" ::/LATER.BIN ||
        fail "mtools after the kill"
    cp "$work/stale.img" "$work/stale.after-mtools"
    printf 'q' | TERM=vt100 bounded 20 "$orbiconf" --image "$work/stale.img" --printer /dev/null \
        >/dev/null 2>"$work/stderr"
    grep -q "fsck.vfat" "$work/stderr" || fail "the stale journal's rollback: $(cat "$work/stderr")"
    journal_of "$work" stale.img >/dev/null || fail "the stale journal was not kept"
    mcopy -n -i "$work/stale.img" ::/LATER.BIN "$work/later.back" 2>/dev/null &&
        cmp -s "$work/later.bin" "$work/later.back" || fail "LATER.BIN copied on after the kill was damaged"
    cmp -s "$work/stale.img" "$work/stale.after-mtools" || fail "the stale journal's rollback changed the image"
    fsck.vfat -n "$work/stale.img" >"$work/fsck.log" 2>&1 ||
        fail "after the stale journal: fsck.vfat -n: $(tr '\n' ' ' <"$work/fsck.log")"
}

# A creation on a full volume with a deleted entry in the directory fails, and leaves the
# image byte for byte as it was.
case_full_volume() {
    fresh full
    # The deleted entry last in the directory, its one cluster the only one free.
    printf 'gone\r\n' >"$work/gone.txt"
    mcopy -i "$work/full.img" "$work/gone.txt" ::/GONE.TXT || fail "mcopy of a file to delete"
    free=$(mdir -i "$work/full.img" ::/ | awk '/bytes free/ { gsub(/[^0-9]/, ""); print }')
    head -c "$free" /dev/zero >"$work/fill.bin"
    mcopy -i "$work/full.img" "$work/fill.bin" ::/FILL.BIN && mdel -i "$work/full.img" ::/GONE.TXT ||
        fail "mtools filling the volume"
    cp "$work/full.img" "$work/full.before"
    printf 'lnew.mo5\ronqnq' | TERM=vt100 bounded 20 "$orbiconf" --image "$work/full.img" --printer /dev/null \
        >"$work/screen" 2>&1
    unchanged full "a creation on a full volume"
}

every_case="qemu_holds qemu_refused dosbox_holds loop_device mtools_before_creation \
mtools_during_save mtools_replaces_the_file stale_journal full_volume"
cases=${*:-$every_case}
for case in $cases; do
    "case_$case"
done
[ "$failures" -eq 0 ] && echo "$label: $cases: no write of another program lost, and DOS, mtools and fsck read every save"
[ "$failures" -eq 0 ]
