#!/usr/bin/env python3
"""A "Quorrin2" device's command socket, from the device's side.

Every message in both directions begins with a 76-byte header of little-endian
fields behind the marker 01 02 03 04 05 06 07 08: command at 8, sub-code at 12,
and by message a value at 40, a length at 44, a sequence at 48, a status at 52.
The client logs in (1/1: user at 16 and 48, password at 24, 127 at 40, 1 at 44)
and the device answers 1/4097, or 1/4098 when it refuses the account. Then the
upgrade (command 17):
  client 256 (start)            -> device 257 (ready)
  client 264 + 128-byte name    -> device 264 with the status at 52
  client 258 (size at 40)       -> device 259 with the size it takes at 40
  client 260 (length at 44, sequence at 48) + data -> device 261 with status 1
  client 262 (1 at 52)          -> device 263 (finished)

--script names a JSON object (every key optional):
  "refuse_login": true    answer the log-in with 4098
  "silent_login": true    never answer the log-in: the device waits for the client to go
  "ready_sub": n          answer the start with 17/n instead of 257
  "name_status": n        the status of the 264 answer (1: chunks of 2048, 100: of 524288)
  "size_ack": n           the size sent back in 259 (default: the size received)
  "garbage": "hex"        bytes sent before every upgrade answer's header
  "login_garbage": "hex"  bytes sent before the log-in answer's header
  "split_at": k           every answer written in two pieces, cut after k bytes, 50 ms apart
  "ignored_261": true     each chunk answered first by a 261 with status 0 (to be ignored)
  "drop_after_chunks": n  the connection closed after the n-th chunk came
  "hold_after_chunks": n  no answer after the n-th chunk: the device waits for the client to go
Records in --record (a folder): messages.jsonl, one line per message received:
  {"conn", "command", "sub", "value", "length", "sequence", "status", "header" (hex),
   "payload_length", "payload_sha256", "name" (264), "user", "user16", "password" (log-in)}
{"conn", "event": "opened", "still_open": [earlier connections the client had not
closed when this one was accepted]} first, and {"conn", "event": "closed"} when the
client closed; conn<n>.bin holds every byte of
connection n as it came. Prints "listening <port>" once bound.
"""

import hashlib
import json
import os
import socket
import struct
import threading
import time

import scripted_peer

MARKER = bytes(range(1, 9))
HEADER = 76
record_lock = threading.Lock()
TCP_ESTABLISHED = 1
accepted = {}  # connection number -> socket, for the "still_open" check


def closed_by_client(sock):
    """True once the client's end is closed, read from the kernel's TCP state:
    the serving threads record a close late, and a peek would still see bytes
    the client sent before closing."""
    try:
        return sock.getsockopt(socket.IPPROTO_TCP, socket.TCP_INFO, 1)[0] != TCP_ESTABLISHED
    except OSError:
        return True


def header(command, sub, value=0, status=0):
    h = bytearray(HEADER)
    h[0:8] = MARKER
    struct.pack_into("<II", h, 8, command, sub)
    struct.pack_into("<I", h, 40, value & 0xFFFFFFFF)
    struct.pack_into("<I", h, 52, status)
    return bytes(h)


def text(field):
    return field.split(b"\0", 1)[0].decode("latin-1")


class Connection:
    def __init__(self, sock, n, folder, script):
        self.sock, self.n, self.folder, self.script = sock, n, folder, script
        self.raw = open(os.path.join(folder, "conn%d.bin" % n), "wb")

    def record(self, entry):
        entry["conn"] = self.n
        with record_lock, open(os.path.join(self.folder, "messages.jsonl"), "a") as f:
            f.write(json.dumps(entry) + "\n")

    def read(self, count):
        data = b""
        while len(data) < count:
            piece = self.sock.recv(count - len(data))
            if not piece:
                return None
            data += piece
        self.raw.write(data)
        self.raw.flush()
        return data

    def send(self, message, garbage="garbage"):
        message = bytes.fromhex(self.script.get(garbage, "")) + message
        cut = self.script.get("split_at")
        if cut:
            self.sock.sendall(message[:cut])
            time.sleep(0.05)
            self.sock.sendall(message[cut:])
        else:
            self.sock.sendall(message)

    def serve(self):
        chunks = 0
        while True:
            h = self.read(HEADER)
            if h is None:
                self.record({"event": "closed"})
                return
            command, sub = struct.unpack_from("<II", h, 8)
            value, length, sequence, status = struct.unpack_from("<IIII", h, 40)
            entry = {"command": command, "sub": sub, "value": value, "length": length, "sequence": sequence,
                     "status": status, "header": h.hex(), "marker": h[:8] == MARKER}
            payload = b""
            if command == 17 and sub == 264:
                payload = self.read(128)
                entry["name"] = text(payload or b"")
            elif command == 17 and sub == 260:
                payload = self.read(length)
            if payload is None:
                self.record({"event": "closed"})
                return
            entry["payload_length"] = len(payload)
            entry["payload_sha256"] = hashlib.sha256(payload).hexdigest()
            if command == 1:
                entry.update(user=text(h[16:24]), user16=text(h[48:64]), password=text(h[24:36]))
            self.record(entry)
            if command == 1 and self.script.get("silent_login"):
                continue
            if command == 1:
                self.send(header(1, 4098 if self.script.get("refuse_login") else 4097), "login_garbage")
            elif command != 17:
                continue
            elif sub == 256:
                self.send(header(17, self.script.get("ready_sub", 257)))
            elif sub == 264:
                self.send(header(17, 264, status=self.script.get("name_status", 1)))
            elif sub == 258:
                self.total = value
                self.send(header(17, 259, value=self.script.get("size_ack", value)))
            elif sub == 260:
                chunks += 1
                if chunks == self.script.get("drop_after_chunks"):
                    return
                if chunks == self.script.get("hold_after_chunks"):
                    continue
                if self.script.get("ignored_261"):
                    self.send(header(17, 261, status=0))
                self.send(header(17, 261, status=1))
            elif sub == 262:
                self.send(header(17, 263))


def serve(sock, n, folder, script):
    with record_lock:
        still_open = sorted(m for m, earlier in accepted.items() if not closed_by_client(earlier))
        accepted[n] = sock
    connection = Connection(sock, n, folder, script)
    connection.record({"event": "opened", "still_open": still_open})
    connection.serve()


if __name__ == "__main__":
    scripted_peer.main(serve)
