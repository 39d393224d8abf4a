#!/usr/bin/env python3
"""The maker's P2P relay service, for the P2P session tests.

Messages both ways are exactly 128 bytes, integers little-endian:
  0  "**"   2 uint16 1   4 two zero bytes   6 uint16 code   8 uint32 payload length
  12 zeros  40 payload (88 bytes)
Action messages (775, 790) carry: session uint32 at 40, public IPv4 (network
order) at 44, public port uint16 at 48, action uint16 at 50, private IPv4 at 52,
private port uint16 at 56. The login reply (770) carries the session at 56.

The script (JSON) says what to send:
  "session": n            session id of the login reply (770)
  "login_reply": false    never answer the login
  "after_address": [...]  sent once the client reported its address (773)
Each action: {"code": c, "session": s, "public": "a.b.c.d", "public_port": p,
"action": a, "private": "a.b.c.d", "private_port": p} (all optional), or
{"raw": "hex"}, {"delay_ms": n}, {"close": true}.

Records, per connection n: conn-<n>.bin (every byte received) and
conn-<n>.msgs (one line per received message: "code length payload-hex").
Prints "listening <port>" once bound.
"""

import os
import socket
import struct
import sys

import scripted_peer


def message(code, payload=b"", length=None):
    head = b"**" + struct.pack("<HHHI", 1, 0, code, len(payload) if length is None else length)
    head += b"\0" * (40 - len(head))
    return head + payload + b"\0" * (88 - len(payload))


def action_message(a):
    body = struct.pack("<I", a.get("session", 0) & 0xFFFFFFFF)
    body += socket.inet_aton(a.get("public", "0.0.0.0"))
    body += struct.pack("<HH", a.get("public_port", 0), a.get("action", 0))
    body += socket.inet_aton(a.get("private", "0.0.0.0"))
    body += struct.pack("<H", a.get("private_port", 0))
    return message(a["code"], body, 0)


def serve(sock, n, folder, script):
    raw = open(os.path.join(folder, "conn-%d.bin" % n), "ab", buffering=0)
    pending = b""
    while True:
        data = sock.recv(65536)
        if not data:
            return
        raw.write(data)
        pending += data
        while len(pending) >= 128:
            m, pending = pending[:128], pending[128:]
            code, length = struct.unpack("<HI", m[6:12])
            with open(os.path.join(folder, "conn-%d.msgs" % n), "a") as f:
                f.write("%d %d %s\n" % (code, length, m[40:40 + min(length, 88)].hex() or "-"))
            if code == 769 and script.get("login_reply", True):
                sock.sendall(message(770, b"\0" * 16 + struct.pack("<I", script.get("session", 0))))
            elif code == 773:
                if not scripted_peer.run_actions(sock, script.get("after_address"), action_message):
                    return


def main():
    scripted_peer.main(serve, backlog=8)


if __name__ == "__main__":
    sys.exit(main())
