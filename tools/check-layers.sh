#!/bin/sh
# Fails when a file of src/ includes a header of a layer above its own. The layers are read
# from the orbiconf_layer() lines of CMakeLists.txt, the one place they are declared: a
# layer may include its own folder and the folders it names after BELOW.
# A file belongs to the layer of its top folder, at any depth.
[ -t 0 ] && exec </dev/null
cd "$(dirname "$0")/.." || exit 2
layers=$(sed -n 's/^orbiconf_layer(\([A-Za-z_ ]*\))$/\1/p' CMakeLists.txt | sed 's/ BELOW / /')
if [ -z "$layers" ]; then
    echo "check-layers: no orbiconf_layer() line in CMakeLists.txt" >&2
    exit 2
fi
allowed() {
    echo "$layers" | while read -r name below; do
        [ "$name" = "$1" ] && echo "$name $below"
    done
}
layer_of() {
    echo "${1%%/*}"
}
cd src || exit 2
status=0
for file in $(find . -type f | sed 's#^\./##' | sort); do
    layer=$(layer_of "$file")
    ok=$(allowed "$layer")
    if [ -z "$ok" ]; then
        echo "check-layers: src/$file is in no known layer ($layer)" >&2
        status=1
        continue
    fi
    for included in $(grep -o '^#include "[a-z_]*/' "$file" | sed 's/^#include "//; s#/$##' | sort -u); do
        case " $ok " in
            *" $included "*) ;;
            *)
                echo "check-layers: $file includes $included/, above $layer" >&2
                status=1
                ;;
        esac
    done
done
[ $status -eq 0 ] && echo "check-layers: every include runs down the layers"
exit $status
