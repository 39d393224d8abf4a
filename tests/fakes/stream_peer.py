#!/usr/bin/env python3
"""A device-side TCP peer for the streaming-session tests and the benchmark.

Each accepted connection n (from 1) behaves as --mode says:
  close    send --send-bytes bytes (if any) after --delay-ms, then close
  stall    send nothing and keep the connection open
  trickle  send one byte every --interval-ms, for ever
  stream   send frames (4-byte length, 4-byte sequence, payload; big-endian)
           at --rate bytes per second for --seconds, then keep the connection
           open; prints "sent <n> <bytes>" when done
  reply    read one head (up to the blank line), send the --reply text (with
           \\r and \\n escapes) plus --then text in the same write, then stall
           (or close, with --reply-close)
  sink     read until the client closes
Every byte received is appended to <record>/conn-<n>.bin and the client's
address is written to <record>/conn-<n>.peer as "host port". Prints
"listening <port>" once bound.
"""

import argparse
import os
import socket
import struct
import sys
import threading
import time

import scripted_peer


PRINT_LOCK = threading.Lock()


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--bind", default="127.0.0.1")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--mode", required=True,
                   choices=["close", "stall", "trickle", "stream", "reply", "sink"])
    p.add_argument("--record", default="")
    p.add_argument("--send-bytes", type=int, default=0)
    p.add_argument("--delay-ms", type=int, default=0)
    p.add_argument("--interval-ms", type=int, default=500)
    p.add_argument("--rate", type=int, default=1000000)
    p.add_argument("--frame", type=int, default=4096)
    p.add_argument("--seconds", type=float, default=20.0)
    p.add_argument("--reply", default="")
    p.add_argument("--then", default="")
    p.add_argument("--reply-close", action="store_true")
    return p.parse_args()


def unescape(text):
    return text.replace("\\r", "\r").replace("\\n", "\n").encode("latin-1")


class Recorder:
    def __init__(self, folder, n, peer):
        self.file = None
        if folder:
            with open(os.path.join(folder, "conn-%d.peer" % n), "w") as f:
                f.write("%s %d\n" % (peer[0], peer[1]))
            self.file = open(os.path.join(folder, "conn-%d.bin" % n), "ab", buffering=0)

    def add(self, data):
        if self.file:
            self.file.write(data)


def drain(conn, rec):
    """Reads (and records) until the client closes."""
    while True:
        try:
            data = conn.recv(65536)
        except OSError:
            return
        if not data:
            return
        rec.add(data)


def read_head(conn, rec):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(4096)
        if not chunk:
            return False
        rec.add(chunk)
        data += chunk
    return True


def stream(conn, n, args):
    payload = bytes((i * 7) & 0xFF for i in range(max(args.frame, 0)))
    frame_len = 8 + len(payload)
    interval = frame_len / float(args.rate)
    start = time.monotonic()
    due = start
    seq = 0
    sent = 0
    try:
        while time.monotonic() - start < args.seconds:
            now = time.monotonic()
            if due > now:
                time.sleep(due - now)
            conn.sendall(struct.pack(">II", len(payload), seq) + payload)
            seq += 1
            sent += frame_len
            due += interval
    except OSError:
        pass
    with PRINT_LOCK:
        sys.stdout.write("sent %d %d\n" % (n, sent))
        sys.stdout.flush()


def serve(conn, n, peer, args):
    rec = Recorder(args.record, n, peer)
    reader = None
    try:
        if args.mode == "reply":
            if read_head(conn, rec):
                conn.sendall(unescape(args.reply) + unescape(args.then))
                if args.reply_close:
                    conn.shutdown(socket.SHUT_RDWR)
                    return
        elif args.mode not in ("sink",):
            reader = threading.Thread(target=drain, args=(conn, rec), daemon=True)
            reader.start()
        if args.mode == "close":
            time.sleep(args.delay_ms / 1000.0)
            if args.send_bytes:
                conn.sendall(b"x" * args.send_bytes)
            # close() alone would not end a connection that the reader
            # thread is still blocked on.
            conn.shutdown(socket.SHUT_RDWR)
            return
        if args.mode == "trickle":
            while True:
                conn.sendall(b"t")
                time.sleep(args.interval_ms / 1000.0)
        if args.mode == "stream":
            stream(conn, n, args)
        drain(conn, rec)
    except OSError:
        pass
    finally:
        try:
            conn.close()
        except OSError:
            pass


def main():
    args = parse_args()
    srv = scripted_peer.listen(args.bind, args.port, backlog=128)
    n = 0
    while True:
        conn, peer = srv.accept()
        n += 1
        threading.Thread(target=serve, args=(conn, n, peer, args), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
