#!/bin/sh
# The real program killed before each file call of a save and of a creation (strace stops
# the call and sends SIGKILL), in an ordinary directory and on a FAT image through fusefat:
# the next start, which loads that file, must find the old or the new bytes under the same
# name (the same 8.3 name on FAT), and no file of the program's own may be left behind.
# Usage: fat_kill_test.sh ORBICONF ORBICONF_SAMPLES
set -u
# No tool of this script takes the terminal, not even one run under a time limit.
[ -t 0 ] && exec </dev/null
. "$(dirname "$0")/../../tools/bounded.sh"
orbiconf=$1
samples=$2
label=fat.kill
. "$(dirname "$0")/fat_common.sh"

need_tools strace mkfs.vfat mcopy mdir mattrib fsck.vfat mountpoint
if ! strace -o /dev/null true 2>/dev/null; then
    echo "fat.kill: strace cannot trace here (no ptrace), the kill sweep cannot be tried" >&2
    exit 77
fi
make_work
# LeakSanitizer stops the world with ptrace, which a traced program cannot.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0"

# The calls that change a file, a directory or a lock, or end a descriptor.
file_calls=openat,creat,write,pwrite64,writev,pwritev,pwritev2,fsync,fdatasync,ftruncate
file_calls=$file_calls,truncate,fallocate,rename,renameat,renameat2,link,linkat,unlink,unlinkat
file_calls=$file_calls,close,fchmod,fchmodat,fchown,fchownat,flock,mkdir

# Each call of a trace (strace -y) made on a file of DIRECTORY, as "call ordinal target": the
# ordinal counts that call's invocations in the whole trace, as strace's injection does.
calls_on() {  # trace directory
    awk -v dir="$2" '
        function target(args,   path) {
            if (match(args, /^AT_FDCWD<[^>]*>, "/)) {
                args = substr(args, RLENGTH + 1)
                path = substr(args, 1, index(args, "\"") - 1)
                return path ~ /^\// ? path : dir "/" path
            }
            if (match(args, /^"[^"]*"/)) {
                path = substr(args, 2, RLENGTH - 2)
                return path ~ /^\// ? path : dir "/" path
            }
            if (match(args, /^[0-9]+<[^>]*>/)) return substr(args, index(args, "<") + 1, RLENGTH - index(args, "<") - 1)
            return ""
        }
        match($0, /^[a-z0-9_]+\(/) {
            call = substr($0, 1, RLENGTH - 1)
            seen[call]++
            path = target(substr($0, RLENGTH + 1))
            gsub(/orbiconf-[A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9]$/, "orbiconf-XXXXXX", path)
            if (index(path, dir) == 1) print call, seen[call], path
        }' "$1"
}

# Programs of our own left in a directory: temporaries, journals.
leftovers_in() {  # directory
    ls -A "$1" | grep 'orbiconf-' | tr '\n' ' '
}

# The directory the runs work in, fresh for each kill: an ordinary one (beside the test's
# files, or in a tmpfs), or a copy of the seeded image mounted through fusefat.
prepare() {  # driver
    case $1 in
        plain | tmpfs)
            work_dir=$work/plain
            [ "$1" = plain ] || work_dir=$tmpfs_dir/plain
            rm -rf "$work_dir" && seed_directory "$work_dir" ;;
        fusefat)
            work_dir=$work/fat
            mkdir -p "$work_dir" && cp "$work/pristine.img" "$work/fat.img" &&
                fusefat -o rw+ "$work/fat.img" "$work_dir" >/dev/null 2>&1 && mountpoint -q "$work_dir" ||
                { echo "fat.kill: cannot mount the image through FUSE" >&2; exit 1; }
            mounted=" $work_dir" ;;
    esac
}
finish() {  # driver
    [ "$1" = fusefat ] || return 0
    fusermount -u "$work_dir" || fail "fusefat does not unmount"
    mounted=""
}

