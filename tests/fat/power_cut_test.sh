#!/bin/sh
# Power cuts during saves and a creation on the kernel's vfat driver, in a virtual machine.
# QEMU runs traced from the host (strace, with one I/O thread), and is killed with SIGKILL
# just before one of its writes to the machine's disks: the disks then hold exactly what
# reached them before that write, as after a power cut, whatever the machine's kernel or
# the program still held in memory. A second boot runs the program once on the file. The
# file must load, with its old or its new bytes (a creation: no file or the whole new one);
# nothing of the program's may be left on the FAT disk (no journal, temporary or ~1 entry);
# fsck.vfat -n must find it clean but for the dirty bit; the kernel must not complain.
#
# The FAT disk is a floppy seeded as a server holds it. The program's state directory
# ($XDG_STATE_HOME) is on a disk of its own formatted ext4, as on a server's own journaled
# system: a tmpfs would lose at the cut what a save wrote there. The saves change both
# sectors of their file (a PRINTER.SYS whose tables run into its second sector, an OC3.DAT
# whose sixteen records move up one), so that a mix of old and new sectors shows.
#
# Usage: power_cut_test.sh ORBICONF_STATIC ORBICONF_SAMPLES [quick|sweep]
#   quick (the default): a handful of cuts over three steps, each step in one cache mode
#   and on one FAT (12, 16, 32);
#   sweep: a cut before every write of every step, in every cache mode, on each FAT,
#   POWER_CUT_JOBS machines at once (default 4).
# Both print the table of what each cut left, and the counts of each outcome.
set -u
static_orbiconf=$1
samples=$2
scope=${3:-quick}
orbiconf=$static_orbiconf
label=fat.power_cut
. "$(dirname "$0")/fat_common.sh"
. "$(dirname "$0")/fat_machine.sh"

need_tools qemu-system-x86_64 strace busybox cpio gzip mkfs.vfat mkfs.ext4 mcopy mdir mattrib fsck.vfat
if ! strace -o /dev/null true 2>/dev/null; then
    echo "$label: strace cannot trace here (no ptrace), QEMU cannot be cut at a write" >&2
    exit 77
fi
make_work
jobs=${POWER_CUT_JOBS:-4}

# The steps cut: "what|keys|file|save or create|keys that then load the file". The quick
# scope takes the first three.
right=$(printf '\033[C')
cut_steps="printer save|pm0oo\\r \\r\\r\\roqoxnq|PRINTER.SYS|save|p
network save|s\\r${right}++R1\\rQOxq|OC3.DAT|save|s\\r
menu creation|lnew.mo5\\ronqnq|NEW.MO5|create|lnew.mo5\\r
label save|l\\rr2\\ra\\rnouveau jeu\\rjeux mo5\\rjeux/mo5\\r3:jeu.mo5\\rqoxnq|XMENU.MO5|save|l\\r
network creation|snew.dat\\ro+QNq|NEW.DAT|create|snew.dat\\r"

# A PRINTER.SYS whose second printer's table (twenty entries of twenty bytes) runs into the
# file's second sector, one byte after the first printer's: a save packs the tables, which
# moves every byte of both sectors that follows.
put_bytes() {  # file offset byte...
    file=$1 offset=$2
    shift 2
    printf "$(printf '\\%03o' "$@")" | dd of="$file" bs=1 seek="$offset" conv=notrunc 2>/dev/null
}
wide_printer_file() {  # sample out
    cp "$1" "$2" && dd if=/dev/zero of="$2" bs=1 seek=88 count=936 conv=notrunc 2>/dev/null
    put_bytes "$2" 0 88 0
    put_bytes "$2" 22 90 0
    put_bytes "$2" 44 19 2
    put_bytes "$2" 66 20 2
    put_bytes "$2" 88 255
    entry=0 at=90
    while [ $entry -lt 20 ]; do
        # shellcheck disable=SC2046
        put_bytes "$2" $at $((128 + entry)) 20 $(seq $((65 + entry)) $((84 + entry)))
        at=$((at + 22)) entry=$((entry + 1))
    done
    put_bytes "$2" $at 255 255
    dd if="$1" of="$2" bs=1 skip=161 seek=$((at + 2)) count=31 conv=notrunc 2>/dev/null
}
# An OC3.DAT holding sixteen signatures (the sample's four, four times): removing the first
# moves the fifteen others, in both sectors.
full_network_file() {  # sample out
    {
        head -c 27 "$1" && printf '\020'
        for copy in 1 2 3 4; do dd if="$1" bs=1 skip=28 count=176 2>/dev/null; done
    } >"$2"
}

