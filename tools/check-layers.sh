#!/bin/sh
# Fails when a file of src/ includes a header of a layer above its own. The layers are read
# from the orbiconf_layer() lines of CMakeLists.txt, the one place they are declared: a
# layer may include its own folder and the folders it names after BELOW.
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
cd src || exit 2
status=0
for layer in */; do
    layer=${layer%/}
    ok=$(allowed "$layer")
    if [ -z "$ok" ]; then
        echo "check-layers: src/$layer is not a known layer" >&2
        status=1
        continue
    fi
    for included in $(grep -rho '^#include "[a-z_]*/' "$layer" | sed 's/^#include "//; s#/$##' | sort -u); do
        case " $ok " in
            *" $included "*) ;;
            *)
                grep -rln "^#include \"$included/" "$layer" | sed "s#^#check-layers: #; s#\$# includes $included/, above $layer#" >&2
                status=1
                ;;
        esac
    done
done
[ $status -eq 0 ] && echo "check-layers: every include runs down the layers"
exit $status
