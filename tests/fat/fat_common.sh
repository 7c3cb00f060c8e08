# Shared by the FAT tests (sourced): the key scripts of the saves and creations, runs of the
# real binary, a FAT image seeded as a DOS server holds it, and what mtools, DOS (DOSBox) and
# fsck.vfat then read on that image. The sourcing script sets `label` and calls make_work.
export LC_ALL=C
# Each timed tool goes through bounded (tools/bounded.sh): never on the terminal.
. "$(dirname "$0")/../../tools/bounded.sh"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

need_tools() {  # tool... ; a missing one is a broken install, not a skip
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || { echo "$label: $tool is missing (tools/install-test-deps.sh)" >&2; exit 1; }
    done
}

# The journal the program keeps for an image (or a file) named NAME in DIR, wherever it
# keeps it: in the state directory, named after the file's identity, or beside the file.
# Prints its path; false when there is none.
journal_of() {  # dir name
    for journal in "${XDG_STATE_HOME:-/nonexistent}"/orbiconf/*."$2".orbiconf-journal \
        "$1/.$2.orbiconf-journal"; do
        [ -e "$journal" ] && { echo "$journal"; return 0; }
    done
    return 1
}

# A scratch directory removed at exit (kept with FAT_TEST_KEEP=1), with FUSE mounts undone
# and any other directory named in scratch_directories. The program's state directory (its
# journals) is in it: a test never reads or leaves journals in the user's own.
mounted=""
make_work() {
    work=$(mktemp -d)
    export XDG_STATE_HOME="$work/state-home"
    [ -n "${FAT_TEST_KEEP:-}" ] && echo "$label: work directory $work" >&2
    [ -n "${FAT_TEST_KEEP:-}" ] || trap remove_work EXIT
    trap 'exit 1' INT TERM HUP
}
remove_work() {
    for point in $mounted; do
        fusermount -u "$point" 2>/dev/null || fusermount -uz "$point" 2>/dev/null
    done
    rm -rf "$work" ${scratch_directories:-}
}

# The key scripts, run with the current directory holding the data files. Each step is
# "what|keys|file it writes|save or create".
right=$(printf '\033[C')
steps="printer save|pm0oo\\r \\r\\r\\roqoxnq|PRINTER.SYS|save
label save|l\\rr2\\ra\\rnouveau jeu\\rjeux mo5\\rjeux/mo5\\r3:jeu.mo5\\rqoxnq|XMENU.MO5|save
network save|s\\r${right}+QOxq|OC3.DAT|save
menu creation from xmenu.mo5|lnew.mo5\\ronqnq|NEW.MO5|create
menu creation from xmenu.to7|lnew.to7\\ronqnq|NEW.TO7|create
network creation from oc3.dat|snew.dat\\ro+QNq|NEW.DAT|create"
step_field() {  # step field-number
    printf '%s\n' "$1" | cut -d'|' -f"$2"
}
# The keys that load a file and end the run at the end of input, for a later start.
load_keys() {  # file
    case $1 in
        PRINTER.SYS) printf '%s' 'p' ;;
        XMENU.MO5) printf '%s' 'l\r' ;;
        OC3.DAT) printf '%s' 's\r' ;;
        NEW.*) printf 'l%s\\r' "$(printf '%s' "$1" | tr 'A-Z' 'a-z')" ;;
    esac
}

# One run of the program in a directory, keys on standard input, what it wrote kept in
# $work/screen; prints the exit status. A run that hangs is stopped after 20 s (124), and
# killed 5 s later where it does not stop (137: a FUSE call that never returns).
run_keys() {  # directory keys
    (cd "$1" && printf "$2" | TERM=vt100 bounded 20 "$orbiconf" --printer /dev/null >"$work/screen" 2>&1)
    echo $?
}

# The data files as the server holds them: a plain name, a name in lower case (case flags
# on FAT), a hidden and system file, and a read-only reference under a long mixed-case name.
seed_names="PRINTER.SYS xmenu.mo5 OC3.DAT Xmenu.to7"
seed_directory() {  # directory
    mkdir -p "$work/samples" "$1"
    [ -f "$work/samples/printer.sys" ] || (cd "$work/samples" && "$samples" .) || exit 1
    for name in $seed_names; do
        cp -f "$work/samples/$(echo "$name" | tr 'A-Z' 'a-z')" "$1/$name" || exit 1
    done
    chmod a-w "$1/Xmenu.to7"
}
seed_image() {  # image
    mkfs.vfat -C "$1" 1440 >/dev/null || exit 1
    seed_directory "$work/seed"
    for name in $seed_names; do
        mcopy -i "$1" "$work/seed/$name" "::$name" || exit 1
    done
    mattrib -i "$1" +h +s ::OC3.DAT && mattrib -i "$1" +r ::Xmenu.to7 || exit 1
}

# Each entry of the image's root as "DOS NAME|8.3 as stored (case flags)|long name|attributes".
image_entries() {  # image
    mdir -a -i "$1" :: 2>/dev/null | awk '
        /^ Volume|^Directory for|bytes free$|files +[0-9 ]+bytes$|^ *$/ { next }
        {
            stored = substr($0, 1, 12)
            base = substr($0, 1, 8); ext = substr($0, 10, 3)
            sub(/ +$/, "", base); sub(/ +$/, "", ext)
            dos = toupper(base) (ext == "" ? "" : "." toupper(ext))
            # The long name follows the time, which mdir writes with one digit before 10:00.
            long = ""
            if (match($0, /[0-9]:[0-9][0-9]  /)) long = substr($0, RSTART + RLENGTH)
            shown = long != "" ? long : (ext == "" ? base : base "." ext)
            print dos "|" stored "|" long "|" shown
        }' | sort | while IFS='|' read -r dos stored long shown; do
        attributes=$(mattrib -i "$1" "::/$shown" 2>/dev/null | sed 's/::.*//' | tr -d ' ')
        echo "$dos|$stored|$long|$attributes"
    done
}
entry_field() {  # entries dos-name field-number
    printf '%s\n' "$1" | awk -F'|' -v name="$2" -v field="$3" '$1 == name { print $field }'
}

