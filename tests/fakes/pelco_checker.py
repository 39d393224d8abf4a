#!/usr/bin/env python3
"""Reads a serial line (a pseudo-terminal) as a Pelco D or Pelco P dome would
and writes one line per message it received to --record.

Pelco D: FF, address, command 1, command 2, data 1, data 2, and the sum of
bytes 1 to 5 modulo 256. Pelco P: A0, address, data 1 to 4, AF, and the
exclusive or of bytes 0 to 6. A message is recorded as
  "<pelco-d|pelco-p> addr=<n> <action> pan=<n> tilt=<n> check=<ok|bad>"
where action is the set bits' names joined by '+' ("stop" when none), or for
an extended command "set-preset:<n>", "clear-preset:<n>", "go-preset:<n>",
"record-pattern:<n>", "end-pattern:<n>", "run-pattern:<n>" or "extended-XX".
A byte that starts no message is recorded as "junk XX".
"""

import argparse
import os
import sys
import termios
import tty

D_COMMAND2 = [(0x02, "right"), (0x04, "left"), (0x08, "up"), (0x10, "down"),
              (0x20, "zoom-tele"), (0x40, "zoom-wide"), (0x80, "focus-far")]
D_COMMAND1 = [(0x01, "focus-near"), (0x02, "iris-open"), (0x04, "iris-close")]
P_DATA1 = [(0x01, "focus-far"), (0x02, "focus-near"), (0x04, "iris-open"), (0x08, "iris-close")]
P_DATA2 = [(0x02, "right"), (0x04, "left"), (0x08, "up"), (0x10, "down"),
           (0x20, "zoom-tele"), (0x40, "zoom-wide")]
EXTENDED = {0x03: "set-preset", 0x05: "clear-preset", 0x07: "go-preset",
            0x1F: "record-pattern", 0x21: "end-pattern", 0x23: "run-pattern"}


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--serial", required=True)
    p.add_argument("--record", required=True)
    return p.parse_args()


def names(byte, table):
    return [name for bit, name in table if byte & bit]


def action(first, second, value, first_table, second_table):
    if second & 0x01:
        name = EXTENDED.get(second, "extended-%02x" % second)
        return "%s:%d" % (name, value)
    found = names(second, second_table) + names(first, first_table)
    return "+".join(found) if found else "stop"


def pelco_d(m):
    ok = sum(m[1:6]) % 256 == m[6]
    what = action(m[2], m[3], m[5], D_COMMAND1, D_COMMAND2)
    return "pelco-d addr=%d %s pan=%d tilt=%d check=%s" % (m[1], what, m[4], m[5], "ok" if ok else "bad")


def pelco_p(m):
    check = 0
    for b in m[:7]:
        check ^= b
    ok = m[6] == 0xAF and check == m[7]
    what = action(m[2], m[3], m[5], P_DATA1, P_DATA2)
    return "pelco-p addr=%d %s pan=%d tilt=%d check=%s" % (m[1], what, m[4], m[5], "ok" if ok else "bad")


def messages(pending):
    """Yields (text, used) for every whole message at the front of pending."""
    while pending:
        if pending[0] == 0xFF:
            if len(pending) < 7:
                return
            yield pelco_d(pending[:7]), 7
            pending = pending[7:]
        elif pending[0] == 0xA0:
            if len(pending) < 8:
                return
            yield pelco_p(pending[:8]), 8
            pending = pending[8:]
        else:
            yield "junk %02x" % pending[0], 1
            pending = pending[1:]


def main():
    args = parse_args()
    fd = os.open(args.serial, os.O_RDONLY | os.O_NOCTTY)
    tty.setraw(fd, termios.TCSANOW)
    pending = b""
    print("reading", flush=True)
    with open(args.record, "a", buffering=1) as record:
        while True:
            data = os.read(fd, 256)
            if not data:
                return
            pending += data
            for text, used in list(messages(pending)):
                record.write(text + "\n")
                pending = pending[used:]


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
