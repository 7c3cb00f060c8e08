#!/bin/sh
# What the FAT tests read from an image's listing (image_entries), checked on an image made
# here: long names of files written before and after 10:00 (mdir writes " 5:40" with one
# digit), a plain 8.3 name in lower case, and the attributes.
# Usage: fat_entries_test.sh
set -u
# No tool of this script takes the terminal, not even one run under a time limit.
[ -t 0 ] && exec </dev/null
label=fat.entries
. "$(dirname "$0")/fat_common.sh"

need_tools mkfs.vfat mcopy mdir mattrib
make_work

image=$work/entries.img
mkfs.vfat -C "$image" 1440 >/dev/null || exit 1
mkdir -p "$work/files"
# name|time of its last write|attributes set
cases="Early Morning.sys|2026-12-01 05:40|
Late Evening.dat|2026-12-01 15:40|+h
midnight.txt|2026-12-01 00:07|
Noon Sharp.mo5|2026-12-01 12:00|+r"
while IFS='|' read -r name time attributes; do
    printf '%s\n' "$name" >"$work/files/$name"
    touch -d "$time" "$work/files/$name"
    mcopy -m -i "$image" "$work/files/$name" "::$name" || exit 1
    [ -z "$attributes" ] || mattrib -i "$image" "$attributes" "::$name" || exit 1
done <<EOF
$cases
EOF

entries=$(image_entries "$image")
# DOS name|8.3 as stored|long name|attributes
expected="EARLYM~1.SYS|EARLYM~1 SYS|Early Morning.sys|A
LATEEV~1.DAT|LATEEV~1 DAT|Late Evening.dat|AH
MIDNIGHT.TXT|midnight txt||A
NOONSH~1.MO5|NOONSH~1 MO5|Noon Sharp.mo5|AR"
[ "$entries" = "$expected" ] || fail "image_entries read:
$entries
expected:
$expected"

[ "$failures" -eq 0 ] && echo "$label: every entry read with its 8.3 name, long name and attributes"
[ "$failures" -eq 0 ]
