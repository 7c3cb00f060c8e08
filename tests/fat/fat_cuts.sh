# Shared by the tests that cut a save or a creation short on a FAT disk (sourced after
# fat_common.sh): the steps cut, the files they change, and what a cut left on the disk.
seed_dos_names="OC3.DAT PRINTER.SYS XMENU.MO5 XMENU.TO7"

# The steps cut: "what|keys|file|save or create|keys that then load the file". The saves of
# PRINTER.SYS and OC3.DAT change both sectors of their file (the fixtures below); the first
# three steps are the quick ones.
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
# The seeded directory of the cuts, in $work/seed: the server's files, with the fixtures
# below for PRINTER.SYS and OC3.DAT; and the new bytes of each step, what an uninterrupted
# run leaves in an ordinary directory, in $work/new-STEP. A save whose new bytes leave a
# sector as it was would not show a mix: that fails the test.
seed_cut_directory() {
    seed_directory "$work/seed"
    wide_printer_file "$work/samples/printer.sys" "$work/seed/PRINTER.SYS"
    full_network_file "$work/samples/oc3.dat" "$work/seed/OC3.DAT"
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
}
# A FAT disk image holding the seeded directory, attributes as the server's.
cut_image() {  # image kibibytes mkfs.vfat-option...
    image=$1 size=$2
    shift 2
    mkfs.vfat "$@" -C "$image" "$size" >/dev/null || exit 1
    for name in $seed_names; do
        mcopy -i "$image" "$work/seed/$name" "::$name" || exit 1
    done
    mattrib -i "$image" +h +s ::OC3.DAT && mattrib -i "$image" +r ::Xmenu.to7 || exit 1
}

# The layout of a FAT disk from its boot sector, kept under a name for region_of: "name
# first-fat-sector fat-sectors fats root-sectors" in $work/layouts.
little_endian() {  # file offset size
    od -An -tu1 -j "$2" -N "$3" "$1" | awk '{ for (i = NF; i >= 1; i--) value = value * 256 + $i } END { print value }'
}
fat_layout() {  # name image
    per_fat=$(little_endian "$2" 22 2)
    [ "$per_fat" -ne 0 ] || per_fat=$(little_endian "$2" 36 4)
    root=$((($(little_endian "$2" 17 2) * 32 + 511) / 512))
    echo "$1 $(little_endian "$2" 14 2) $per_fat $(little_endian "$2" 16 1) $root" >>"$work/layouts"
}
# Where a write falls: the boot sector and what the reserved sectors hold (FAT32's FSInfo
# and backup), the FAT, its copy, the root directory, a sector of the data; the other disks
# by name.
region_of() {  # layout-name disk offset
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

# What a cut left, as "bytes|load|leftovers|fsck|kernel": bytes old, new, absent (a
# creation), missing (a save) or mixed; load ok, refused, hung (+fsck when the program
# names fsck); the program's own files left on the FAT disk or in its state directory;
# fsck clean (but for the dirty bit) or what it found; the kernel's FAT errors. DIRECTORY
# holds fat.img and check.log, the next start's report in lines "vm: load status N",
# "vm: load refused", "vm: state holds NAME", "vm: done"...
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
    # A journal the next start left in the state directory is one no start will find again.
    for left in $(sed -n 's/^vm: state holds //p' "$dir/check.txt"); do
        leftovers="$leftovers${leftovers:+,}state($left)"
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
    kernel_said=$(grep '^vm: kernel \|^vm: volume read-only\|^vm: unreadable' "$dir/check.txt" |
        grep -v 'not properly unmounted' | head -n 1 |
        sed 's/^vm: //; s/^kernel \[[ 0-9.]*\] FAT-fs ([a-z]*): /kernel /; s/error, //; s/ (i_pos [0-9]*)//; s/|/ /g')
    echo "$bytes|$load|${leftovers:-none}|$fsck|${kernel_said:-ok}"
}

# The table of RESULTS ("step where... region|bytes|load|leftovers|fsck|kernel" lines),
# the counts of each outcome, and a failure for each cut that left anything but old or new
# bytes (only new once the step has ended: region "mark"), a file that loads, nothing of
# the program's and a clean volume. A creation cut
# between the FAT and its copy may leave them differing (the kernel writes one then the
# other), and on FAT32 its free count in FSInfo behind (the kernel writes it later): that
# alone is not the program's.
outcome_table() {  # results what-a-cut-is header-of-where
    broken=0 total=0
    row='%-16s %-28s %-7s %-8s %-26s %-20s %s\n'
    printf "$row" step "$3" bytes load leftovers fsck kernel
    while IFS='|' read -r where bytes load leftovers fsck kernel_said; do
        total=$((total + 1))
        s=${where%% *}
        what=$(printf '%s\n' "$cut_steps" | sed -n "${s}p" | cut -d'|' -f1)
        kind=$(printf '%s\n' "$cut_steps" | sed -n "${s}p" | cut -d'|' -f4)
        printf "$row" "$what" "${where#* }" "$bytes" "$load" "$leftovers" "$fsck" "$kernel_said"
        # A cut once the step has ended (at the mark after it) comes after a save or a
        # creation said done: only the new bytes will do.
        case "$(printf '%s\n' "$where" | awk '{ print $NF }')|$bytes" in
            mark\|new) ;;
            mark\|*) broken=$((broken + 1)) && continue ;;
        esac
        # A creation's FAT reaches the disk before its entry, as DOS writes it: a cut between
        # them leaves clusters no entry uses (CHKDSK reclaims them), never an entry whose chain
        # is free. The FAT's copy and FSInfo's count are the kernel's own later writes.
        creation_fsck=$(printf '%s' "$fsck" | tr ',' '\n' |
            grep -v -x -e clean -e fats-differ -e fsinfo-count -e lost-clusters)
        case "$kind|$bytes|$load|$leftovers|$fsck|$kernel_said" in
            save\|new\|ok\|none\|clean\|ok | save\|old\|ok\|none\|clean\|ok) ;;
            create\|new\|ok\|none\|clean\|ok) ;;
            create\|new\|ok\|none\|fats-differ\|ok | create\|new\|ok\|none\|fsinfo-count\|ok) ;;
            create\|absent\|ok\|none\|*\|ok) [ -z "$creation_fsck" ] || broken=$((broken + 1)) ;;
            *) broken=$((broken + 1)) ;;
        esac
    done <"$1"
    echo "$label: outcomes (bytes|load|leftovers|fsck|kernel):"
    cut -d'|' -f2- "$1" | sed 's/([^)]*)//g' | sort | uniq -c | sort -rn
    [ "$broken" -eq 0 ] ||
        fail "$broken of $total $2 left a file that does not load, mixed bytes, a file of the program's, or a volume that fsck.vfat or the kernel finds broken"
}
