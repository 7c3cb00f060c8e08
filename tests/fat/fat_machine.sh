# Shared by the tests that run the program in a virtual machine (sourced after
# fat_common.sh): the installed Debian kernel and its modules, a busybox initramfs holding a
# statically linked orbiconf, and QEMU started on it.

# The newest installed kernel that has its modules; none that can be read is a machine where
# QEMU cannot start it (status 77). Sets kernel and modules.
find_kernel() {
    kernel=""
    for candidate in $(ls /boot/vmlinuz-* 2>/dev/null | sort -V); do
        [ -d "/lib/modules/${candidate#/boot/vmlinuz-}" ] && kernel=$candidate
    done
    if [ -z "$kernel" ] || [ ! -r "$kernel" ]; then
        echo "$label: no readable kernel with its modules in /boot (linux-image-amd64)" >&2
        exit 77
    fi
    modules=/lib/modules/${kernel#/boot/vmlinuz-}
}

# The modules named, dependencies first.
module_order() (  # module...; a subshell, as it calls itself
    for module in "$@"; do
        path=$(grep -E "(^|/)$module\.ko(\.xz|\.zst|\.gz)?:" "$modules/modules.dep" | head -n 1)
        [ -n "$path" ] || continue
        # shellcheck disable=SC2046
        module_order $(echo "${path#*:}" | tr ' ' '\n' | sed -n 's#.*/\([^/]*\)\.ko.*#\1#p')
        echo "${path%%:*}"
    done
)

# The machine's root: busybox, the static program, and the modules named (each
# uncompressed for busybox's insmod, their order in /modules/order). The caller adds /init.
machine_root() {  # root static-orbiconf module...
    root=$1 program=$2
    shift 2
    mkdir -p "$root/bin" "$root/dev" "$root/proc" "$root/sys" "$root/mnt" "$root/modules"
    : >"$root/modules/order"
    for path in $(module_order "$@" | awk '!seen[$0]++'); do
        name=$(basename "$path" | sed 's/\.ko.*//')
        case $path in
            *.xz) xz -dc "$modules/$path" ;;
            *.zst) zstd -dc "$modules/$path" ;;
            *.gz) gzip -dc "$modules/$path" ;;
            *) cat "$modules/$path" ;;
        esac >"$root/modules/$name.ko" || { echo "$label: cannot read $modules/$path" >&2; exit 1; }
        echo "$name" >>"$root/modules/order"
    done
    busybox_path=$(command -v busybox)
    if ldd "$busybox_path" >/dev/null 2>&1; then
        echo "$label: $busybox_path is linked dynamically (busybox-static gives a static one)" >&2
        exit 1
    fi
    cp "$busybox_path" "$root/bin/busybox" && cp "$program" "$root/bin/orbiconf" || exit 1
}

# The lines every machine's init starts with: busybox's commands, /dev and /proc, the
# modules loaded, and "vm: started" on the console.
machine_init_start() {
    cat <<'EOF'
#!/bin/busybox sh
/bin/busybox --install -s /bin
export PATH=/bin TERM=vt100
mount -t devtmpfs dev /dev
mount -t proc proc /proc
echo "vm: started"
while read -r module; do
    insmod "/modules/$module.ko" || echo "vm: insmod $module failed"
done </modules/order
sleep 0.2
EOF
}

pack_initrd() {  # root initrd
    chmod +x "$1/init"
    (cd "$1" && find . | cpio -o -H newc 2>/dev/null | gzip -1) >"$2" || exit 1
}
