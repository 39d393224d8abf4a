#!/usr/bin/env python3
"""Writes a language file as the program reads it: UTF-16LE with CR LF line
ends, from its UTF-8 source. A byte-order mark leads the file for editors; the
first line is a comment, so the mark (which the reader keeps as text) only
turns that line into an unused entry."""
import sys


def main() -> int:
    if len(sys.argv) != 3:
        print("usage: make_lang.py SOURCE.ini OUTPUT.ini", file=sys.stderr)
        return 2
    source, output = sys.argv[1], sys.argv[2]
    with open(source, encoding="utf-8") as f:
        lines = f.read().splitlines()
    if not lines or not lines[0].startswith(";"):
        print(f"{source}: the first line must be a comment", file=sys.stderr)
        return 1
    section = None
    seen = set()
    for number, line in enumerate(lines, 1):
        if not line or line.startswith(";"):
            continue
        if line.startswith("[") and line.endswith("]"):
            section = line.strip("[]")
            continue
        key, eq, _ = line.partition("=")
        if not eq or section is None or line != line.strip():
            print(f"{source}:{number}: not a key=value line of a section", file=sys.stderr)
            return 1
        if (section, key) in seen:
            print(f"{source}:{number}: {section}/{key} given twice", file=sys.stderr)
            return 1
        seen.add((section, key))
    text = "\ufeff" + "\r\n".join(lines) + "\r\n"
    with open(output, "wb") as f:
        f.write(text.encode("utf-16-le"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
