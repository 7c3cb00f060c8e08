#!/bin/sh
# Power cuts during saves and creations on the kernel's vfat driver, in a virtual machine.
# QEMU runs traced from the host (strace, with one I/O thread), and is killed with SIGKILL
# just before one of its writes to the machine's disks: the disks then hold exactly what
# reached them before that write, as after a power cut, whatever the machine's kernel or
# the program still held in memory; a write of several sectors is also cut torn, its first
# sector written and not the others. A second boot runs the program once on the file. The
# file must load, with its old or its new bytes (a creation: no file or the whole new one;
# once the step has ended, only the new); nothing of the program's may be left on the FAT
# disk (no journal, temporary or ~1 entry) nor in its state directory; fsck.vfat -n must
# find the disk clean but for the dirty bit; the kernel must not complain. Last, a save cut
# on one disk must leave alone a copy of that disk (same serial number) booted next.
#
# The FAT disks are seeded as a server holds them. The program's state directory
# ($XDG_STATE_HOME) is on a disk of its own formatted ext4, as on a server's own journaled
# system: a tmpfs would lose at the cut what a save wrote there. The saves of PRINTER.SYS
# and OC3.DAT change both sectors of their file, so that a mix of old and new sectors shows.
# The cache modes differ in what QEMU asks of the host (O_DIRECT, fdatasync or not), and in
# whether the machine sees a write cache to flush (not under writethrough and directsync).
#
# Usage: power_cut_test.sh ORBICONF_STATIC ORBICONF_SAMPLES [quick|sweep]
#   quick (the default): three steps (two saves, a creation), each in one cache mode and on
#   one FAT (12, 16, 32), cut before the first four writes, each write to the FAT disk and
#   the one after it, and once the step has ended;
#   sweep: a cut before every write of every step, in every cache mode, on each FAT,
#   POWER_CUT_JOBS machines at once (default 4).
# Both print the table of what each cut left, and the counts of each outcome.
set -u
# No tool of this script takes the terminal, not even one run under a time limit.
[ -t 0 ] && exec </dev/null
static_orbiconf=$1
samples=$2
scope=${3:-quick}
orbiconf=$static_orbiconf
label=fat.power_cut
. "$(dirname "$0")/fat_common.sh"
. "$(dirname "$0")/fat_machine.sh"
. "$(dirname "$0")/fat_cuts.sh"

need_tools qemu-system-x86_64 strace pkill busybox cpio gzip mkfs.vfat mkfs.ext4 mcopy mdir mattrib fsck.vfat
if ! strace -o /dev/null true 2>/dev/null; then
    echo "$label: strace cannot trace here (no ptrace), QEMU cannot be cut at a write" >&2
    exit 77
fi
make_work
jobs=${POWER_CUT_JOBS:-4}

# The seeded files, and one FAT disk of each kind: a 1440 KiB floppy (FAT12), 32 MiB
# (FAT16), 64 MiB (FAT32). The state disk is ext4, its home and state directories made, no
# lazy initialisation left for a kernel thread to write later; the marker disk is what the
# machine writes to around the step.
seed_cut_directory
cut_image "$work/fat12.img" 1440
cut_image "$work/fat16.img" 32768 -F 16
cut_image "$work/fat32.img" 65536 -F 32 -s 1
mkdir -p "$work/state-tree/home" "$work/state-tree/xdg"
mkfs.ext4 -q -F -d "$work/state-tree" -E lazy_itable_init=0,lazy_journal_init=0 "$work/state.img" 8M >/dev/null ||
    exit 1
dd if=/dev/zero of="$work/mark.img" bs=64k count=1 2>/dev/null

find_kernel
machine_root "$work/root" "$static_orbiconf" virtio_pci virtio_blk vfat nls_cp437 nls_ascii \
    nls_iso8859-1 nls_utf8 crc32c_generic ext4
