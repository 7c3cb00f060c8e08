#!/bin/sh
# Runs the benchmarks of a build tree: bench/run.sh BUILD (default: build).
#
# Each measurement is one function below; add a function and call it at the end to extend.
set -eu

BUILD=${1:-build}
case $BUILD in /*) ;; *) BUILD=$(pwd)/$BUILD ;; esac

# Time per operation of the printer file: load, unpack, pack and safe save of a full
# 936-byte configuration, in a scratch directory of the build tree (its disk's fsync cost).
printer_timings() {
    echo "== printer file: time per operation"
    "$BUILD/orbiconf_printer_bench" "$BUILD"
}

# The system calls of one save of printer.sys: one hidden temporary created beside it, one
# fsync of the temporary, one rename over the file, one fsync of the directory. Run by hand:
#   strace -f -e trace=openat,write,fsync,rename,renameat,renameat2,unlink,unlinkat \
#       build/orbiconf_printer_bench --save-once DIR
printer_save_syscalls() {
    echo "== printer file: system calls of one load and one save"
    if ! command -v strace >/dev/null 2>&1; then
        echo "strace not installed: skipped"
        return 0
    fi
    dir=$(mktemp -d "$BUILD/printer-strace-XXXXXX")
    "$BUILD/orbiconf_printer_bench" --write-file "$dir"
    trace="$dir.trace"
    strace -f -o "$trace" -e trace=openat,write,fsync,rename,renameat,renameat2,unlink,unlinkat \
        "$BUILD/orbiconf_printer_bench" --save-once "$dir"
    # Only the calls on the scratch directory and the descriptors it opened.
    grep -v -e '/etc/' -e '/lib' -e '/usr/' -e '/proc/' -e '+++ exited' "$trace" \
        | sed -e "s|$dir|DIR|g" -e 's/^[0-9]* *//'
    echo "-- counts (strace -c)"
    strace -f -c -o "$trace" -e trace=openat,fsync,rename,renameat,renameat2 \
        "$BUILD/orbiconf_printer_bench" --save-once "$dir"
    cat "$trace"
    rm -rf "$dir" "$trace"
}

# Time per operation of the program-menu file: load, page redraw, safe save, printout and
# creation from a reference, on a full table of 20 labels.
label_timings() {
    echo "== program-menu file: time per operation"
    "$BUILD/orbiconf_label_bench" "$BUILD"
}

# Time per operation of the network file: load, page redraws (bytes and writes each) and the
# safe save of the sample OC3.DAT.
network_timings() {
    echo "== network file: time per operation"
    "$BUILD/orbiconf_network_bench" "$BUILD"
}

# The same timings on a FAT image mounted through fusefat, where a save writes in place
# under its rollback journal and reads the file back: the journal's cost beside the plain
# directory's rename. Skipped where fusefat cannot mount.
printer_timings_on_fat() {
    echo "== printer file on FAT through fusefat: time per operation"
    for tool in mkfs.vfat fusefat fusermount; do
        command -v "$tool" >/dev/null 2>&1 || { echo "$tool not installed: skipped"; return 0; }
    done
    fat=$(mktemp -d "$BUILD/printer-fat-XXXXXX")
    mkdir "$fat/mnt"
    if ! mkfs.vfat -C "$fat/fat.img" 8192 >/dev/null 2>&1 ||
        ! fusefat -o rw+ "$fat/fat.img" "$fat/mnt" >/dev/null 2>&1; then
        echo "no FAT image can be mounted through fusefat here: skipped"
        rm -rf "$fat"
        return 0
    fi
    "$BUILD/orbiconf_printer_bench" "$fat/mnt" || true
    fusermount -u "$fat/mnt" 2>/dev/null || fusermount -uz "$fat/mnt" 2>/dev/null || true
    rm -rf "$fat"
}

