#!/bin/sh
# Fails when a file of src/ includes a header of a layer above its own. The layers, bottom
# first; a layer may include its own folder and those listed before it on its line.
cd "$(dirname "$0")/../src" || exit 2
allowed() {
    case "$1" in
        platform) echo "platform" ;;
        console) echo "platform console" ;;
        files) echo "platform files" ;;
        shell) echo "platform console files shell" ;;
        printers) echo "platform console files shell printers" ;;
        entries) echo "platform console files shell entries" ;;
        network) echo "platform console files shell entries network" ;;
        app) echo "platform console files shell printers entries network app" ;;
        *) echo "" ;;
    esac
}
status=0
for layer in */; do
    layer=${layer%/}
    ok=$(allowed "$layer")
    if [ -z "$ok" ]; then
        echo "check-layers: src/$layer is not a known layer" >&2
        status=1
        continue
    fi
    for included in $(grep -ho '^#include "[a-z_]*/' "$layer"/* | sed 's/^#include "//; s#/$##' | sort -u); do
        case " $ok " in
            *" $included "*) ;;
            *)
                grep -ln "^#include \"$included/" "$layer"/* | sed "s#^#check-layers: #; s#\$# includes $included/, above $layer#" >&2
                status=1
                ;;
        esac
    done
done
[ $status -eq 0 ] && echo "check-layers: every include runs down the layers"
exit $status
