#!/bin/sh
# Installs the Debian packages the build and the tests need, when they are missing.
set -e
# tmux runs the real-terminal suite; dpkg-dev, file and gzip build and check the Debian
# package; groff, mandoc and man-db check the manual page; clang and its runtime build the
# fuzz targets; dosfstools and fusefat mount the FAT image of the FAT tests, mtools and DOSBox
# read it as DOS does and check the disk images of --image, strace kills a save at each call, QEMU boots Debian's kernel with a
# busybox-static initramfs (cpio) to try the kernel's vfat driver, with the program's state
# directory on an ext4 disk (e2fsprogs) for the power cuts; MinGW-w64 builds
# orbiconf.exe, Wine runs its tests, zip packs it.
packages="cmake g++ make pkg-config libgtest-dev libvterm-dev clang-format clang-tidy tmux dpkg-dev
file gzip groff mandoc man-db clang libclang-rt-14-dev dosfstools fusefat g++-mingw-w64-x86-64-posix
wine wine64 zip mtools dosbox strace qemu-system-x86 linux-image-amd64 busybox-static cpio e2fsprogs"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq || true
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
else
    sudo apt-get update -qq || true
    sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
fi
