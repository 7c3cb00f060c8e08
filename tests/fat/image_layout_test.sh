#!/bin/sh
# The real program on disk images whose layout a real tool judges: volumes of 4084, 4085,
# 65524 and 65525 clusters (boot sectors written here, where mkfs.vfat refuses the sizes), a
# FAT32 file past cluster 65535, FAT12 chains ended by 0xFF8 to 0xFFE, the logical drives of
# an extended partition made by sfdisk, each saved and read back by mtools and checked by
# fsck.vfat -n; then what DOS would call damaged or could not open: a cross-linked file, a
# truncated floppy, exFAT, NTFS and GPT disks, a name DOS keeps for a device, each refused
# with its reason and the image left byte for byte; and the archive attribute that every
# write sets, read by mattrib.
# Usage: image_layout_test.sh ORBICONF ORBICONF_SAMPLES
set -u
# No tool of this script takes the terminal, not even one run under a time limit.
[ -t 0 ] && exec </dev/null
. "$(dirname "$0")/../../tools/bounded.sh"
orbiconf=$1
samples=$2
for tool in mkfs.vfat fsck.vfat mcopy mdir mattrib mshowfat sfdisk mkfs.exfat mkntfs dd od; do
    command -v "$tool" >/dev/null 2>&1 ||
        { echo "image layout: $tool is missing (tools/install-test-deps.sh)" >&2; exit 1; }
done
export LC_ALL=C