# The twin directory's file of that DOS name (names match without regard to case).
twin_file() {  # directory dos-name
    for candidate in "$1"/*; do
        [ "$(basename "$candidate" | tr 'a-z' 'A-Z')" = "$2" ] && { echo "$candidate"; return; }
    done
    echo "$1/$2"
}

# DOS itself (DOSBox, headless) lists the image and copies each named file, by its 8.3
# name, to OUTDIR; DIR.TXT and COPY.TXT hold what it said.
dos_read() {  # image outdir dos-name...
    image=$1 out=$2
    shift 2
    rm -rf "$out" && mkdir -p "$out" "$work/home"
    {
        printf '[sdl]\nfullscreen=false\n[dosbox]\nmemsize=16\n[cpu]\ncycles=max\n'
        printf '[mixer]\nnosound=true\n[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n'
        printf '[sblaster]\nsbtype=none\n[gus]\ngus=false\n[midi]\nmpu401=none\nmididevice=none\n'
        printf '[serial]\nserial1=disabled\nserial2=disabled\n[ipx]\nipx=false\n[autoexec]\n'
        printf 'mount c "%s"\nimgmount a "%s" -t floppy\n' "$out" "$image"
        printf 'dir a:\\ > c:\\dir.txt\n'
        for name in "$@"; do
            printf 'copy a:\\%s c:\\ >> c:\\copy.txt\n' "$name"
        done
        printf 'exit\n'
    } >"$work/dosbox.conf"
    HOME=$work/home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        bounded 60 dosbox -conf "$work/dosbox.conf" -noconsole >"$work/dosbox.log" 2>&1 ||
        fail "DOSBox did not end cleanly on $(basename "$image"): $(tail -n 3 "$work/dosbox.log")"
}

# What DOS said about one file in COPY.TXT, for a FAIL line.
dos_said() {  # outdir dos-name
    grep -i "$2" "$1/COPY.TXT" 2>/dev/null | head -n 1 | tr -d '\r'
}

# The image after a step, against the twin directory run through the same steps: every file
# of EXPECTED read by DOS and by mtools under its 8.3 name with the twin's bytes, every entry
# the image held at the start keeps its stored name, long name and attributes, nothing else
# is on the image, and fsck.vfat finds it clean.
check_image() {  # image twin-directory what expected-dos-names
    image=$1 twin=$2 what=$3 expected=$4
    entries=$(image_entries "$image")
    for dos in $(echo "$entries" | cut -d'|' -f1); do
        echo " $expected " | grep -q " $dos " ||
            fail "$what: the image holds an entry DOS lists as $dos ($(entry_field "$entries" "$dos" 3))"
    done
    for dos in $expected; do
        twin_copy=$(twin_file "$twin" "$dos")
        [ -n "$(entry_field "$entries" "$dos" 1)" ] || {
            fail "$what: no entry with the DOS name $dos (DOS lists: $(echo "$entries" | cut -d'|' -f1 | tr '\n' ' '))"
            continue
        }
        mcopy -n -i "$image" "::$dos" "$work/mtools-copy" 2>/dev/null &&
            cmp -s "$work/mtools-copy" "$twin_copy" ||
            fail "$what: $dos read by mtools differs from the plain directory's"
        rm -f "$work/mtools-copy"
        initial=$(entry_field "$initial_entries" "$dos" 0)
        [ -n "$initial" ] || continue
        for field in 2 3; do
            [ "$(entry_field "$entries" "$dos" $field)" = "$(entry_field "$initial_entries" "$dos" $field)" ] ||
                fail "$what: $dos stored as '$(entry_field "$entries" "$dos" $field)', was '$(entry_field "$initial_entries" "$dos" $field)'"
        done
        now=$(entry_field "$entries" "$dos" 4)
        for attribute in $(entry_field "$initial_entries" "$dos" 4 | sed 's/./& /g'); do
            case $now in *"$attribute"*) ;; *) fail "$what: $dos lost its attribute $attribute (now '$now')" ;; esac
        done
    done
    # shellcheck disable=SC2086
    dos_read "$image" "$work/dos" $expected
    for dos in $expected; do
        cmp -s "$work/dos/$dos" "$(twin_file "$twin" "$dos")" ||
            fail "$what: DOS does not read $dos as the plain directory's: $(dos_said "$work/dos" "$dos")"
    done
    fsck.vfat -n "$image" >"$work/fsck.log" 2>&1 || fail "$what: fsck.vfat -n: $(tr '\n' ' ' <"$work/fsck.log")"
}

# The image's entries at the start, for check_image; call after seeding.
remember_entries() {  # image
    initial_entries=$(image_entries "$1")
}
