#!/bin/sh
# Usage: deb_test.sh BUILD_DIR VERSION
# The Debian package of the build: its name, version, computed dependencies, bilingual
# description and exactly the expected contents, owned by root.
set -eu
# No tool of this script takes the terminal.
[ -t 0 ] && exec </dev/null
build=$1
version=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orbiconf-deb-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "deb_test: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
arch=$(dpkg --print-architecture)
deb="$scratch/out/orbiconf_${version}-1_${arch}.deb"
[ -f "$deb" ] || fail "no $deb: $(ls "$scratch/out")"

[ "$(dpkg-deb -f "$deb" Package)" = orbiconf ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version-1" ] || fail "version $(dpkg-deb -f "$deb" Version)"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "architecture"
depends=$(dpkg-deb -f "$deb" Depends)
case $depends in *"libc6 (>= "*) ;; *) fail "dependencies not computed: '$depends'" ;; esac
description=$(dpkg-deb -f "$deb" Description)
case $description in *"configuration editor"*"En fran"*) ;; *) fail "description: $description" ;; esac
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"

# Mode, owner and path of every entry, nothing else.
dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }' | sort -k3 >"$scratch/contents"
sort -k3 >"$scratch/expected" <<LIST
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/orbiconf
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/orbiconf/
-rw-r--r-- root/root ./usr/share/doc/orbiconf/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/orbiconf/copyright
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/orbiconf.1.gz
LIST
diff -u "$scratch/expected" "$scratch/contents" || fail "unexpected contents"

dpkg-deb -x "$deb" "$scratch/root"
[ "$("$scratch/root/usr/bin/orbiconf" --version)" = "orbiconf $version" ] ||
    fail "the packaged program does not run"
file "$scratch/root/usr/bin/orbiconf" | grep -q "stripped" || fail "not stripped"
file "$scratch/root/usr/bin/orbiconf" | grep -q "not stripped" && fail "not stripped"
grep -q "MIT License" "$scratch/root/usr/share/doc/orbiconf/copyright" ||
    fail "copyright does not name the MIT licence"
gzip -t "$scratch/root/usr/share/man/man1/orbiconf.1.gz" || fail "manual page not gzipped"
echo "deb_test: ok ($depends)"