# The seeded directory and FAT disk, the state disk (ext4, its home and state directories
# made, no lazy initialisation left for a kernel thread to write later), and the marker disk
# the machine writes to around the step.
seed_directory "$work/seed"
wide_printer_file "$work/samples/printer.sys" "$work/seed/PRINTER.SYS"
full_network_file "$work/samples/oc3.dat" "$work/seed/OC3.DAT"
chmod u+w "$work/seed/Xmenu.to7"
# One FAT disk of each kind: a 1440 KiB floppy (FAT12), 32 MiB (FAT16), 64 MiB (FAT32).
for fat in 12 16 32; do
    case $fat in
        12) mkfs.vfat -C "$work/fat$fat.img" 1440 ;;
        16) mkfs.vfat -F 16 -C "$work/fat$fat.img" 32768 ;;
        32) mkfs.vfat -F 32 -s 1 -C "$work/fat$fat.img" 65536 ;;
    esac >/dev/null || exit 1
    for name in $seed_names; do
        mcopy -i "$work/fat$fat.img" "$work/seed/$name" "::$name" || exit 1
    done
    mattrib -i "$work/fat$fat.img" +h +s ::OC3.DAT && mattrib -i "$work/fat$fat.img" +r ::Xmenu.to7 ||
        exit 1
done
chmod a-w "$work/seed/Xmenu.to7"
mkdir -p "$work/state-tree/home" "$work/state-tree/xdg"
mkfs.ext4 -q -F -d "$work/state-tree" -E lazy_itable_init=0,lazy_journal_init=0 "$work/state.img" 8M >/dev/null ||
    exit 1
dd if=/dev/zero of="$work/mark.img" bs=64k count=1 2>/dev/null

# The new bytes of each step: what an uninterrupted run leaves in an ordinary directory. A
# save whose new bytes leave a sector as it was would not show a mix.
s=0
while IFS='|' read -r what keys file kind load; do
    s=$((s + 1))
    seed_directory "$work/new-$s"
    cp -f "$work/seed/PRINTER.SYS" "$work/seed/OC3.DAT" "$work/new-$s/"
    status=$(run_keys "$work/new-$s" "$keys")
    [ "$status" -eq 0 ] || fail "$what in an ordinary directory: status $status"
    [ -e "$(twin_file "$work/new-$s" "$file")" ] || fail "$what in an ordinary directory: no $file"
    [ "$kind" = save ] && [ "$file" != XMENU.MO5 ] || continue
    for sector in 0 1; do
        cmp -s -i $((sector * 512)):$((sector * 512)) -n 512 "$work/seed/$file" "$work/new-$s/$file" &&
            fail "$what leaves sector $sector of $file as it was"
    done
done <<EOF
$cut_steps
EOF
[ "$failures" -eq 0 ] || exit 1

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
    timeout 30 sh -c 'cd /mnt && printf "$1" | orbiconf --printer /dev/null' sh "$load" >/screen 2>&1
    echo "vm: load status $?"
    grep -q 'ABSENT OU DEFECTUEUX' /screen && echo "vm: load refused"
    grep -q 'fsck' /screen && echo "vm: load names fsck"
    grep -q 'interrompue' /screen && echo "vm: load put a cut save right"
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
# The layout of each FAT disk from its boot sector, "fat first-fat fat-sectors fats
# root-sectors", for region_of.
little_endian() {  # file offset size
    od -An -tu1 -j "$2" -N "$3" "$1" | awk '{ for (i = NF; i >= 1; i--) value = value * 256 + $i } END { print value }'
}
for fat in 12 16 32; do
    image=$work/fat$fat.img
    per_fat=$(little_endian "$image" 22 2)
    [ "$per_fat" -ne 0 ] || per_fat=$(little_endian "$image" 36 4)
    root=$((($(little_endian "$image" 17 2) * 32 + 511) / 512))
    echo "$fat $(little_endian "$image" 14 2) $per_fat $(little_endian "$image" 16 1) $root"
