#!/bin/sh
# tools/readable-texts.py on a sample of every kind of text: the program it writes prints the
# very bytes the escaped one printed, the texts read as themselves, what must stay escaped
# stays so, and a second run changes nothing.
# readable_texts_test.sh SOURCE_DIR CXX WORK_DIR
set -eu
# No tool of this script takes the terminal.
[ -t 0 ] && exec </dev/null
source_dir=$1
cxx=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
sample="$work/sample.cpp"
cp "$source_dir/tests/tools/readable_texts_sample.cpp" "$sample"
fail() {
    echo "readable-texts: $*" >&2
    exit 1
}
build() {
    "$cxx" -std=c++20 -Wall -Wextra -Wformat=2 -Werror -I"$source_dir/src" "$1" -o "$2"
}
build "$sample" "$work/escaped"
"$work/escaped" > "$work/escaped.out"

python3 "$source_dir/tools/readable-texts.py" "$sample" > /dev/null
build "$sample" "$work/readable" || fail "the written sample does not compile"
"$work/readable" > "$work/readable.out"
cmp "$work/escaped.out" "$work/readable.out" || {
    diff "$work/escaped.out" "$work/readable.out" >&2 || true
    fail "the bytes changed"
}

expect() {
    grep -qF -- "$1" "$sample" || fail "expected in the written sample: $1"
}
expect '"Flèche bas, flèche haut : champ précédent"_cp437,'
expect '"0 à 9, A à F : les deux chiffres hexadécimaux du caractère, puis Entrée pour l'"'"'accepter"_cp437,'
expect '"sans accent",'
expect 'kArray[] = "tableau \x82tendu";'
expect '"╔═╗║╚╝"_cp437'
expect '"a\u00A0b"_cp437'
expect '"\x1b[7mé\x1b"'
expect '"ABC"_cp437;'
expect '"café"_cp437;'
expect '"d'"'"'écriture « ok » \u00A0";'
expect "'\\x82'"
expect 'R"(r\x82aw)"'
expect 'u"d\xe9j\xe0"'
expect '#define REPEATED "r\x82p\x82t\x82"'
expect 'print_formatted(CP437_FORMAT("%s mis à jour (%d)\n"), "OC3.DAT", 3);'
expect 'print_formatted(CP437_FORMAT("Paramètre ignoré"));'
expect 'std::snprintf(buffer, sizeof buffer, CP437_FORMAT("%d étés (%s)"), 2, CP437_FORMAT("café"));'
expect 'show("nested", std::string_view("résultat"_cp437, (sizeof buffer) - 55));'
expect '// In a comment, "\x82" stays as it is.'
expect '#include "platform/cp437_text.hpp"'

cp "$sample" "$work/first-run.cpp"
python3 "$source_dir/tools/readable-texts.py" --check "$sample" > /dev/null ||
    fail "--check finds more to do after a run"
python3 "$source_dir/tools/readable-texts.py" "$sample" > /dev/null
cmp "$work/first-run.cpp" "$sample" || fail "a second run changed the sample"
echo "readable-texts: the sample reads as itself and prints the same bytes"