printf '%s\n' "$cut_steps" >"$work/root/steps"
mkdir -p "$work/root/state"
# The machine's init. "cut": the step, between two marks on the marker disk, then a clean
# end. "check": the program once on the step's file, then what the kernel and the listing
# say. Each line the host reads begins with "vm: ".
{
    machine_init_start
    cat <<'EOF'
phase=$(sed -n 's/.*orbiconf\.phase=\([a-z]*\).*/\1/p' /proc/cmdline)
step=$(sed -n 's/.*orbiconf\.step=\([0-9]*\).*/\1/p' /proc/cmdline)
line=$(sed -n "${step}p" /steps)
keys=$(printf '%s\n' "$line" | cut -d'|' -f2)
load=$(printf '%s\n' "$line" | cut -d'|' -f5)
mount -t vfat /dev/vda /mnt || echo "vm: mount failed"
mount -t ext4 -o commit=600 /dev/vdc /state || echo "vm: state mount failed"
export HOME=/state/home XDG_STATE_HOME=/state/xdg
mark() { echo "$1" | dd of=/dev/vdb bs=512 count=1 conv=sync oflag=direct 2>/dev/null; }
if [ "$phase" = cut ]; then
    sync
    mark before
    (cd /mnt && printf "$keys" | orbiconf --printer /dev/null >/dev/null 2>&1)
    echo "vm: step status $?"
    mark after
elif [ "$phase" = check ]; then
    # busybox's timeout watches from a process of its own, which must not hold /mnt.
    timeout 30 sh -c 'cd /mnt && printf "$1" | orbiconf --printer /dev/null' sh "$load" </dev/null >/screen 2>&1
    echo "vm: load status $?"
    grep -q 'ABSENT OU DEFECTUEUX' /screen && echo "vm: load refused"
    grep -q 'fsck' /screen && echo "vm: load names fsck"
    grep -q 'interrompue' /screen && echo "vm: load put a cut save right"
    tr -c ' -~' ' ' </screen | tr -s ' ' | fold -w 160 | sed 's/^/vm: screen /'
    for file in /mnt/* /mnt/.[!.]*; do
        [ -f "$file" ] || continue
        cat "$file" >/dev/null 2>&1 || echo "vm: unreadable $file"
    done
    grep ' /mnt ' /proc/mounts | grep -q ' ro[ ,]' && echo "vm: volume read-only"
    dmesg | grep -i 'fat-fs' | sed 's/^/vm: kernel /'
    ls -A /state/xdg/orbiconf 2>/dev/null | sed 's/^/vm: state holds /'
fi
umount /mnt || echo "vm: umount failed"
umount /state || echo "vm: state umount failed"
echo "vm: done"
poweroff -f
EOF
} >"$work/root/init"
pack_initrd "$work/root" "$work/initrd.gz"

# The machine on the disks of DIRECTORY, in a cache mode, for a phase and a step, run under
# the command given (timeout, strace).
machine() {  # directory cache phase step command...
    vm_dir=$1 vm_cache=$2 vm_phase=$3 vm_step=$4
    shift 4
    "$@" qemu-system-x86_64 -accel "$accelerator" -m 256 -nodefaults -no-reboot -display none \
        -object main-loop,id=loop,thread-pool-min=1,thread-pool-max=1 \
        -serial "file:$vm_dir/$vm_phase.log" -kernel "$kernel" -initrd "$work/initrd.gz" \
        -append "console=ttyS0 panic=-1 quiet orbiconf.phase=$vm_phase orbiconf.step=$vm_step" \
        -drive "file=$vm_dir/fat.img,format=raw,if=virtio,cache=$vm_cache" \
        -drive "file=$vm_dir/mark.img,format=raw,if=virtio,cache=$vm_cache" \
        -drive "file=$vm_dir/state.img,format=raw,if=virtio,cache=$vm_cache" >"$vm_dir/qemu-$vm_phase.log" 2>&1
}
fresh_disks() {  # directory fat
    rm -rf "$1" && mkdir -p "$1" && cp --sparse=always "$work/fat$2.img" "$1/fat.img" &&
        cp --sparse=always "$work/state.img" "$work/mark.img" "$1/"
}
# The writes QEMU made to the disks, in order, from an strace -y trace: "call ordinal disk
# offset size thread", the ordinal counting that call's invocations on the disks in its
# thread, as strace's injection counts them.
writes_of() {  # trace
    awk '
        match($0, /(pwrite64|pwritev|pwritev2)\([0-9]+<[^>]*>/) {
            call = substr($0, RSTART, RLENGTH); sub(/\(.*/, "", call)
            path = substr($0, RSTART, RLENGTH); sub(/^[^<]*</, "", path); sub(/>$/, "", path)
            disk = path; sub(/.*\//, "", disk); sub(/\.img$/, "", disk)
            tid = $1
            seen[tid, call]++
            line = $0
            sub(/ <unfinished \.\.\.>$/, "", line); sub(/\) += .*/, "", line)
            offset = line; sub(/.*, /, "", offset)
            size = $0 ~ /\) += [0-9]+$/ ? $NF : "?"
            print call, seen[tid, call], disk, offset, size, tid
        }' "$1"
}
for fat in 12 16 32; do fat_layout "$fat" "$work/fat$fat.img"; done

