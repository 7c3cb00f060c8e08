#!/bin/sh
# The README names every Debian package that tools/install-test-deps.sh installs, each in
# backquotes, so that a newcomer knows what `make test` puts on the machine.
# Usage: readme_packages_test.sh SOURCE_DIR
set -eu
# No tool of this script takes the terminal.
[ -t 0 ] && exec </dev/null
source_dir=$1
packages=$(sed -n '/^packages="/,/"$/p' "$source_dir/tools/install-test-deps.sh" |
    sed 's/^packages="//; s/"$//' | tr -s ' \n' '\n\n' | sed '/^$/d')
[ -n "$packages" ] || { echo "readme_packages_test: no package list found" >&2; exit 1; }
missing=""
for package in $packages; do
    grep -q -- "\`$package\`" "$source_dir/README.md" || missing="$missing $package"
done
if [ -n "$missing" ]; then
    echo "readme_packages_test: the README does not name:$missing" >&2
    exit 1
fi
echo "readme_packages_test: $(echo "$packages" | wc -l) packages named"