work=$(mktemp -d)
[ -n "${IMAGE_TEST_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

mkdir "$work/reference" "$work/plain"
(cd "$work/reference" && "$samples" .) || exit 1
cp "$work/reference"/* "$work/plain/"
right=$(printf '\033[C')
network_save="s\\r${right}+QOxq"
(cd "$work/plain" && printf "$network_save" | bounded 20 "$orbiconf" --printer /dev/null \
    >/dev/null 2>&1) || fail "network save in a directory"
cmp -s "$work/plain/oc3.dat" "$work/reference/oc3.dat" && fail "the network save changed nothing"

le() {  # file offset width value: the value's bytes written little-endian
    value=$4
    i=0
    bytes=""
    while [ $i -lt "$3" ]; do
        bytes="$bytes$(printf '\\%03o' $((value & 255)))"
        value=$((value >> 8))
        i=$((i + 1))
    done
    printf "$bytes" | dd of="$1" bs=1 seek="$2" conv=notrunc 2>/dev/null
}
read_le() {  # file offset width: the value read little-endian
    od -A n -t u1 -j "$2" -N "$3" "$1" | awk '{ v = 0; for (i = NF; i >= 1; i--) v = v * 256 + $i; print v }'
}

# A FAT volume of exactly CLUSTERS one-sector clusters, its entries BITS wide: the boot
# sector, the two FATs' first entries, and for FAT32 its root cluster, FSInfo and backup.
make_volume() {  # file bits clusters
    f=$1 bits=$2 n=$3
    if [ "$bits" -eq 32 ]; then reserved=32 root=0; else reserved=1 root=512; fi
    fat=$((((n + 2) * bits + 4095) / 4096))
    total=$((reserved + 2 * fat + root * 32 / 512 + n))
    rm -f "$f"
    truncate -s $((total * 512)) "$f"
    printf '\353\074\220MSWIN4.1' | dd of="$f" conv=notrunc 2>/dev/null
    le "$f" 11 2 512; le "$f" 13 1 1; le "$f" 14 2 $reserved; le "$f" 16 1 2; le "$f" 17 2 $root
    if [ "$bits" -ne 32 ] && [ $total -lt 65536 ]; then le "$f" 19 2 $total; else le "$f" 32 4 $total; fi
    le "$f" 21 1 248; le "$f" 24 2 32; le "$f" 26 2 2
    if [ "$bits" -eq 32 ]; then
        le "$f" 36 4 $fat; le "$f" 44 4 2; le "$f" 48 2 1; le "$f" 50 2 6; le "$f" 64 1 128
        le "$f" 66 1 41; le "$f" 67 4 305419896
        printf 'NO NAME    FAT32   ' | dd of="$f" bs=1 seek=71 conv=notrunc 2>/dev/null
        le "$f" 512 4 1096897106; le "$f" 996 4 1631679090; le "$f" 1000 4 4294967295
        le "$f" 1004 4 4294967295; le "$f" 1020 4 2857697280
    else
        le "$f" 22 2 $fat; le "$f" 36 1 128; le "$f" 38 1 41; le "$f" 39 4 305419896
        printf 'NO NAME    FAT%s   ' "$bits" | dd of="$f" bs=1 seek=43 conv=notrunc 2>/dev/null
    fi
    le "$f" 510 2 43605
    [ "$bits" -eq 32 ] && dd if="$f" of="$f" bs=512 count=2 seek=6 conv=notrunc 2>/dev/null
    for copy in 0 1; do
        base=$(((reserved + copy * fat) * 512))
        case $bits in
            12) le "$f" $base 3 16777208 ;;
            16) le "$f" $base 4 4294967288 ;;
            32) le "$f" $base 4 268435448; le "$f" $((base + 4)) 4 268435455
                le "$f" $((base + 8)) 4 268435455 ;;
        esac
    done
}

# The image's volume checked by fsck.vfat (which takes no offset).
fsck_clean() {  # what image [offset]
    if [ "${3:-0}" -eq 0 ]; then
        fsck.vfat -n "$2" >"$work/fsck.txt" 2>&1
    else
        dd if="$2" of="$work/volume.img" bs=512 skip=$(($3 / 512)) conv=sparse 2>/dev/null
        fsck.vfat -n "$work/volume.img" >"$work/fsck.txt" 2>&1
    fi
    status=$?
    rm -f "$work/volume.img"
    [ $status -eq 0 ] || fail "$1: fsck.vfat: $(tr '\n' ' ' <"$work/fsck.txt")"
}

# The network file saved in the image's volume as in a directory, read back by mtools.
network_saved() {  # what image [offset] [option...]
    what=$1 image=$2 offset=${3:-0}
    shift 2
    [ $# -gt 0 ] && shift
    printf "$network_save" | bounded 20 "$orbiconf" --image "$image" --printer /dev/null "$@" \
        >/dev/null 2>"$work/stderr" || fail "$what: status $? $(cat "$work/stderr")"
    rm -f "$work/out.dat"
    mcopy -n -i "$image@@$offset" ::/oc3.dat "$work/out.dat" || fail "$what: mcopy"
    cmp -s "$work/out.dat" "$work/plain/oc3.dat" || fail "$what: OC3.DAT differs from the directory's"
    fsck_clean "$what" "$image" "$offset"
}

# The cluster counts on each side of the two limits: the type is the one fsck.vfat reads.
for limit in "12 4084" "16 4085" "16 65524" "32 65525"; do
    set -- $limit
    image=$work/clusters-$2.img
    make_volume "$image" "$1" "$2"
    fsck.vfat -n -v "$image" 2>&1 | grep -q "$1 bit entries" || fail "$2 clusters: fsck reads no FAT$1"
    mcopy -i "$image" "$work/reference/xmenu.mo5" "$work/reference/oc3.dat" ::/ || fail "$2 clusters: mcopy"
    network_saved "$2 clusters" "$image"
done

# A FAT32 file past cluster 65535: a file of 65540 clusters before it, whose clusters the
# low word of OC3.DAT's first cluster names.
image=$work/past.img
make_volume "$image" 32 65700
head -c $((65540 * 512)) /dev/urandom >"$work/filler.bin"
mcopy -i "$image" "$work/filler.bin" ::/FILLER.BIN && mcopy -i "$image" "$work/reference/oc3.dat" ::/ ||
    fail "past 65535: mcopy"
first=$(mshowfat -i "$image" ::/oc3.dat | sed 's/.*<\([0-9]*\).*/\1/')
[ "$first" -gt 65535 ] || fail "past 65535: OC3.DAT starts at cluster $first"
network_saved "FAT32 file past cluster 65535" "$image"
mcopy -n -i "$image" ::/FILLER.BIN "$work/filler.out"
cmp -s "$work/filler.bin" "$work/filler.out" || fail "past 65535: the file of the low clusters changed"
rm -f "$work/filler.bin" "$work/filler.out" "$image"

# FAT12 chains ended by any mark from 0xFF8 up: read and saved, the mark kept.
for mark in 4088 4091 4094; do
    image=$work/mark-$mark.img
    mkfs.vfat -C "$image" 1440 >/dev/null && mcopy -i "$image" "$work/reference/oc3.dat" ::/ ||
        fail "mark $mark: mkfs.vfat, mcopy"
    last=$(mshowfat -i "$image" ::/oc3.dat | sed 's/.*-\([0-9]*\)>.*/\1/')
    at=$((last + last / 2))
    for fat in 512 5120; do  # the two FATs of a 1.44 MiB floppy
        pair=$(read_le "$image" $((fat + at)) 2)
        if [ $((last % 2)) -eq 0 ]; then
            pair=$(((pair & 61440) | mark))
        else
            pair=$(((pair & 15) | (mark << 4)))
        fi
        le "$image" $((fat + at)) 2 $pair
    done
    fsck_clean "mark $mark before the save" "$image"
    network_saved "FAT12 chain ended by $mark" "$image"
    pair=$(read_le "$image" $((512 + at)) 2)
    [ $((last % 2 == 0 ? pair & 4095 : pair >> 4)) -eq $mark ] || fail "mark $mark: not kept"
done

# The logical drives of an extended partition, as sfdisk makes them (DOS's D: and E:).
image=$work/logical.img
truncate -s 64M "$image"
printf 'label: dos\nstart=2048, size=20480, type=6\nstart=24576, size=100000, type=5\nstart=26624, size=20480, type=6\nstart=49152, size=40000, type=b\n' |
    sfdisk -q "$image" || fail "sfdisk"
for start in 2048 26624 49152; do
    mkfs.vfat -F 16 --offset $start "$image" 10240 >/dev/null 2>&1 || fail "mkfs.vfat at $start"
    mcopy -i "$image@@$((start * 512))" "$work/reference/oc3.dat" ::/ || fail "mcopy at $start"
done
network_saved "logical drive 5" "$image" $((26624 * 512)) --partition 5
network_saved "logical drive 6" "$image" $((49152 * 512)) --partition 6
mcopy -n -i "$image@@$((2048 * 512))" ::/oc3.dat "$work/out.dat"
cmp -s "$work/out.dat" "$work/reference/oc3.dat" || fail "logical drives: partition 1 changed"

# Refused, with the reason, the image left as it was: each "what|image|option|text|keys".
refused() {  # what image expected-text [option...] (keys in $keys)
    what=$1 image=$2 text=$3
    shift 3
    cp "$image" "$work/before.img"
    printf "${keys:-q}" | bounded 20 "$orbiconf" --image "$image" --printer /dev/null "$@" \
        >"$work/screen" 2>&1
    grep -q "$text" "$work/screen" || fail "$what: not said: $(tr '\033' '~' <"$work/screen" | tail -c 300)"
    cmp -s "$image" "$work/before.img" || fail "$what: the image changed"
    journal_of "$(dirname "$image")" "$(basename "$image")" >/dev/null && fail "$what: journal left"
}
keys=q refused "partition past the last" "$image" "partition 7 absente : le disque a les partitions 1, 2, 5 et 6" --partition 7

floppy=$work/floppy.img
mkfs.vfat -C "$floppy" 1440 >/dev/null
mcopy -i "$floppy" "$work/reference"/* ::/ || fail "floppy: mcopy"

# OTHER.MO5 given XMENU.MO5's first cluster: fsck sees the cross-link, orbiconf refuses both.
crossed=$work/crossed.img
cp "$floppy" "$crossed"
mcopy -i "$crossed" "$work/reference/xmenu.mo5" ::/OTHER.MO5
entry=$(grep -obUa "OTHER   MO5" "$crossed" | head -n 1 | cut -d: -f1)
le "$crossed" $((entry + 26)) 2 "$(mshowfat -i "$crossed" ::/xmenu.mo5 | sed 's/.*<\([0-9]*\).*/\1/')"
fsck.vfat -n "$crossed" >"$work/fsck.txt" 2>&1 && fail "cross-link: fsck.vfat finds nothing"
keys='l\rxq' refused "cross-linked XMENU.MO5" "$crossed" "FICHIER ABSENT OU DEFECTUEUX"
keys='lother.mo5\rxq' refused "cross-linked OTHER.MO5" "$crossed" "FICHIER ABSENT OU DEFECTUEUX"

head -c 1000000 "$floppy" >"$work/truncated.img"
refused "truncated floppy" "$work/truncated.img" "image tronqu.*e : 1000000 octets, son volume FAT en compte 1474560"
truncate -s 8M "$work/exfat.img"
mkfs.exfat "$work/exfat.img" >/dev/null 2>&1 || fail "mkfs.exfat"
refused "exFAT" "$work/exfat.img" "volume exFAT : orbiconf ne lit que FAT12, FAT16 et FAT32"
truncate -s 8M "$work/ntfs.img"
mkntfs -F -Q -q "$work/ntfs.img" >/dev/null 2>&1 || fail "mkntfs"
refused "NTFS" "$work/ntfs.img" "volume NTFS : orbiconf ne lit que FAT12, FAT16 et FAT32"
truncate -s 8M "$work/gpt.img"
printf 'label: gpt\nstart=2048, size=8192, type=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7\n' |
    sfdisk -q "$work/gpt.img" || fail "sfdisk gpt"
refused "GPT" "$work/gpt.img" "disque GPT : orbiconf ne lit que les tables de partitions MBR"

# A name DOS keeps for a device: refused at the creation, in an image as in a directory.
keys='laux.mo5\roxq' refused "AUX.MO5 in an image" "$floppy" "AUX.MO5 est un nom de p.*riph.*rique MS-DOS"
mdir -i "$floppy" ::/ 2>/dev/null | grep -qi "^aux " && fail "AUX.MO5: mdir lists it"
ls -A "$work/plain" >"$work/plain.before"
(cd "$work/plain" && printf 'sclock$.dat\roxq' | bounded 20 "$orbiconf" --printer /dev/null \
    >"$work/screen" 2>&1)
grep -q 'CLOCK$.DAT est un nom de p.*riph.*rique MS-DOS' "$work/screen" ||
    fail "CLOCK\$.DAT in a directory: not refused as a device's name"
ls -A "$work/plain" | cmp -s - "$work/plain.before" || fail "CLOCK\$.DAT: the directory changed"

# The archive attribute, cleared beforehand, is set by the save; hidden and system stay,
# and nothing else of the entry changes but the last-write time and date.
cp "$floppy" "$work/archive.img"
mattrib -i "$work/archive.img" -a +h +s ::/oc3.dat
entry=$(grep -obUa "OC3     DAT" "$work/archive.img" | head -n 1 | cut -d: -f1)
od -A n -t x1 -j "$entry" -N 32 "$work/archive.img" >"$work/entry.before"
network_saved "archive attribute" "$work/archive.img"
mattrib -i "$work/archive.img" ::/oc3.dat | grep -q "^  A  SH" ||
    fail "archive attribute: mattrib says $(mattrib -i "$work/archive.img" ::/oc3.dat)"
od -A n -t x1 -j "$entry" -N 32 "$work/archive.img" >"$work/entry.after"
same_but() {  # the entries' bytes but 11 and 22 to 25
    tr -s ' \n' '\n\n' <"$1" | grep . | awk 'NR != 12 && (NR < 23 || NR > 26)'
}
same_but "$work/entry.before" >"$work/kept.before"
same_but "$work/entry.after" | cmp -s - "$work/kept.before" ||
    fail "archive attribute: the entry changed beyond its attributes and date"

[ "$failures" -eq 0 ] && echo "image layout: every cluster count, end mark, FAT32 cluster and logical drive saved as in a directory, fsck clean; every damaged or foreign image refused by its reason and left as it was; the archive bit set"
[ "$failures" -eq 0 ]
