#!/bin/sh
# Usage: install_test.sh BUILD_DIR
# An install into a scratch DESTDIR puts exactly the program, its manual page, the copyright
# file and the changelog under the prefix, and they work from there.
set -eu
# No tool of this script takes the terminal.
[ -t 0 ] && exec </dev/null
build=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orbiconf-install-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "install_test: $*" >&2; exit 1; }

for prefix in /usr/local /opt/orbiconf; do
    dest="$scratch/root$(echo "$prefix" | tr / _)"
    DESTDIR="$dest" cmake --install "$build" --prefix "$prefix" >/dev/null
    (cd "$dest" && find . ! -type d | sort) >"$scratch/listed"
    cat >"$scratch/expected" <<LIST
.$prefix/bin/orbiconf
.$prefix/share/doc/orbiconf/changelog.gz
.$prefix/share/doc/orbiconf/copyright
.$prefix/share/man/man1/orbiconf.1.gz
LIST
    diff -u "$scratch/expected" "$scratch/listed" || fail "unexpected files under $prefix"

    [ -x "$dest$prefix/bin/orbiconf" ] || fail "the program is not executable"
    version=$("$dest$prefix/bin/orbiconf" --version)
    case $version in "orbiconf "[0-9]*) ;; *) fail "--version says '$version'" ;; esac

    page="$dest$prefix/share/man/man1/orbiconf.1.gz"
    # gzip -9n: no file name and no time stamp in the header, as Debian wants.
    header=$(od -A n -t u1 -N 8 "$page" | tr -s ' ')
    [ "$header" = " 31 139 8 0 0 0 0 0" ] || fail "manual page header is '$header'"
    MANWIDTH=80 man -l "$page" >"$scratch/rendered" 2>"$scratch/man-errors" || fail "man -l failed"
    [ ! -s "$scratch/man-errors" ] || fail "man -l: $(cat "$scratch/man-errors")"
    for section in NOM SYNOPSIS DESCRIPTION OPTIONS TOUCHES FICHIERS ENVIRONNEMENT \
        "CODE DE RETOUR" EXEMPLES; do
        grep -q "^$section\$" "$scratch/rendered" || fail "no section $section"
    done
    grep -q "orbiconf $(echo "$version" | cut -d' ' -f2)" "$scratch/rendered" ||
        fail "the page does not carry the program's version"
    grep -q "^License: Expat" "$dest$prefix/share/doc/orbiconf/copyright" ||
        fail "copyright names no licence"
    grep -q "MIT License" "$dest$prefix/share/doc/orbiconf/copyright" ||
        fail "copyright does not name the MIT licence"
done
echo "install_test: ok"
