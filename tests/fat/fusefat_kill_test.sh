#!/bin/sh
# The fusefat daemon killed (SIGKILL, from strace) before each of its writes to the image
# during a save and a creation, as when the daemon dies under a mounted FAT disk: the
# program's calls then fail, the dead mount is undone, and the next start, through a fresh
# fusefat whose mount has another device number (another FUSE mount is held meanwhile, as
# mounts may come in another order after a restart), loads the file once. The image must
# then hold the old or the new bytes, the file must load, nothing of the program's may be
# left (no journal or temporary, on the image or in the state directory; no .fuse_hidden
# file, which DOS lists as ~1), and fsck.vfat -n must find the image clean.
# Usage: fusefat_kill_test.sh ORBICONF ORBICONF_SAMPLES [quick|sweep]
#   quick (the default): the first three steps (two saves and a creation); sweep: all.
set -u
# No tool of this script takes the terminal, not even one run under a time limit.
[ -t 0 ] && exec </dev/null
orbiconf=$1
samples=$2
scope=${3:-quick}
label=fat.fusefat_kill
. "$(dirname "$0")/fat_common.sh"
. "$(dirname "$0")/fat_cuts.sh"

need_tools strace fusefat fusermount mountpoint mkfs.vfat mcopy mdir mattrib fsck.vfat
if [ ! -e /dev/fuse ]; then
    echo "$label: no FUSE here" >&2
    exit 77
fi
if ! strace -o /dev/null true 2>/dev/null; then
    echo "$label: strace cannot trace here (no ptrace), the daemon cannot be killed at a write" >&2
    exit 77
fi
make_work
seed_cut_directory
cut_image "$work/fat.img" 1440
fat_layout floppy "$work/fat.img"