done >"$work/layouts"
# Where a write falls: the boot sector and what the reserved sectors hold (FAT32's FSInfo
# and backup), the FAT, its copy, the root directory, a cluster; the other disks by name.
region_of() {  # fat disk offset
    [ "$2" = fat ] || { echo "$2"; return; }
    # shellcheck disable=SC2046
    set -- $(grep "^$1 " "$work/layouts") $(($3 / 512))
    if [ "$6" -eq 0 ]; then echo boot
    elif [ "$6" -lt "$2" ]; then echo reserved
    elif [ "$6" -lt $(($2 + $3)) ]; then echo fat
    elif [ "$6" -lt $(($2 + $3 * $4)) ]; then echo fat-copy
    elif [ "$6" -lt $(($2 + $3 * $4 + $5)) ]; then echo root-dir
    else echo "data+$(($6 - $2 - $3 * $4 - $5))"
    fi
}

# The accelerator: KVM where it starts the machine within a few seconds (a nested one may
# spin), else TCG; a machine that starts under neither is one where QEMU cannot run (77).
probe() {  # accelerator deadline-seconds
    accelerator=$1
    fresh_disks "$work/probe" 12
    machine "$work/probe" writeback none 1 timeout 120 &
    probing=$!
    waited=0
    while kill -0 $probing 2>/dev/null && ! grep -q '^vm: started' "$work/probe/none.log" 2>/dev/null; do
        [ $waited -lt "$2" ] || { kill $probing; wait $probing 2>/dev/null; return 1; }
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
    machine "$dir" "$2" cut "$1" timeout 300 strace -f -qq -y -s 0 -o "$dir/trace" \
        -e trace=pwrite64,pwritev,pwritev2 -P "$dir/fat.img" -P "$dir/mark.img" -P "$dir/state.img"
    tr -d '\r' <"$dir/cut.log" >"$dir/console.txt"
    grep -q '^vm: step status 0$' "$dir/console.txt" ||
        echo "$variant did not run whole: $(grep '^vm: ' "$dir/console.txt" | tr '\n' ' ')"
    grep '^vm: .*failed' "$dir/console.txt" | sed "s/^/$variant: /"
    writes_of "$dir/trace" | awk '
        $3 == "mark" { marks++; next }
        marks == 1' | while read -r call ordinal disk offset size tid; do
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

# What a cut left, as "bytes|load|leftovers|fsck|kernel": bytes old, new, absent (a
# creation), missing (a save) or mixed; load ok, refused, hung (+fsck when the program
# names fsck); the program's own files left on the FAT disk; fsck clean (but for the dirty
# bit) or what it found; the kernel's FAT errors in the check boot.
judge() {  # directory step
    dir=$1
    line=$(printf '%s\n' "$cut_steps" | sed -n "$2p")
    file=$(printf '%s\n' "$line" | cut -d'|' -f3)
    kind=$(printf '%s\n' "$line" | cut -d'|' -f4)
    tr -d '\r' <"$dir/check.log" >"$dir/check.txt"
    entries=$(image_entries "$dir/fat.img")
    rm -f "$dir/found"
    [ -z "$(entry_field "$entries" "$file" 1)" ] || mcopy -n -i "$dir/fat.img" "::$file" "$dir/found" 2>/dev/null
    if [ ! -e "$dir/found" ]; then
        bytes=missing
        [ "$kind" = save ] || bytes=absent
    elif cmp -s "$dir/found" "$(twin_file "$work/new-$2" "$file")"; then
        bytes=new
    elif [ "$kind" = save ] && cmp -s "$dir/found" "$(twin_file "$work/seed" "$file")"; then
        bytes=old
    else
        bytes=mixed
    fi
    status=$(sed -n 's/^vm: load status //p' "$dir/check.txt")
    if ! grep -q '^vm: done' "$dir/check.txt"; then load=no-end
    elif [ -z "$status" ] || [ "$status" -ge 124 ]; then load=hung
    elif grep -q '^vm: load refused' "$dir/check.txt"; then load=refused
    else load=ok
    fi
    grep -q '^vm: load names fsck' "$dir/check.txt" && load=$load+fsck
    leftovers=""
    for dos in $(echo "$entries" | cut -d'|' -f1); do
        echo " $seed_dos_names $file " | grep -q " $dos " ||
            leftovers="$leftovers${leftovers:+,}$dos($(entry_field "$entries" "$dos" 3))"
    done
    fsck.vfat -n "$dir/fat.img" >"$dir/fsck.log" 2>&1
    fsck=$(awk '
        /^fsck\.fat [0-9]|files, .* clusters$|^Leaving filesystem unchanged|^ *Automatically removing dirty bit/ { next }
        /^Dirty bit is set|^ *and some data may be corrupt|^1\) Remove dirty bit|^2\) No action/ { next }
        /^ *Using (first|second) FAT|^ *Truncating file to|^ *Auto-correcting/ { next }
        # FAT32 keeps its dirty flag in byte 65 of the boot sector, not of the backup.
        /^There are differences between boot sector and its backup|^This is mostly harmless/ { next }
        /^ *65:01\/00$|^ *Not automatically fixing this/ { next }
        /^Free cluster summary wrong/ { found["fsinfo-count"] = 1; next }
        /share clusters/ { found["cross-link"] = 1; next }
        /FATs differ/ { found["fats-differ"] = 1; next }
        /unused cluster|Reclaimed/ { found["lost-clusters"] = 1; next }
        /free cluster|Bad cluster chain|cluster chain length/ { found["broken-chain"] = 1; next }
        /^\// { next }
        NF { found["other"] = 1 }
        END {
            out = ""
            for (name in found) out = out (out == "" ? "" : ",") name
            print out == "" ? "clean" : out
        }' "$dir/fsck.log")
    kernel=$(grep '^vm: kernel \|^vm: volume read-only\|^vm: unreadable' "$dir/check.txt" |
        grep -v 'not properly unmounted' | head -n 1 |
        sed 's/^vm: //; s/^kernel \[[ 0-9.]*\] FAT-fs ([a-z]*): /kernel /; s/error, //; s/ (i_pos [0-9]*)//; s/|/ /g')
    echo "$bytes|$load|${leftovers:-none}|$fsck|${kernel:-ok}"
}
seed_dos_names="OC3.DAT PRINTER.SYS XMENU.MO5 XMENU.TO7"

