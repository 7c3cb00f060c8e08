#!/usr/bin/env python3
"""Writes the escaped texts of the C++ sources as they read.

    tools/readable-texts.py [--check] [PATH ...]        (default: src)

A string literal that spells code page 437 text with escapes ("pr\\x82" "c\\x82" "dente")
becomes that text in UTF-8 with the _cp437 suffix ("précédente"_cp437), or
CP437_FORMAT("...") where it is the format of a printf-style call, and its file includes
platform/cp437_text.hpp. A literal whose escapes spell UTF-8 (the command line's texts,
"d'\\xc3\\xa9" "criture") becomes that UTF-8 written out. The compiled bytes stay the same
either way: the code page 437 form maps each character back to the byte it came from, and
the UTF-8 form is the very bytes the escapes gave.

Left as they are: literals with a prefix or a suffix (u8, L, R, "..."_cp437), character
literals, preprocessor lines, a literal mixing escaped bytes with characters written out, and,
for the code page 437 form, a character array's initialiser (it needs the literal itself).
A no-break space, which would not read as itself, is written \\u00A0.

Pieces cut only to end a hexadecimal escape are joined where they stand on one line or the
joined line fits in 100 columns. Running it again changes nothing. --check writes nothing
and exits 1 when a file would change. Run clang-format on the changed files afterwards.
"""

import os
import re
import sys

COLUMN_LIMIT = 100
HEADER = '#include "platform/cp437_text.hpp"'
# Calls that take a printf-style format (format attribute in src/, and the C library's). A
# text passed to one of them gets CP437_FORMAT, which the compiler still checks against the
# call's arguments; it is as good as the suffix for any other argument, so a name too many
# here costs nothing, and one missing shows as a format warning.
FORMAT_CALLS = ("print_formatted", "add_formatted", "add", "format_bytes", "printf", "fprintf",
                "snprintf", "sprintf")

# Code page 437, upper half: the character of each byte 0x80 to 0xFF.
UPPER_HALF = (
    "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0"
)
assert len(UPPER_HALF) == 128
NO_BREAK_SPACE = "\u00a0"

SIMPLE_ESCAPES = {"n": 10, "t": 9, "r": 13, "a": 7, "b": 8, "f": 12, "v": 11, "\\": 92,
                  "'": 39, '"': 34, "?": 63}


class Literal:
    """One plain string literal: where it stands and, for each byte it gives, how it is
    spelled (escaped says whether that byte came from a numeric escape)."""

    def __init__(self, start, end, body):
        self.start, self.end = start, end
        self.units = []  # (byte, spelling, escaped); spelling "" for a character's later bytes
        i = 0
        while i < len(body):
            if body[i] != "\\":
                encoded = body[i].encode("utf-8")
                self.units.append((encoded[0], body[i], False))
                self.units.extend((b, "", False) for b in encoded[1:])
                i += 1
                continue
            m = re.match(r"\\(x[0-9a-fA-F]+|[0-7]{1,3}|u[0-9a-fA-F]{4}|U[0-9a-fA-F]{8}|.)",
                         body[i:], re.S)
            spelling = m.group(0)
            kind = spelling[1]
            if kind == "x":
                self.units.append((int(spelling[2:], 16) & 0xFF, spelling, True))
            elif kind in "01234567":
                self.units.append((int(spelling[1:], 8) & 0xFF, spelling, True))
            elif kind in "uU":
                encoded = chr(int(spelling[2:], 16)).encode("utf-8")
                self.units.append((encoded[0], spelling, False))
                self.units.extend((b, "", False) for b in encoded[1:])
            else:
                self.units.append((SIMPLE_ESCAPES.get(kind, ord(kind)), spelling, False))
            i += len(spelling)

    def data(self):
        return bytes(unit[0] for unit in self.units)

    def escaped_text(self):
        """High bytes, all of them from numeric escapes (and at least one)."""
        high = [unit for unit in self.units if unit[0] >= 0x80]
        return all(unit[2] for unit in high)

    def ends_in_high_escape(self):
        return bool(self.units) and self.units[-1][2] and self.units[-1][0] >= 0x80


def skip_quoted(source, i, quote):
    j = i + 1
    while source[j] != quote:
        j += 2 if source[j] == "\\" else 1
    return j + 1


