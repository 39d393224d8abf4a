#!/usr/bin/env python3
"""A recording server of the maker's server family, for the session tests.

Every message both ways is framed: uint32 type, uint32 payload length (both
big-endian), then the payload. A connection whose first message is a
GetClientIDReq is a session; any other is a media stream. A connection that
starts with "GET /nt_tunnel" gets an HTTP head first (--script's
"tunnel_status", 200 by default) and then speaks the same framing.

The script (a JSON file) says what to send; each entry of a list is one action:
  {"xml": "<...>", "type": 4}       an XML message (type 4 unless given)
  {"type": n, "words": [..], "tail": "hex"}
                                    a binary record: the words big-endian, then the tail
  {"type": n, "hex": "..."}         any payload
  {"header": [type, length]}        only a header (announces what never comes)
  {"raw": "hex"}                    bytes as they are, unframed
  {"delay_ms": n}                   a pause
  {"wait_for": "name"}              holds the rest back until the test makes the
                                    file name in the record folder
  {"close": true}                   close the connection
Keys: "login" (after the login request), "keepalive" (after each KeepAliveReq),
"stream" (after a stream's start request), "tunnel_status".

Records, per connection n (from 1): conn-<n>.bin (every byte received),
conn-<n>.msgs (one line per received message: "type length hex", "-" for
no payload),
conn-<n>.peer ("host port"). Prints "listening <port>" once bound.
"""

import os
import struct
import sys
import threading

import scripted_peer


class Conn:
    def __init__(self, sock, n, folder):
        self.sock = sock
        self.n = n
        self.folder = folder
        self.pending = b""
        self.raw = open(os.path.join(folder, "conn-%d.bin" % n), "ab", buffering=0)
        self.lock = threading.Lock()

    def recv(self):
        data = self.sock.recv(65536)
        if data:
            self.raw.write(data)
        return data

    def read_exact(self, count):
        while len(self.pending) < count:
            data = self.recv()
            if not data:
                return None
            self.pending += data
        out, self.pending = self.pending[:count], self.pending[count:]
        return out

    def read_message(self):
        head = self.read_exact(8)
        if head is None:
            return None
        mtype, length = struct.unpack(">II", head)
        payload = self.read_exact(length)
        if payload is None:
            return None
        text = payload.split(b"\0", 1)[0].decode("utf-8", "replace") if mtype == 4 else ""
        with open(os.path.join(self.folder, "conn-%d.msgs" % self.n), "a") as f:
            f.write("%d %d %s\n" % (mtype, length, payload.hex() or "-"))
        return mtype, payload, text


def frame(mtype, payload):
    return struct.pack(">II", mtype, len(payload)) + payload


def build(a):
    if "header" in a:
        return struct.pack(">II", a["header"][0], a["header"][1])
    if "xml" in a:
        return frame(a.get("type", 4), a["xml"].encode("utf-8"))
    if "words" in a:
        payload = b"".join(struct.pack(">I", w & 0xFFFFFFFF) for w in a["words"])
        payload += bytes.fromhex(a.get("tail", ""))
        return frame(a["type"], payload)
    return frame(a["type"], bytes.fromhex(a.get("hex", "")))


def run_actions(conn, actions):
    return scripted_peer.run_actions(conn.sock, actions, build, folder=conn.folder)


def serve(sock, n, folder, script):
    with open(os.path.join(folder, "conn-%d.peer" % n), "w") as f:
        host, port = sock.getpeername()[:2]
        f.write("%s %d\n" % (host, port))
    conn = Conn(sock, n, folder)
    first = conn.read_exact(4)
    if first is None:
        return
    if first == b"GET ":
        head = first
        while b"\r\n\r\n" not in head:
            data = conn.read_exact(1)
            if data is None:
                return
            head += data
        status = script.get("tunnel_status", 200)
        sock.sendall(b"HTTP/1.0 %d Tunnel\r\nContent-Type: application/nt-tunnelled\r\n\r\n" % status)
        if status != 200:
            return
    else:
        conn.pending = first + conn.pending
    session = None
    while True:
        message = conn.read_message()
        if message is None:
            return
        mtype, payload, text = message
        if session is None:
            session = "GetClientIDReq" in text
            key = "login" if session else "stream"
            if not run_actions(conn, script.get(key)):
                return
        elif "KeepAliveReq" in text:
            if not run_actions(conn, script.get("keepalive")):
                return


def main():
    scripted_peer.main(serve)


if __name__ == "__main__":
    sys.exit(main())