# One cut: the variant's machine killed before the INDEX-th of its writes, then the check
# boot, then the line "step cache fat index region|outcome".
cut_once() {  # step cache fat index
    dir=$work/cut-$1-$2-$3-$4
    # shellcheck disable=SC2046
    set -- "$1" "$2" "$3" "$4" $(sed -n "$4p" "$work/writes-$1-$2-$3")
    call=$5 ordinal=$6 expected="$5 $6 $7 $8" region=${10}
    tries=0
    while :; do
        tries=$((tries + 1))
        fresh_disks "$dir" "$3"
        machine "$dir" "$2" cut "$1" timeout 300 strace -f -qq -y -s 0 -o "$dir/killed" \
            -e trace=pwrite64,pwritev,pwritev2 -e inject="$call":signal=KILL:when="$ordinal" \
            -P "$dir/fat.img" -P "$dir/mark.img" -P "$dir/state.img"
        last=$(writes_of "$dir/killed" | tail -n 1 | awk '{ print $1, $2, $3, $4 }')
        # The machine writes in the same order each time but for a rare writeback from a
        # kernel thread: a cut that lands elsewhere is tried again.
        [ "$last" != "$expected" ] && [ $tries -lt 3 ] && continue
        break
    done
    machine "$dir" "$2" check "$1" timeout 300
    if [ "$last" != "$expected" ]; then
        outcome="cut elsewhere ($last, not $expected)||||"
    else
        outcome=$(judge "$dir" "$1")
    fi
    echo "$1 $2 $3 $4 $region|$outcome"
    [ -n "${FAT_TEST_KEEP:-}" ] || rm -rf "$dir"
}