# --image on a 32 MiB FAT16 image made by mkfs.vfat: the start-up to the menu beside the same
# start in a plain directory (stdin not a terminal: the menu, then Q), and the bytes written
# per save of PRINTER.SYS.
image_costs() {
    echo "== disk image: start-up and the bytes of a save"
    if ! command -v mkfs.vfat >/dev/null 2>&1 || ! command -v mcopy >/dev/null 2>&1; then
        echo "mkfs.vfat or mcopy not installed: skipped"
        return 0
    fi
    dir=$(mktemp -d "$BUILD/image-bench-XXXXXX")
    "$BUILD/orbiconf-samples" "$dir" >/dev/null
    mkfs.vfat -C "$dir/disk.img" 32768 >/dev/null
    mcopy -i "$dir/disk.img" "$dir/printer.sys" "$dir/oc3.dat" "$dir/xmenu.mo5" ::/
    runs=300
    # Nanoseconds of one run of the command, input "q".
    one_run() {
        start=$(date +%s%N)
        printf 'q' | "$@" >/dev/null 2>&1
        echo $(($(date +%s%N) - start))
    }
    plain=0
    image=0
    i=0
    cd "$dir"
    # Interleaved, so that the machine's load weighs on both alike.
    while [ $i -lt $runs ]; do
        plain=$((plain + $(one_run "$BUILD/orbiconf")))
        image=$((image + $(one_run "$BUILD/orbiconf" --image disk.img)))
        i=$((i + 1))
    done
    cd - >/dev/null
    echo "menu and Q, $runs runs each, interleaved: plain directory $((plain / runs / 1000)) us," \
        "32 MiB FAT16 image $((image / runs / 1000)) us a run" \
        "($(((image - plain) * 100 / (plain > 0 ? plain : 1))) % more)"
    "$BUILD/orbiconf_image_bench" "$dir/disk.img"
    rm -rf "$dir"
}

# --image on the same 32 MiB FAT16 disk in each format qemu-img makes: the start-up to the
# menu and Q beside the raw image's, interleaved. VHD is read here; the others start QEMU's
# daemon and its FUSE export, whose start is their own.
format_costs() {
    echo "== disk formats: start-up beside the raw image"
    if ! command -v qemu-img >/dev/null 2>&1 || ! command -v mkfs.vfat >/dev/null 2>&1; then
        echo "qemu-img or mkfs.vfat not installed: skipped"
        return 0
    fi
    dir=$(mktemp -d "$BUILD/format-bench-XXXXXX")
    "$BUILD/orbiconf-samples" "$dir" >/dev/null
    mkfs.vfat -C "$dir/disk.raw" 32768 >/dev/null
    mcopy -i "$dir/disk.raw" "$dir/printer.sys" "$dir/oc3.dat" "$dir/xmenu.mo5" ::/
    qemu-img convert -f raw -O vpc -o subformat=fixed "$dir/disk.raw" "$dir/fixed.vhd"
    qemu-img convert -f raw -O vpc "$dir/disk.raw" "$dir/dynamic.vhd"
    for format in qcow2 vmdk vdi vhdx; do
        qemu-img convert -f raw -O $format "$dir/disk.raw" "$dir/disk.$format"
    done
    one_run() {
        start=$(date +%s%N)
        printf 'q' | "$@" >/dev/null 2>&1
        echo $(($(date +%s%N) - start))
    }
    for image in fixed.vhd dynamic.vhd disk.qcow2 disk.vmdk disk.vdi disk.vhdx; do
        case $image in *.vhd) runs=200 ;; *) runs=20 ;; esac
        raw=0
        other=0
        i=0
        while [ $i -lt $runs ]; do
            raw=$((raw + $(one_run "$BUILD/orbiconf" --image "$dir/disk.raw")))
            other=$((other + $(one_run "$BUILD/orbiconf" --image "$dir/$image")))
            i=$((i + 1))
        done
        ratio=$((other * 100 / (raw > 0 ? raw : 1)))
        printf '%s: %d us a run, raw %d us (x %d.%02d), %d runs each\n' "$image" \
            $((other / runs / 1000)) $((raw / runs / 1000)) $((ratio / 100)) $((ratio % 100)) $runs
    done
    rm -rf "$dir"
}

printer_timings
printer_timings_on_fat
printer_save_syscalls
image_costs
format_costs
label_timings
"$(dirname "$0")/label_keys.sh" "$BUILD"
network_timings
"$(dirname "$0")/spine.sh" "$BUILD"
"$(dirname "$0")/first_frame.sh" "$BUILD"