# The accelerator: KVM where it starts the machine within a few seconds (a nested one may
# spin), else TCG; a machine that starts under neither is one where QEMU cannot run (77).
probe() {  # accelerator deadline-seconds
    accelerator=$1
    fresh_disks "$work/probe" 12
    machine "$work/probe" writeback none 1 timeout 120 </dev/null &
    probing=$!
    waited=0
    while kill -0 $probing 2>/dev/null && ! grep -q '^vm: started' "$work/probe/none.log" 2>/dev/null; do
        # The machine runs under timeout in the background subshell: both are stopped.
        [ $waited -lt "$2" ] || {
            pkill -TERM -P $probing
            kill $probing
            wait $probing 2>/dev/null
            return 1
        }
        sleep 1
        waited=$((waited + 1))
    done
    wait $probing
    grep -q '^vm: done' "$work/probe/none.log" 2>/dev/null
}
if [ -r /dev/kvm ] && [ -w /dev/kvm ] && probe kvm 6; then
    :
elif ! probe tcg 60; then
    echo "$label: QEMU cannot start here: $(tail -n 3 "$work/probe/qemu-none.log")" >&2
    exit 77
fi

# One variant (step, cache mode, FAT) traced whole: its writes between the two marks in
# $work/writes-VARIANT, "call ordinal disk offset size region" each.
trace_variant() {  # step cache fat
    variant=$1-$2-$3
    dir=$work/trace-$variant
    fresh_disks "$dir" "$3"
    machine "$dir" "$2" cut "$1" timeout 300 </dev/null strace -f -qq -y -s 0 -o "$dir/trace" \
        -e trace=pwrite64,pwritev,pwritev2 -P "$dir/fat.img" -P "$dir/mark.img" -P "$dir/state.img"
    tr -d '\r' <"$dir/cut.log" >"$dir/console.txt"
    grep -q '^vm: step status 0$' "$dir/console.txt" ||
        echo "$variant did not run whole: $(grep '^vm: ' "$dir/console.txt" | tr '\n' ' ')"
    grep '^vm: .*failed' "$dir/console.txt" | sed "s/^/$variant: /"
    # The second mark ends the list: a cut there comes once the step has ended.
    writes_of "$dir/trace" | awk '
        $3 == "mark" { marks++ }
        marks == 1 && $3 != "mark" || marks == 2 && $3 == "mark"' | while read -r call ordinal disk offset size tid; do
        echo "$call $ordinal $disk $offset $size $(region_of "$3" "$disk" "$offset")"
    done >"$work/writes-$variant"
    [ -s "$work/writes-$variant" ] || echo "$variant: no write seen between the marks"
    [ "$(writes_of "$dir/trace" | awk '{ print $6 }' | sort -u | wc -l)" -eq 1 ] ||
        echo "$variant: QEMU wrote from more than one thread, the cuts would not be exact"
}
# Runs a command on each line of a list, JOBS at once; each job takes every JOBS-th line.
# The jobs' outputs are put together in $work/gathered.
in_parallel() {  # list command...
    list=$1
    shift
    job=0
    while [ $job -lt "$jobs" ]; do
        # shellcheck disable=SC2086
        awk -v jobs="$jobs" -v job="$job" '(NR - 1) % jobs == job' "$list" | while read -r line; do
            "$@" $line
        done >"$work/job-$job" &
        job=$((job + 1))
    done
    wait
    cat "$work/job-"* >"$work/gathered"
    rm -f "$work/job-"*
}

