# Sourced by the test scripts: `bounded SECONDS COMMAND [ARG...]` runs COMMAND as
# `timeout SECONDS` does, but never on the terminal. `timeout` puts the command in a
# process group of its own, in the background of the terminal, where a tool that reaches
# for the terminal (fsck.vfat sets its modes) is stopped by SIGTTOU until the time is up.
# So a standard input that is a terminal is replaced by /dev/null (a pipe or a file is
# kept), and a command that stops all the same is said to have stopped, and killed, as soon
# as it stops. Status: the command's; 124 at the time limit; 137 when it was stopped, or
# when it did not end within 5 s of the time limit (a FUSE call that never returns).

# True when a process of group $1 is stopped (state T: by a signal, not traced).
bounded_group_stopped() {
    cat /proc/[0-9]*/stat 2>/dev/null |
        awk -v group="$1" '{ sub(/^.*\) /, "") } $3 == group && $1 == "T" { found = 1 }
            END { exit !found }'
}

# Watches the group of `timeout` (its own pid) until the script kills this watcher; from
# the root, so that its last sleep keeps no mount busy.
bounded_watch() {  # pid name
    cd / || return
    while :; do
        sleep 1 >/dev/null 2>&1
        if bounded_group_stopped "$1"; then
            echo "bounded: $2 stopped (it reached for the terminal from the background)" >&2
            kill -9 "-$1" 2>/dev/null
            exit 0
        fi
    done
}

bounded() {
    bounded_limit=$1
    shift
    if [ -t 0 ]; then
        timeout -k 5 "$bounded_limit" "$@" </dev/null &
    else
        # An asynchronous command's input would be /dev/null: the caller's is handed on.
        { timeout -k 5 "$bounded_limit" "$@" <&3 3<&- & } 3<&0
    fi
    bounded_pid=$!
    bounded_watch "$bounded_pid" "$1" 3<&- </dev/null >/dev/null &
    bounded_watcher=$!
    # Written so that a caller under set -e still gets the status back.
    bounded_status=0
    wait "$bounded_pid" || bounded_status=$?
    kill "$bounded_watcher" 2>/dev/null
    wait "$bounded_watcher" 2>/dev/null || :
    return $bounded_status
}