def literal_runs(source):
    """The runs of adjacent plain string literals (one concatenated string each), skipping
    comments, character literals, raw literals and preprocessor lines."""
    runs, run = [], []

    def end_run():
        nonlocal run
        if run:
            runs.append(run)
        run = []

    i, n, line_start = 0, len(source), True
    while i < n:
        c = source[i]
        if c == "\n":
            line_start = True
            i += 1
        elif c in " \t":
            i += 1
        elif line_start and c == "#":
            end_run()
            while i < n and source[i] != "\n":
                i += 2 if source.startswith("\\\n", i) else 1
        elif source.startswith("//", i):
            i = source.find("\n", i)
            i = n if i < 0 else i
        elif source.startswith("/*", i):
            i = source.find("*/", i + 2) + 2
        else:
            line_start = False
            raw = re.match(r"(?:u8|u|U|L)?R\"([^()\\\s]*)\(", source[i:])
            word = re.match(r"[A-Za-z_][A-Za-z0-9_]*|[0-9][A-Za-z0-9_.']*", source[i:])
            if raw:
                end_run()
                close = ")" + raw.group(1) + '"'
                i = source.find(close, i + raw.end()) + len(close)
            elif c == '"':
                end = skip_quoted(source, i, '"')
                suffix = re.match(r"[A-Za-z_][A-Za-z0-9_]*", source[end:])
                if suffix:
                    end_run()  # "..."_cp437 and the like: already converted
                    i = end + suffix.end()
                else:
                    run.append(Literal(i, end, source[i + 1:end - 1]))
                    i = end
            elif c == "'":
                end_run()
                i = skip_quoted(source, i, "'")
            elif word:
                end_run()
                after = i + word.end()
                if after < n and source[after] in "\"'":
                    # A prefixed literal (u8"...", L'x'): skipped whole.
                    i = skip_quoted(source, after, source[after])
                else:
                    i = after
            else:
                end_run()
                i += 1
    end_run()
    return runs


def is_utf8(data):
    try:
        data.decode("utf-8")
        return True
    except UnicodeDecodeError:
        return False


def cp437_body(literal):
    out = []
    for byte, spelling, _ in literal.units:
        if byte < 0x80:
            out.append(spelling)
        else:
            character = UPPER_HALF[byte - 0x80]
            out.append("\\u00A0" if character == NO_BREAK_SPACE else character)
    return "".join(out)


def utf8_body(literal):
    out, pending = [], bytearray()
    for byte, spelling, _ in literal.units:
        if byte >= 0x80:
            pending.append(byte)
            continue
        if pending:
            out.append(pending.decode("utf-8"))
            pending = bytearray()
        out.append(spelling)
    if pending:
        out.append(pending.decode("utf-8"))
    return "".join(out).replace(NO_BREAK_SPACE, "\\u00A0")


def joined_bodies(source, run, bodies, suffix_length):
    """[(first literal, last literal, body)]: a piece cut only to end a hexadecimal escape
    is joined to the next where both stand on one line or the joined line fits."""
    pieces = [[run[0], run[0], bodies[0]]]
    for previous, literal, body in zip(run, run[1:], bodies[1:]):
        piece = pieces[-1]
        between = source[previous.end:literal.start]
        if previous.ends_in_high_escape() and between.strip() == "":
            if "\n" not in between:
                piece[1], piece[2] = literal, piece[2] + body
                continue
            line_start = source.rfind("\n", 0, piece[0].start) + 1
            line_end = source.find("\n", literal.end)
            line_end = len(source) if line_end < 0 else line_end
            width = (piece[0].start - line_start) + len(piece[2]) + len(body) + 2 + \
                (line_end - literal.end) + suffix_length
            if width <= COLUMN_LIMIT:
                piece[1], piece[2] = literal, piece[2] + body
                continue
        pieces.append([literal, literal, body])
    return pieces


def rendered(source, pieces, suffix):
    out = []
    for index, (first, _, body) in enumerate(pieces):
        if index > 0:
            out.append(source[pieces[index - 1][1].end:first.start])
        out.append('"' + body + '"')
    return "".join(out) + suffix


