#!/usr/bin/env python3
"""A device's HTTP stream endpoint (multipart replies) for the streaming tests.

Every accepted connection n (from 1) waits for one request head, then plays the
script: a JSON list of steps, run in order:
  {"text": "..."}          send the text (latin-1, so "\\u0000" is a zero byte)
  {"sleep_ms": n}          wait
  {"junk": n}              send n bytes of "x" in 1 MiB writes
  {"parts": {"count": c, "size": s, "interval_ms": i, "boundary": "b",
             "type": "text/plain"}}
                           send c parts of s bytes ("part <k> " padded with
                           "."), one every i ms, each in its own write
  {"close": true}          close the connection
After the script the connection stays open until the client closes it.
Everything the client sends is appended to <record>/conn-<n>.bin as it arrives.
Prints "listening <port>" once bound.
"""

import os
import socket
import sys
import threading
import time

import scripted_peer


class Connection:
    def __init__(self, sock, number, record):
        self.sock = sock
        self.path = os.path.join(record, "conn-%d.bin" % number)
        self.head = threading.Event()
        self.closed = threading.Event()
        self.lock = threading.Lock()
        open(self.path, "wb").close()

    def reader(self):
        seen = b""
        try:
            while True:
                data = self.sock.recv(65536)
                if not data:
                    break
                with self.lock, open(self.path, "ab") as f:
                    f.write(data)
                seen += data
                if b"\r\n\r\n" in seen:
                    self.head.set()
        except OSError:
            pass
        self.head.set()
        self.closed.set()

    def send(self, data):
        self.sock.sendall(data)


def part_bytes(k, size, boundary, kind):
    body = ("part %d " % k).encode()
    body = (body + b"." * size)[:size]
    head = "--%s\r\nContent-Type: %s\r\nContent-Length: %d\r\n\r\n" % (boundary, kind, size)
    return head.encode() + body + b"\r\n"


def play(conn, script):
    if not conn.head.wait(10):
        return
    try:
        for step in script:
            if conn.closed.is_set():
                return
            if "text" in step:
                conn.send(step["text"].encode("latin-1"))
            elif "sleep_ms" in step:
                time.sleep(step["sleep_ms"] / 1000.0)
            elif "junk" in step:
                left = step["junk"]
                chunk = b"x" * (1 << 20)
                while left > 0:
                    n = min(left, len(chunk))
                    conn.send(chunk[:n])
                    left -= n
            elif "parts" in step:
                spec = step["parts"]
                for k in range(spec["count"]):
                    conn.send(part_bytes(k, spec["size"], spec.get("boundary", "myboundary"),
                                         spec.get("type", "text/plain")))
                    time.sleep(spec.get("interval_ms", 0) / 1000.0)
            elif step.get("close"):
                conn.sock.shutdown(socket.SHUT_RDWR)
                conn.sock.close()
                return
        conn.closed.wait()
    except OSError:
        pass
    finally:
        try:
            conn.sock.close()
        except OSError:
            pass


def main():
    args = scripted_peer.parse_args()
    script = scripted_peer.load_script(args.script)
    listener = scripted_peer.listen(args.bind)
    number = 0
    while True:
        sock, _ = listener.accept()
        number += 1
        conn = Connection(sock, number, args.record)
        threading.Thread(target=conn.reader, daemon=True).start()
        threading.Thread(target=play, args=(conn, script), daemon=True).start()


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
