#!/usr/bin/python3
"""Writes the sample collection and the sample new-cheats files.

    /usr/bin/python3 assets/tools/make-cheats.py

From cheats-source.txt (UTF-8, one "-!-" line before each game, any order) it
writes assets/cheats.dat exactly as the program saves a collection: games in
title order, Windows-1252, CR LF after every line, nothing before the first
"-!-". From nuovi-cheats-source.txt it writes samples/nuovi-cheats.txt (the
same text in Windows-1252 with CR LF) and samples/nuovi-cheats.rtf (the same
lines as rich-text paragraphs, with fonts, sizes and colours).

Needs Debian's python3-icu: title order is ICU's root collation, the order
the program uses when the locale gives none.
"""
import os
import re

import icu

TOOLS = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.dirname(TOOLS)
MARKER = "-!-"
ENCODING = "cp1252"


def read_lines(name):
    with open(os.path.join(TOOLS, name), encoding="utf-8") as source:
        text = source.read()
    if not text.endswith("\n"):
        raise ValueError(f"{name}: the last line has no line end")
    return text[:-1].split("\n")


def records(lines):
    """[(title, body lines)]; the lines before the first marker are dropped."""
    found = []
    for line in lines:
        if line == MARKER:
            found.append(None)
        elif found and found[-1] is None:
            found[-1] = (line, [])
        elif found:
            found[-1][1].append(line)
    if None in found:
        raise ValueError("a marker line without a title")
    return found


def written_form(entries):
    """The bytes of a saved collection: per game "-!-", title, body."""
    lines = []
    for title, body in entries:
        for line in [title] + body:
            if MARKER in line:
                raise ValueError(f"{title!r}: a line holds the marker: {line!r}")
        lines += [MARKER, title] + body
    return "".join(line + "\r\n" for line in lines).encode(ENCODING)


def collection():
    entries = records(read_lines("cheats-source.txt"))
    collator = icu.Collator.createInstance(icu.Locale.getRoot())
    entries.sort(key=lambda entry: collator.getSortKey(entry[0]))
    return written_form(entries)


# --- Rich text ---------------------------------------------------------------

RTF_HEADER = (
    r"{\rtf1\ansi\ansicpg1252\deff0\deflang1040"
    r"{\fonttbl{\f0\fswiss\fcharset0 Arial;}{\f1\froman\fcharset0 Times New Roman;}"
    r"{\f2\fmodern\fcharset0 Courier New;}}"
    r"{\colortbl;\red0\green0\blue0;\red176\green0\blue32;\red0\green84\blue168;"
    r"\red0\green120\blue40;\red128\green128\blue128;}"
)
# Paragraph styles by kind of line: font, size in half-points, colour, bold, italic.
PREAMBLE = r"\f1\fs20\cf5\i"
MARKER_STYLE = r"\f2\fs18\cf5"
TITLE = r"\f0\fs32\cf2\b"
BODY = r"\f1\fs24\cf1"
CODE = r"\f2\fs22\cf3\b"


def rtf_text(text):
    out = []
    for ch in text:
        if ch in "\\{}":
            out.append("\\" + ch)
        elif ord(ch) < 128:
            out.append(ch)
        else:
            out.append("\\'%02x" % ch.encode(ENCODING)[0])
    return "".join(out)


# A code to type: a word in capitals, or text in quotes.
CODE_PATTERN = re.compile(r'“[^”]+”|"[^"]+"|\b[A-ZÀ-Ý]{4,}(?:\s[A-ZÀ-Ý]{4,})*\b')


def rtf_body(text):
    """A body line with each code set apart in bold monospace blue."""
    out, start = [], 0
    for match in CODE_PATTERN.finditer(text):
        out.append(rtf_text(text[start:match.start()]))
        out.append("{" + CODE + " " + rtf_text(match.group()) + "}")
        start = match.end()
    out.append(rtf_text(text[start:]))
    return "".join(out)


def rtf_document(lines):
    paragraphs = []
    seen_marker = False
    after_marker = False
    for line in lines:
        if line == MARKER:
            style, text = MARKER_STYLE, rtf_text(line)
            seen_marker, after_marker = True, True
        elif after_marker:
            style, text = TITLE, rtf_text(line)
            after_marker = False
        elif not seen_marker:
            style, text = PREAMBLE, rtf_text(line)
        else:
            style, text = BODY, rtf_body(line)
        paragraphs.append(r"\pard\plain" + style + (" " + text if text else "") + r"\par")
    return "\r\n".join([RTF_HEADER] + paragraphs + ["}"]) + "\r\n"


def main():
    with open(os.path.join(ASSETS, "cheats.dat"), "wb") as out:
        out.write(collection())

    sample = read_lines("nuovi-cheats-source.txt")
    records(sample)  # refuses a marker without a title
    samples = os.path.join(ASSETS, "samples")
    os.makedirs(samples, exist_ok=True)
    with open(os.path.join(samples, "nuovi-cheats.txt"), "wb") as out:
        out.write("".join(line + "\r\n" for line in sample).encode(ENCODING))
    with open(os.path.join(samples, "nuovi-cheats.rtf"), "wb") as out:
        out.write(rtf_document(sample).encode("ascii"))


if __name__ == "__main__":
    main()