# After a kill and a later start: FILE holds OLD or NEW (for a creation OLD is "absent"),
# under its own name, and nothing of the program's is left.
check_after_kill() {  # driver what file old new
    if [ "$1" != fusefat ]; then
        found=$(twin_file "$work_dir" "$3")
        left=$(leftovers_in "$work_dir")
        [ -z "$left" ] || fail "$2: left behind: $left"
    else
        entries=$(image_entries "$work/fat.img")
        found=$work/from-image
        rm -f "$found"
        [ -z "$(entry_field "$entries" "$3" 1)" ] || mcopy -n -i "$work/fat.img" "::$3" "$found" 2>/dev/null
        for dos in $(echo "$entries" | cut -d'|' -f1); do
            echo " $seed_dos_names $3 " | grep -q " $dos " ||
                fail "$2: left behind on the image: $dos ($(entry_field "$entries" "$dos" 3))"
        done
        fsck.vfat -n "$work/fat.img" >"$work/fsck.log" 2>&1 || fail "$2: fsck.vfat -n: $(tr '\n' ' ' <"$work/fsck.log")"
    fi
    if [ ! -e "$found" ]; then
        [ "$4" = absent ] || fail "$2: $3 is missing under its name"
    elif ! cmp -s "$found" "$5" && { [ "$4" = absent ] || ! cmp -s "$found" "$4"; }; then
        fail "$2: $3 holds neither the old nor the new bytes ($(wc -c <"$found") bytes)"
    fi
}

# Every call of one step on one driver: a full run traced, then one run killed before each
# of its file calls, each followed by a start that loads the file.
sweep() {  # driver step
    driver=$1
    what=$(step_field "$2" 1)
    keys=$(step_field "$2" 2)
    file=$(step_field "$2" 3)
    old=$work/seed/$(basename "$(twin_file "$work/seed" "$file")")
    [ -e "$old" ] || old=absent
    new=$work/new/$file
    prepare "$driver"
    dir=$(cd "$work_dir" && pwd -P)
    fs_type=$(stat -f -c %T "$dir")
    (cd "$dir" && printf "$keys" | TERM=vt100 bounded 20 strace -y -o "$work/trace" -e trace=$file_calls \
        "$orbiconf" --printer /dev/null >/dev/null 2>&1) || fail "$what on $driver: the traced run failed"
    finish "$driver"
    calls_on "$work/trace" "$dir" >"$work/calls"
    count=$(wc -l <"$work/calls")
    [ "$count" -gt 0 ] || fail "$what on $driver: no file call seen in the trace"
    index=0
    while read -r call ordinal target; do
        index=$((index + 1))
        at="$what on $driver, killed before call $index of $count ($call on $(basename "$target"))"
        prepare "$driver"
        (cd "$dir" && printf "$keys" | TERM=vt100 bounded 20 strace -y -o "$work/killed" -e trace="$call" \
            -e inject="$call":error=EIO:signal=KILL:when="$ordinal" \
            "$orbiconf" --printer /dev/null >/dev/null 2>&1)
        if ! grep -q 'killed by SIGKILL' "$work/killed"; then
            fail "$at: the run was not killed"
        elif [ "$(calls_on "$work/killed" "$dir" | tail -n 1)" != "$call $ordinal $target" ]; then
            fail "$at: the run was killed elsewhere: $(grep -v '+++' "$work/killed" | tail -n 1)"
        fi
        status=$(run_keys "$dir" "$(load_keys "$file")")
        [ "$status" -lt 124 ] || fail "$at: the next start hung or crashed (status $status)"
        finish "$driver"
        check_after_kill "$driver" "$at" "$file" "$old" "$new"
    done <"$work/calls"
    echo "$label: $what on $driver ($fs_type): $count calls swept" >&2
}

printer_save=$(printf '%s\n' "$steps" | grep '^printer save|')
menu_creation=$(printf '%s\n' "$steps" | grep '^menu creation from xmenu.mo5|')

# The new bytes: what an uninterrupted run leaves in an ordinary directory.
seed_directory "$work/seed"
seed_directory "$work/new"
for step in "$printer_save" "$menu_creation"; do
    status=$(run_keys "$work/new" "$(step_field "$step" 2)")
    [ "$status" -eq 0 ] || fail "$(step_field "$step" 1): status $status"
done
seed_dos_names="OC3.DAT PRINTER.SYS XMENU.MO5 XMENU.TO7"

sweep plain "$printer_save"
sweep plain "$menu_creation"
if [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ] && tmpfs_dir=$(mktemp -d /dev/shm/orbiconf-kill.XXXXXX); then
    scratch_directories=$tmpfs_dir
    sweep tmpfs "$printer_save"
    sweep tmpfs "$menu_creation"
    rm -rf "$tmpfs_dir"
fi
if [ -e /dev/fuse ] && command -v fusefat >/dev/null 2>&1; then
    seed_image "$work/pristine.img"
    sweep fusefat "$printer_save"
    sweep fusefat "$menu_creation"
else
    echo "$label: no FUSE here, the sweep ran in an ordinary directory only" >&2
fi

[ "$failures" -eq 0 ] && echo "$label: killed at any call, the next start found old or new bytes and nothing left"
[ "$failures" -eq 0 ]
