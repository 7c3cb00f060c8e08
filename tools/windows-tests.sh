#!/bin/sh
# Runs the tests of the Windows build under Wine: the cross-built suites, then the Windows
# program against the Linux one. Wine gets a prefix of its own in the test build (made on
# the first run, which takes some seconds on a clean machine), no display, no Mono or Gecko.
# Usage: tools/windows-tests.sh LINUX_BUILD WINDOWS_TEST_BUILD
set -u
# No tool of this script takes the terminal, not even one run under a time limit.
[ -t 0 ] && exec </dev/null
. "$(dirname "$0")/bounded.sh"
linux_build=$(cd "$1" && pwd)
windows_build=$(cd "$2" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)

export WINEPREFIX="$windows_build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY

if ! command -v wine >/dev/null 2>&1; then
    echo "windows-tests: wine is not installed (make deps installs it)" >&2
    exit 1
fi

# Everything this run started under Wine ends with it, whatever way it ends.
trap 'wineserver -k >/dev/null 2>&1' EXIT

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "windows-tests: making the Wine prefix $WINEPREFIX"
    bounded 300 wineboot --init >/dev/null 2>&1
    bounded 300 wineserver -w
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "windows-tests: wineboot made no prefix" >&2
        exit 1
    fi
fi

# Wine's first start in a prefix (its own start-up, and an update of the prefix after an
# update of Wine) can take a minute on a loaded machine: it is waited for here, with a
# wineserver kept running until the end, so that no timed step below pays for it.
wineserver -p
if ! bounded 300 wineboot >/dev/null 2>&1; then
    echo "windows-tests: Wine did not start in $WINEPREFIX" >&2
    exit 1
fi

# Wine calls every dot-file hidden unless told not to; told, it keeps the attribute the
# program set, and the tests can see that the program's own files are hidden.
if ! grep -q '"ShowDotFiles"="Y"' "$WINEPREFIX/user.reg"; then
    bounded 120 wine reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f >/dev/null 2>&1
    bounded 120 wineserver -w
fi

status=0
# Self-contained: the program needs no DLL but Windows' own.
dlls=$(x86_64-w64-mingw32-objdump -p "$windows_build/orbiconf.exe" | sed -n 's/^\s*DLL Name: //p')
for dll in $dlls; do
    case $(echo "$dll" | tr '[:upper:]' '[:lower:]') in
        kernel32.dll | msvcrt.dll | winspool.drv | user32.dll | advapi32.dll) ;;
        *)
            echo "windows-tests: orbiconf.exe needs $dll, which Windows does not ship" >&2
            status=1
            ;;
    esac
done
echo "windows-tests: orbiconf.exe needs only" $dlls
# "A:PROG.MO5" is a file of that name in the current directory on Linux; on Windows A: is a
# drive, and the fixture cannot be made.
(cd "$windows_build" && bounded 600 wine ./orbiconf_windows_tests.exe --gtest_brief=1 \
    --gtest_filter=-LabelEditorRun.MachineOfTheChosenFile) || status=1

work="$windows_build/same-as-linux"
rm -rf "$work"
mkdir -p "$work"
bounded 600 sh "$source_dir/tests/windows/same_as_linux.sh" "$linux_build/orbiconf" \
    "$linux_build/orbiconf-samples" "$windows_build/orbiconf.exe" "$work" || status=1

bounded 600 sh "$source_dir/tests/windows/console_under_wine.sh" "$linux_build/orbiconf" \
    "$linux_build/orbiconf-samples" "$windows_build/orbiconf.exe" "$work/console" || status=1

bounded 300 sh "$source_dir/tests/windows/many_runs.sh" "$linux_build/orbiconf-samples" \
    "$windows_build/orbiconf.exe" "$work/many-runs" 400 || status=1

bounded 600 sh "$source_dir/tests/windows/image_under_wine.sh" "$linux_build/orbiconf" \
    "$linux_build/orbiconf-samples" "$windows_build/orbiconf.exe" "$work/image" || status=1

[ $status -eq 0 ] && echo "windows-tests: passed"
exit $status
