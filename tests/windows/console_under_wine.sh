#!/bin/sh
# orbiconf.exe on a console: Wine gives a program started on a terminal a Windows console
# of its own, fed by the terminal (here a detached tmux session). Its drawing of that
# console is Wine's, not Windows', so only what does not depend on it is checked: keys
# read as console key events reach the screens (the saved file is the one the same keys
# give the Linux program), Ctrl+C ends the program at once with status 130 and writes
# nothing, even when Ctrl+C was turned off for it, and a window too small gets the size
# message, which Esc leaves.
# Usage: console_under_wine.sh LINUX_ORBICONF SAMPLES_PROGRAM WINDOWS_ORBICONF_EXE WORK_DIR
set -u
# No tool of this script takes the terminal.
[ -t 0 ] && exec </dev/null
linux=$1
samples=$2
windows=$3
work=$4
failures=0
socket="orbiconf-wine-$$"

fail() {
    echo "console_under_wine: FAIL: $*" >&2
    failures=$((failures + 1))
}

tmux_() {
    tmux -L "$socket" "$@"
}
trap 'tmux_ kill-server >/dev/null 2>&1' EXIT

# Waits up to 60 s for TEXT in the pane (or in the exit line the session writes).
wait_for() {
    i=0
    while [ $i -lt 600 ]; do
        if tmux_ capture-pane -p -J -S -100 2>/dev/null | tr -d '\n' | grep -q -- "$1"; then return 0; fi
        [ -f "$2" ] && grep -q -- "$1" "$2" && return 0
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}

# Starts the program in a fresh copy of the sample files in a COLUMNS x ROWS window.
start() {
    name=$1
    columns=$2
    rows=$3
    rm -rf "$work/$name"
    mkdir -p "$work/$name/files"
    (cd "$work/$name/files" && "$samples" . >/dev/null)
    tmux_ kill-server >/dev/null 2>&1
    tmux_ new-session -d -x "$columns" -y "$rows" -c "$work/$name/files" \
        "wine '$windows' --printer impression.prn; echo \$? >'$work/$name/status'"
}

exit_status() {
    i=0
    while [ ! -f "$work/$1/status" ] && [ $i -lt 600 ]; do
        sleep 0.1
        i=$((i + 1))
    done
    cat "$work/$1/status" 2>/dev/null || echo none
}

# Keys one by one, as typed.
type_keys() {
    for key in "$@"; do
        tmux_ send-keys "$key"
        sleep 0.2
    done
}

# P: printers 1 and 2 swapped, saved, not printed, then Q at the menu.
start keys 80 25
if wait_for "Votre" /dev/null; then
    type_keys p p 1 2 o q o x n q
    [ "$(exit_status keys)" = 0 ] || fail "keys: exit status $(exit_status keys)"
    mkdir -p "$work/keys/linux"
    (cd "$work/keys/linux" && "$samples" . >/dev/null && printf 'pp12oqoxnq' | "$linux" >/dev/null)
    cmp -s "$work/keys/files/printer.sys" "$work/keys/linux/printer.sys" ||
        fail "keys: printer.sys is not what the Linux program saves from the same keys"
    ls -A "$work/keys/files" | grep -q orbiconf && fail "keys: a temporary was left behind"
else
    fail "keys: the menu never showed"
fi

# Ctrl+C on the printer list: status 130 at once, nothing written.
start break 80 25
if wait_for "Votre" /dev/null; then
    type_keys p p 1 2 o
    tmux_ send-keys C-c
    [ "$(exit_status break)" = 130 ] || fail "break: exit status $(exit_status break)"
    mkdir -p "$work/break/original"
    (cd "$work/break/original" && "$samples" . >/dev/null)
    diff -r "$work/break/original" "$work/break/files" >/dev/null || fail "break: a file changed"
else
    fail "break: the menu never showed"
fi

# Ctrl+C turned off as a parent turns it off for its children (start /b), then the break
# handler installed: Ctrl+C is the break key all the same, status 130. (Wine's console gives
# a typed Ctrl+C to the first program alone: the probe presses it for the whole console.)
tmux_ kill-server >/dev/null 2>&1
rm -f "$work/break_off.status"
tmux_ new-session -d -x 80 -y 25 \
    "wine '$(dirname "$windows")/orbiconf_break_off_probe.exe'; echo \$? >'$work/break_off.status'"
i=0
while [ ! -f "$work/break_off.status" ] && [ $i -lt 300 ]; do
    sleep 0.1
    i=$((i + 1))
done
probe_status=$(cat "$work/break_off.status" 2>/dev/null || echo none)
[ "$probe_status" = 130 ] || fail "break_off: exit status $probe_status"

# A window of 80 x 24: the size message, and Ctrl+C leaves without starting. (Wine's console
# does not follow its terminal's window when it grows, so the start once the window is
# large is left to a real Windows console.)
start small 80 24
if wait_for "Agrandissez" /dev/null; then
    tmux_ send-keys C-c
    [ "$(exit_status small)" = 130 ] || fail "small: exit status $(exit_status small)"
else
    fail "small: no size message"
fi

# Esc, which Wine's console gives as virtual key 0x1B with character 0, leaves the size
# message as on Linux: status 1.
start small_esc 80 24
if wait_for "Agrandissez" /dev/null; then
    tmux_ send-keys Escape
    [ "$(exit_status small_esc)" = 1 ] || fail "small_esc: exit status $(exit_status small_esc)"
else
    fail "small_esc: no size message"
fi

[ "$failures" -eq 0 ] && echo "console_under_wine: keys, Ctrl+C, Esc and the small window as on Linux"
[ "$failures" -eq 0 ]