# The variant's machine on the disks of DIRECTORY (made afresh) killed before the INDEX-th
# of its writes; false when the cut landed elsewhere, three times ($last says where).
cut_at() {  # directory step cache fat index
    # shellcheck disable=SC2046
    set -- "$1" "$2" "$3" "$4" "$5" $(sed -n "$5p" "$work/writes-$2-$3-$4")
    expected="$6 $7 $8 $9"
    tries=0
    while :; do
        tries=$((tries + 1))
        fresh_disks "$1" "$4"
        machine "$1" "$3" cut "$2" timeout 300 </dev/null strace -f -qq -y -s 0 -o "$1/killed" \
            -e trace=pwrite64,pwritev,pwritev2 -e inject="$6":signal=KILL:when="$7" \
            -P "$1/fat.img" -P "$1/mark.img" -P "$1/state.img"
        last=$(writes_of "$1/killed" | tail -n 1 | awk '{ print $1, $2, $3, $4 }')
        [ "$last" = "$expected" ] && return 0
        # The machine writes in the same order each time but for a rare writeback from a
        # kernel thread: a cut that lands elsewhere is tried again.
        [ $tries -lt 3 ] || return 1
    done
}
# One cut, then the check boot, then the line "step cache fat index region|outcome".
cut_once() {  # step cache fat index
    dir=$work/cut-$1-$2-$3-$4
    region=$(sed -n "$4p" "$work/writes-$1-$2-$3" | awk '{ print $6 }')
    if ! cut_at "$dir" "$1" "$2" "$3" "$4"; then
        echo "$1 $(printf '%-12s %-3s %4s %-10s' "$2" "$3" "$4" "$region")|cut elsewhere ($last, not $expected)||||"
    else
        # The disks as the cut left them, for the torn writes below.
        mkdir -p "$work/disks/$1-$2-$3-$4" &&
            cp --sparse=always "$dir/fat.img" "$dir/state.img" "$work/disks/$1-$2-$3-$4/"
        check_cut "$dir" "$1" "$2" "$3" "$4" "$region"
    fi
}
# The check boot on the disks of DIRECTORY, and the verdict line.
check_cut() {  # directory step cache fat index region
    machine "$1" "$3" check "$2" timeout 300 </dev/null
    echo "$2 $(printf '%-12s %-3s %4s %-10s' "$3" "$4" "$5" "$6")|$(judge "$1" "$2")"
    [ -n "${FAT_TEST_KEEP:-}" ] || rm -rf "$1"
}
# A write of more than one sector torn by the cut: its first sector reached the disk, the
# others did not. The disks cut before the write, with that sector as the cut before the
# next write found it.
torn_once() {  # step cache fat index
    dir=$work/torn-$1-$2-$3-$4
    # shellcheck disable=SC2046
    set -- "$1" "$2" "$3" "$4" $(sed -n "$4p" "$work/writes-$1-$2-$3")
    rm -rf "$dir" && mkdir -p "$dir" &&
        cp --sparse=always "$work/disks/$1-$2-$3-$4/fat.img" "$work/disks/$1-$2-$3-$4/state.img" \
            "$work/mark.img" "$dir/" &&
        dd if="$work/disks/$1-$2-$3-$(($4 + 1))/$7.img" of="$dir/$7.img" bs=512 skip=$(($8 / 512)) \
            seek=$(($8 / 512)) count=1 conv=notrunc 2>/dev/null
    check_cut "$dir" "$1" "$2" "$3" "$4" "${10}/torn"
}

# The variants traced and their cuts ("step cache fat index" lines). The quick scope pairs
# each of the first three steps with one cache mode and one FAT, and cuts before the first
# four writes (the journal and its sync), before each write to the FAT disk and the one
# after it, and before the last (the mark after the step: every write of it done).
# cache=none and directsync open the disks with O_DIRECT, which a tmpfs refuses.
caches="writeback none writethrough directsync unsafe" direct=none
if ! dd if=/dev/zero of="$work/direct" bs=4096 count=1 oflag=direct 2>/dev/null; then
    echo "$label: $work takes no O_DIRECT: no cut with cache=none or directsync" >&2
    caches="writeback writethrough unsafe" direct=writethrough