# The variants traced and their cuts ("step cache fat index" lines). The quick scope pairs
# each of the first three steps with one cache mode and one FAT, and cuts before the first
# four writes (the journal and its sync), one a third of the way in, the middle one and
# the last.
if [ "$scope" = sweep ]; then
    variants=$(for s in $(seq 1 "$(printf '%s\n' "$cut_steps" | wc -l)"); do
        for cache in writeback none writethrough directsync unsafe; do
            for fat in 12 16 32; do echo "$s $cache $fat"; done
        done
    done)
else
    variants="1 writeback 12
2 none 16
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
        printf '%s\n' 1 2 3 4 $((count / 3 + 1)) $((count / 2 + 1)) "$count" |
            awk -v n="$count" '$1 >= 1 && $1 <= n && !seen[$1]++'
    fi | sed "s/^/$s $cache $fat /" >>"$work/cuts"
done <"$work/variants"

total=$(wc -l <"$work/cuts")
echo "$label: $total cuts, $jobs machines at once, $accelerator" >&2
in_parallel "$work/cuts" cut_once
sort -k1,1n -k2,2 -k3,3n -k4,4n "$work/gathered" >"$work/results"
[ "$(wc -l <"$work/results")" -eq "$total" ] ||
    fail "$(wc -l <"$work/results") of the $total cuts came to an end"

# The table: step, cache mode, FAT, the write cut before (its index, where it falls), what
# the cut left; then the counts of each outcome. A creation cut between the FAT and its copy
# may leave them differing (the kernel writes one then the other), and on FAT32 its free
# count in FSInfo behind (the kernel writes it later): that alone is not the program's.
broken=0
row='%-16s %-12s %-3s %5s %-10s %-7s %-8s %-26s %-20s %s\n'
printf "$row" step cache fat write region bytes load leftovers fsck kernel
while IFS='|' read -r where bytes load leftovers fsck kernel; do
    set -- $where
    what=$(printf '%s\n' "$cut_steps" | sed -n "$1p" | cut -d'|' -f1)
    kind=$(printf '%s\n' "$cut_steps" | sed -n "$1p" | cut -d'|' -f4)
    printf "$row" "$what" "$2" "$3" "$4" "$5" "$bytes" "$load" "$leftovers" "$fsck" "$kernel"
    case "$kind|$bytes|$load|$leftovers|$fsck|$kernel" in
        save\|new\|ok\|none\|clean\|ok | save\|old\|ok\|none\|clean\|ok) ;;
        create\|new\|ok\|none\|clean\|ok | create\|absent\|ok\|none\|clean\|ok) ;;
        create\|new\|ok\|none\|fats-differ\|ok | create\|absent\|ok\|none\|fats-differ\|ok) ;;
        create\|new\|ok\|none\|fsinfo-count\|ok | create\|absent\|ok\|none\|fsinfo-count\|ok) ;;
        *) broken=$((broken + 1)) ;;
    esac
done <"$work/results"
echo "$label: outcomes (bytes|load|leftovers|fsck|kernel):"
cut -d'|' -f2- "$work/results" | sed 's/([^)]*)//g' | sort | uniq -c | sort -rn
[ "$broken" -eq 0 ] ||
    fail "$broken of $total power cuts left a file that does not load, mixed bytes, a file of the program's, or a volume that fsck.vfat or the kernel finds broken"
[ "$failures" -eq 0 ] && echo "$label: $total power cuts, each left the old or the new file, loading, and nothing of the program's"
[ "$failures" -eq 0 ]