# fusefat on DIRECTORY/fat.img at DIRECTORY/mnt, in the foreground and single-threaded
# (its writes then come in one order), under the command given; returns once mounted.
mount_image() {  # directory command...
    dir=$1
    shift
    mkdir -p "$dir/mnt"
    "$@" fusefat -f -s -o rw+ "$dir/fat.img" "$dir/mnt" >"$dir/fusefat.log" 2>&1 &
    daemon=$!
    mounted=" $dir/mnt"
    waited=0
    until mountpoint -q "$dir/mnt"; do
        kill -0 $daemon 2>/dev/null && [ $waited -lt 100 ] || return 1
        sleep 0.1
        waited=$((waited + 1))
    done
}
# A daemon that does not end within 5 s of the unmount (one that spins on a broken chain)
# is killed.
unmount_image() {  # directory
    fusermount -u "$1/mnt" 2>/dev/null || fusermount -uz "$1/mnt" 2>/dev/null
    waited=0
    while kill -0 $daemon 2>/dev/null && [ $waited -lt 50 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    kill -KILL $daemon 2>/dev/null
    wait $daemon 2>/dev/null
    mounted=""
}

# Another FUSE mount held while the next start's daemon mounts, so that its mount gets
# another device number than the killed one had, as it may after the machine restarts.
spacer_mount() {
    mkdir -p "$work/spacer"
    [ -e "$work/spacer.img" ] || mkfs.vfat -C "$work/spacer.img" 1440 >/dev/null || exit 1
    fusefat -f -s -o ro "$work/spacer.img" "$work/spacer" >/dev/null 2>&1 &
    spacer=$!
    waited=0
    until mountpoint -q "$work/spacer"; do
        kill -0 $spacer 2>/dev/null && [ $waited -lt 100 ] || { fail "the spacer mount fails"; return 1; }
        sleep 0.1
        waited=$((waited + 1))
    done
}
spacer_unmount() {
    fusermount -u "$work/spacer" 2>/dev/null || fusermount -uz "$work/spacer" 2>/dev/null
    wait $spacer 2>/dev/null
}

# The daemon's writes to the image, from an strace -y trace of write and lseek: "call
# ordinal offset size", the ordinal counting that call's invocations on the image.
daemon_writes() {  # trace
    awk '
        match($0, /^(lseek|write|pwrite64)\(/) {
            call = substr($0, 1, RLENGTH - 1)
            result = $NF
            if (call == "lseek") { at = result; next }
            seen[call]++
            offset = call == "pwrite64" ? $(NF - 2) : at
            sub(/\).*/, "", offset)
            print call, seen[call], offset, result
            if (call == "write" && result ~ /^[0-9]+$/) at += result
        }' "$1"
}

steps_cut=$(printf '%s\n' "$cut_steps" | wc -l)
[ "$scope" = sweep ] || steps_cut=3
: >"$work/results"
for s in $(seq 1 "$steps_cut"); do
    line=$(printf '%s\n' "$cut_steps" | sed -n "${s}p")
    what=$(printf '%s\n' "$line" | cut -d'|' -f1)
    keys=$(printf '%s\n' "$line" | cut -d'|' -f2)
    load=$(printf '%s\n' "$line" | cut -d'|' -f5)
    # The step traced whole: the daemon's writes during it.
    dir=$work/trace-$s
    mkdir -p "$dir" && cp "$work/fat.img" "$dir/"
    mount_image "$dir" strace -qq -y -s 0 -o "$dir/trace" -e trace=lseek,write,pwrite64 -P "$dir/fat.img" ||
        { fail "$what: fusefat does not mount the image"; continue; }
    status=$(run_keys "$dir/mnt" "$keys")
    [ "$status" -eq 0 ] || fail "$what through fusefat: status $status"
    unmount_image "$dir"
    daemon_writes "$dir/trace" >"$work/writes-$s"
    count=$(wc -l <"$work/writes-$s")
    [ "$count" -gt 0 ] || fail "$what: no write of the daemon seen"
    index=0
    while read -r call ordinal offset size; do
        index=$((index + 1))
        dir=$work/kill-$s-$index
        mkdir -p "$dir" && cp "$work/fat.img" "$dir/"
        export XDG_STATE_HOME="$dir/state"
        mount_image "$dir" strace -qq -y -s 0 -o "$dir/killed" -e trace=lseek,write,pwrite64 \
            -e inject="$call":signal=KILL:when="$ordinal" -P "$dir/fat.img" ||
            { fail "$what, kill $index: fusefat does not mount the image"; continue; }
        run_keys "$dir/mnt" "$keys" >/dev/null
        unmount_image "$dir"
        grep -q 'killed by SIGKILL' "$dir/killed" || fail "$what, kill $index: the daemon was not killed"
        last=$(daemon_writes "$dir/killed" | tail -n 1 | awk '{ print $1, $2, $3 }')
        [ "$last" = "$call $ordinal $offset" ] ||
            fail "$what, kill $index: the daemon was killed at $last, not $call $ordinal $offset"
        # The next start, through a fresh daemon on another device number, in the report's
        # form judge reads.
        spacer_mount
        if mount_image "$dir"; then
            status=$(run_keys "$dir/mnt" "$load")
            {
                echo "vm: load status $status"
                grep -q 'ABSENT OU DEFECTUEUX' "$work/screen" && echo "vm: load refused"
                grep -q 'fsck' "$work/screen" && echo "vm: load names fsck"
                ls -A "$XDG_STATE_HOME/orbiconf" 2>/dev/null | sed 's/^/vm: state holds /'
                echo "vm: done"
            } >"$dir/check.log"
            unmount_image "$dir"
        else
            echo "vm: mount failed" >"$dir/check.log"
        fi
        spacer_unmount
        printf '%s %4s %-10s|%s\n' "$s" "$index" "$(region_of floppy fat "$offset")" "$(judge "$dir" "$s")" >>"$work/results"
        [ -n "${FAT_TEST_KEEP:-}" ] || rm -rf "$dir"
    done <"$work/writes-$s"
    echo "$label: $what: the daemon killed at each of its $count writes" >&2
done

outcome_table "$work/results" "daemon kills" "write region"
[ "$failures" -eq 0 ] && echo "$label: killed at any write, fusefat left the old or the new file, loading, and nothing of the program's"
[ "$failures" -eq 0 ]