fi
rm -f "$work/direct"
if [ "$scope" = sweep ]; then
    variants=$(for s in $(seq 1 "$(printf '%s\n' "$cut_steps" | wc -l)"); do
        for cache in $caches; do
            for fat in 12 16 32; do echo "$s $cache $fat"; done
        done
    done)
else
    variants="1 writeback 12
2 $direct 16
3 unsafe 32"
fi
: >"$work/cuts"
printf '%s\n' "$variants" >"$work/variants"
in_parallel "$work/variants" trace_variant
while read -r line; do fail "$line"; done <"$work/gathered"
[ "$failures" -eq 0 ] || exit 1
while read -r s cache fat; do
    count=$(wc -l <"$work/writes-$s-$cache-$fat")
    if [ "$scope" = sweep ]; then
        seq 1 "$count"
    else
        {
            printf '%s\n' 1 2 3 4 "$count"
            awk '$3 == "fat" { print NR; print NR + 1 }' "$work/writes-$s-$cache-$fat"
        } | awk -v n="$count" '$1 >= 1 && $1 <= n && !seen[$1]++' | sort -n
    fi | sed "s/^/$s $cache $fat /" >>"$work/cuts"
done <"$work/variants"

total=$(wc -l <"$work/cuts")
echo "$label: $total cuts, $jobs machines at once, $accelerator" >&2
in_parallel "$work/cuts" cut_once
cp "$work/gathered" "$work/results"
# The torn writes: each write of more than one sector whose cut and the next one both
# landed where they should.
while read -r s cache fat index; do
    sed -n "${index}p" "$work/writes-$s-$cache-$fat" | awk '$5 > 512' | grep -q . &&
        [ -d "$work/disks/$s-$cache-$fat-$index" ] && [ -d "$work/disks/$s-$cache-$fat-$((index + 1))" ] &&
        echo "$s $cache $fat $index"
done <"$work/cuts" >"$work/torn"
echo "$label: $(wc -l <"$work/torn") of them also with their write torn" >&2
in_parallel "$work/torn" torn_once
cat "$work/gathered" >>"$work/results"
sort -k1,1n -k2,2 -k3,3n -k4,4n -o "$work/results" "$work/results"
total=$((total + $(wc -l <"$work/torn")))
[ "$(wc -l <"$work/results")" -eq "$total" ] ||
    fail "$(wc -l <"$work/results") of the $total cuts came to an end"
rm -rf "$work/disks"

outcome_table "$work/results" "power cuts" "cache fat write region"

# A journal another disk left is never put onto this one: disks copied whole (dd, an
# image written to several floppies) share their volume serial number. The printer save
# is cut just before it writes PRINTER.SYS; the next boot starts on a copy of the seeded
# disk whose PRINTER.SYS differs, with the same state disk.
index=$(awk '$3 == "fat" && $6 ~ /^data/ { print NR; exit }' "$work/writes-1-writeback-12")
dir=$work/copied-disk
if [ -z "$index" ]; then
    fail "the printer save wrote nothing to the FAT disk's data"
elif cut_at "$dir" 1 writeback 12 "$index"; then
    cp "$work/fat12.img" "$dir/fat.img" && cp "$work/samples/printer.sys" "$dir/other.sys" &&
        mcopy -o -i "$dir/fat.img" "$dir/other.sys" ::PRINTER.SYS || exit 1
    machine "$dir" writeback check 1 timeout 300 </dev/null
    mcopy -n -i "$dir/fat.img" ::PRINTER.SYS "$dir/after.sys" && cmp -s "$dir/after.sys" "$dir/other.sys" ||
        fail "another disk's journal was put onto PRINTER.SYS of a disk with the same serial number ($(cmp "$dir/after.sys" "$dir/other.sys" 2>&1 | head -n 1))"
else
    fail "the cut before the printer save's write to PRINTER.SYS landed elsewhere ($last)"
fi
[ "$failures" -eq 0 ] && echo "$label: $total power cuts, each left the old or the new file, loading, and nothing of the program's"
[ "$failures" -eq 0 ]
