#!/usr/bin/env python3
"""Writes the NVR plug-in's nine language files from nvr_strings.tsv.

Each file is "<CODE>_NVR.txt": UTF-16LE without a byte-order mark (a mark
would become part of string 0), one line per string id from 0 to the last
id, lines ended by CR LF. No line may be empty: the reader skips empty lines,
so one would shift every later id. An id without a row gets "[id]".
"""
import os
import re
import sys

CODES = ["ENG", "KOR", "JAP", "GER", "FRE", "SPA", "ITA", "CZECH", "RUSSIAN"]

# French sets a space before "?" and "!": a non-breaking one, so that a wrapped
# question never starts a line with its mark.
FRENCH_MARK_SPACE = re.compile(r" (?=[?!])")


def typeset(code, text):
    return FRENCH_MARK_SPACE.sub("\u00a0", text) if code == "FRE" else text


def fail(source, number, message):
    print("%s:%d: %s" % (source, number, message), file=sys.stderr)
    sys.exit(1)


def read_table(source):
    last = None
    texts = {}
    with open(source, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for number, line in enumerate(lines, 1):
        if not line or line.startswith("#"):
            continue
        cells = line.split("\t")
        if cells[0] == "last":
            last = int(cells[1])
            continue
        if cells[0] == "id":
            if cells[1:] != CODES:
                fail(source, number, "the columns must be id and %s" % " ".join(CODES))
            continue
        if len(cells) != 1 + len(CODES):
            fail(source, number, "%d cells; want the id and %d texts" % (len(cells), len(CODES)))
        if not cells[0].isdigit():
            fail(source, number, "not a string id: %r" % cells[0])
        string_id = int(cells[0])
        if string_id in texts:
            fail(source, number, "id %d given twice" % string_id)
        for code, text in zip(CODES, cells[1:]):
            if not text.strip() or text != text.strip() or "\r" in text:
                fail(source, number, "%s text of id %d is empty or has outer blanks" % (code, string_id))
        texts[string_id] = cells[1:]
    if last is None:
        fail(source, 1, "no 'last' line")
    beyond = [i for i in texts if i > last]
    if beyond:
        fail(source, 1, "ids beyond the last id %d: %s" % (last, beyond))
    return last, texts


def main():
    if len(sys.argv) != 3:
        print("usage: make_nvr_lang.py nvr_strings.tsv OUTPUT_FOLDER", file=sys.stderr)
        return 2
    source, folder = sys.argv[1], sys.argv[2]
    last, texts = read_table(source)
    os.makedirs(folder, exist_ok=True)
    for column, code in enumerate(CODES):
        lines = [typeset(code, texts[i][column]) if i in texts else "[%d]" % i for i in range(last + 1)]
        data = ("\r\n".join(lines) + "\r\n").encode("utf-16-le")
        path = os.path.join(folder, "%s_NVR.txt" % code)
        temporary = path + ".tmp"
        with open(temporary, "wb") as f:
            f.write(data)
        os.replace(temporary, path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
