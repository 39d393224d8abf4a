#!/usr/bin/env python3
"""A device that streams fixed-size records, for the block and event-loss tests.

On each connection it runs the script's "connect" actions at once, and its
"start" actions after the first 80-byte message whose command word (uint32
big-endian at offset 8) is 0 (an event-loss start request). Actions:
  {"pattern": n}                      n bytes, byte i of the connection = i % 251
  {"record": {"short": a, "long": b, "fill": f}}
                                      one 80-byte event-loss record: bytes f, with
                                      uint16 a at 2 and uint32 b at 8, big-endian
  {"raw": "hex"}, {"delay_ms": n}, {"close": true}
Every byte received goes to <record>/conn-<n>.bin. Prints "listening <port>".
"""

import os
import socket
import struct
import sys

import scripted_peer


class Sender:
    def __init__(self, sock):
        self.sock = sock
        self.offset = 0

    def build(self, a):
        if "pattern" in a:
            data = bytes((self.offset + i) % 251 for i in range(a["pattern"]))
            self.offset += a["pattern"]
            return data
        r = a["record"]
        data = bytearray([r.get("fill", 0)] * 80)
        data[2:4] = struct.pack(">H", r.get("short", 0))
        data[8:12] = struct.pack(">I", r.get("long", 0))
        return bytes(data)

    def run(self, actions):
        # A scripted close shuts both ways at once; the socket itself closes when serve ends.
        return scripted_peer.run_actions(self.sock, actions, self.build,
                                         lambda s: s.shutdown(socket.SHUT_RDWR))


def serve(sock, n, folder, script):
    raw = open(os.path.join(folder, "conn-%d.bin" % n), "ab", buffering=0)
    sender = Sender(sock)
    started = False
    pending = b""
    if not sender.run(script.get("connect")):
        return
    while True:
        data = sock.recv(65536)
        if not data:
            return
        raw.write(data)
        pending += data
        while len(pending) >= 80:
            m, pending = pending[:80], pending[80:]
            if not started and struct.unpack(">I", m[8:12])[0] == 0:
                started = True
                if not sender.run(script.get("start")):
                    return


def main():
    scripted_peer.main(serve, backlog=8)


if __name__ == "__main__":
    sys.exit(main())