def compiled_bytes(replacement):
    """The bytes the compiler makes of a replacement this script writes: the literals'
    UTF-8, turned into code page 437 under the suffix or CP437_FORMAT."""
    run = literal_runs(replacement.replace('"_cp437', '"'))
    data = b"".join(literal.data() for group in run for literal in group)
    if not (replacement.endswith("_cp437") or replacement.startswith("CP437_FORMAT(")):
        return data
    return bytes(ord(c) if ord(c) < 0x80 else 0x80 + UPPER_HALF.index(c)
                 for c in data.decode("utf-8"))


def code_before(source, start):
    return source[max(0, start - 300):start].rstrip()


def enclosing_call(source, start):
    """The name of the call whose argument list holds the text at start, if any (brackets
    inside other texts of the same call are not told apart: rare, and a wrong answer only
    picks CP437_FORMAT where the suffix would do, or shows as a format warning)."""
    depth = 0
    i = start - 1
    while i >= 0:
        c = source[i]
        if c in ")]":
            depth += 1
        elif c in "([":
            if depth == 0:
                if c == "[":
                    return None
                name = re.search(r"([A-Za-z_][A-Za-z0-9_]*)\s*$", source[:i])
                return name.group(1) if name else None
            depth -= 1
        elif c in ";{}" and depth == 0:
            return None
        i -= 1
    return None


def convert(source):
    """The source with its escaped texts written out, and whether a code page 437 text
    needs the header."""
    edits, needs_header = [], False
    for run in literal_runs(source):
        data = b"".join(literal.data() for literal in run)
        if not any(byte >= 0x80 for byte in data):
            continue
        if not all(literal.escaped_text() for literal in run):
            continue
        before = code_before(source, run[0].start)
        if is_utf8(data) and all(is_utf8(literal.data()) for literal in run):
            bodies = [utf8_body(literal) for literal in run]
            pieces = joined_bodies(source, run, bodies, 0)
            edits.append((run[0].start, run[-1].end, rendered(source, pieces, "")))
            continue
        if re.search(r"\bchar\s+[A-Za-z_]\w*\s*\[[^\]]*\]\s*=\s*\{?$", before):
            continue  # a character array's initialiser
        bodies = [cp437_body(literal) for literal in run]
        if enclosing_call(source, run[0].start) in FORMAT_CALLS:
            pieces = joined_bodies(source, run, bodies, len("CP437_FORMAT()"))
            replacement = "CP437_FORMAT(" + rendered(source, pieces, "") + ")"
        else:
            pieces = joined_bodies(source, run, bodies, len("_cp437"))
            replacement = rendered(source, pieces, "_cp437")
        edits.append((run[0].start, run[-1].end, replacement))
        needs_header = True
    for start, end, replacement in edits:
        original = b"".join(literal.data() for run in literal_runs(source[start:end])
                            for literal in run)
        if compiled_bytes(replacement) != original:
            raise SystemExit("readable-texts: would change the bytes of %r" % source[start:end])
    out = source
    for start, end, replacement in sorted(edits, reverse=True):
        out = out[:start] + replacement + out[end:]
    if needs_header:
        out = with_header(out)
    return out


def with_header(source):
    if HEADER in source:
        return source
    quoted = list(re.finditer(r'^#include "[^"]+"\n', source, re.M))
    if quoted:
        at = quoted[-1].end()
        return source[:at] + HEADER + "\n" + source[at:]
    angled = list(re.finditer(r"^#include <[^>]+>\n", source, re.M))
    if angled:
        at = angled[-1].end()
        return source[:at] + "\n" + HEADER + "\n" + source[at:]
    pragma = source.find("#pragma once\n")
    at = 0 if pragma < 0 else pragma + len("#pragma once\n")
    return source[:at] + "\n" + HEADER + "\n" + source[at:]


def source_files(paths):
    for path in paths:
        if os.path.isfile(path):
            yield path
            continue
        for root, folders, names in os.walk(path):
            folders.sort()
            for name in sorted(names):
                if name.endswith((".cpp", ".hpp")):
                    yield os.path.join(root, name)


def main(arguments):
    check = "--check" in arguments
    paths = [a for a in arguments if a != "--check"] or ["src"]
    changed = []
    for path in source_files(paths):
        with open(path, encoding="utf-8") as f:
            source = f.read()
        out = convert(source)
        if out != source:
            changed.append(path)
            if not check:
                with open(path, "w", encoding="utf-8") as f:
                    f.write(out)
    for path in changed:
        print(("would change " if check else "changed ") + path)
    return 1 if check and changed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
