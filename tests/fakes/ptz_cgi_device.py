#!/usr/bin/env python3
"""A device's PTZ CGI ("/ptz/control.php") on kept-alive HTTP/1.1 connections,
plain or over TLS, for the HTTP PTZ client tests.

Every request (head and Content-Length body) is written byte for byte to
<record>/request-<n> (n counts requests from 1 over all connections) and
listed in <record>/requests as "<connection> <request line>". Each request is
answered as --mode says, with --delay-ms between the pieces of one reply:
  ok          200 with "Content-Length: 2" and the body "ok"
  split-head  the same, cut inside the Content-Length line
  body-later  the head and one body byte, then the rest of the body
  not-found   404 with "Content-Length: 0"
  chunked     200 with a chunked body in two pieces (two chunks and the last)
  stray       the ok reply followed by stray bytes in the same write
  no-length   200 with a header block only
  huge        200 with a 70000-byte body
  silent      no answer (the connection stays open)
  server-error  500 with "Content-Length: 0"
  cut         a 200 head promising 10 body bytes, 2 of them, then the connection closed
  close       the connection closed at the request, nothing answered
  refuse-keepalive  close the connection at a "keepalive=" request, else ok
  close-first ok, and the first connection closed after its first reply (then
              <record>/closed-1 is written)
Over TLS (--tls-cert, --tls-key) each piece is one record, and --raw-split N
cuts the encrypted bytes into writes of N bytes.
With --may-go-away the device is away while <record>/away exists: it closes
its listener (a connect is refused; <record>/gone says it is closed) and
reads nothing of the connections it holds (plain connections only;
<record>/held says a request waits). Once the
file is gone it reads and answers what waited on them, then listens again on
the same port.
Prints "listening <port>" once bound.
"""

import argparse
import os
import select
import socket
import ssl
import sys
import threading
import time

import http_peer
import scripted_peer

OK = b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok"
REPLIES = {
    "ok": [OK],
    "split-head": [OK[:40], OK[40:]],
    "body-later": [OK[:-1], OK[-1:]],
    "not-found": [b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"],
    "chunked": [b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nok=\r\n",
                b"1\r\n1\r\n0\r\n\r\n"],
    "stray": [OK + b"HTTP/1.1 500 Stray\r\nContent-Length: 0\r\n\r\n"],
    "no-length": [b"HTTP/1.1 200 OK\r\nServer: dome\r\n\r\n"],
    "huge": [b"HTTP/1.1 200 OK\r\nContent-Length: 70000\r\n\r\n" + b"x" * 70000],
    "silent": [],
    "server-error": [b"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n"],
    "cut": [b"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nok"],
    "close": [],
}
# Modes whose connection ends with their answer.
CLOSING = ("cut", "close")


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--bind", default="127.0.0.1")
    p.add_argument("--record", required=True)
    p.add_argument("--mode", default="ok", choices=sorted(list(REPLIES) + ["refuse-keepalive", "close-first"]))
    p.add_argument("--delay-ms", type=int, default=50)
    p.add_argument("--tls-cert")
    p.add_argument("--tls-key")
    p.add_argument("--raw-split", type=int, default=0)
    p.add_argument("--may-go-away", action="store_true")
    return p.parse_args()


class Record:
    def __init__(self, folder):
        self.folder = folder
        self.lock = threading.Lock()
        self.count = 0

    def add(self, connection, request):
        with self.lock:
            self.count += 1
            n = self.count
            tmp = os.path.join(self.folder, "request-%d.tmp" % n)
            with open(tmp, "wb") as f:
                f.write(request)
            os.rename(tmp, os.path.join(self.folder, "request-%d" % n))
            line = request.split(b"\r\n", 1)[0].decode("latin-1")
            with open(os.path.join(self.folder, "requests"), "a") as f:
                f.write("%d %s\n" % (connection, line))

    def closed(self, connection):
        with open(os.path.join(self.folder, "closed-%d" % connection), "w"):
            pass


def answer(conn, pieces, args):
    for i, piece in enumerate(pieces):
        if i and args.delay_ms:
            time.sleep(args.delay_ms / 1000.0)
        for data in http_peer.cut(conn.wire(piece), args.raw_split):
            conn.send_raw(data)
            if args.raw_split and args.delay_ms:
                time.sleep(args.delay_ms / 4000.0)


class Presence:
    """Whether the device is away, and the connections whose waiting request it holds."""

    def __init__(self, folder):
        self.away_file = os.path.join(folder, "away")
        self.gone_file = os.path.join(folder, "gone")
        self.held_file = os.path.join(folder, "held")
        self.lock = threading.Condition()
        self.held = 0

    def away(self):
        return os.path.exists(self.away_file)

    def hold_while_away(self, sock):
        """Waits for a request; holds it while the device is away. True when it was held."""
        while not select.select([sock], [], [], 0.05)[0]:
            pass
        if not self.away():
            return False
        with self.lock:
            self.held += 1
            with open(self.held_file, "w"):
                pass
        while self.away():
            time.sleep(0.02)
        return True

    def release(self):
        with self.lock:
            self.held -= 1
            self.lock.notify_all()

    def wait_unheld(self):
        with self.lock:
            self.lock.wait_for(lambda: self.held == 0, timeout=10)


def serve(sock, n, args, record, context, presence=None):
    sock.settimeout(120)
    conn = http_peer.TlsConn(sock, context) if context is not None else http_peer.PlainConn(sock)
    while True:
        held = presence.hold_while_away(sock) if presence else False
        request = http_peer.read_request(conn)
        if request is not None:
            record.add(n, request)
        if held:
            presence.release()
        if request is None:
            return
        if args.mode == "refuse-keepalive":
            if b"keepalive=" in request.split(b"\r\n", 1)[0]:
                return
            answer(conn, REPLIES["ok"], args)
            continue
        if args.mode == "close-first":
            answer(conn, REPLIES["ok"], args)
            if n == 1:
                # As a device that drops an idle connection: closed here, then said so.
                scripted_peer.close_quietly(sock)
                record.closed(n)
                return
            continue
        answer(conn, REPLIES[args.mode], args)
        if args.mode in CLOSING:
            scripted_peer.close_quietly(sock)
            return


def main():
    args = parse_args()
    context = None
    if args.tls_cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls_cert, args.tls_key)
    record = Record(args.record)
    listener = scripted_peer.listen(args.bind)
    if args.may_go_away:
        serve_with_absences(listener, args, record, context, Presence(args.record))
    else:
        scripted_peer.serve_forever(listener, lambda sock, n: serve(sock, n, args, record, context))


def serve_with_absences(listener, args, record, context, presence):
    port = listener.getsockname()[1]
    n = 0

    def run(sock, n):
        try:
            serve(sock, n, args, record, context, presence)
        except OSError:
            pass
        finally:
            scripted_peer.close_quietly(sock)

    while True:
        if presence.away():
            scripted_peer.close_quietly(listener)
            with open(presence.gone_file, "w"):
                pass
            while presence.away():
                time.sleep(0.02)
            # What waited on the held connections comes first, as the device finds it there.
            presence.wait_unheld()
            listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            listener.bind((args.bind, port))
            listener.listen(16)
            os.remove(presence.gone_file)
        listener.settimeout(0.05)
        try:
            sock, _ = listener.accept()
        except socket.timeout:
            continue
        sock.settimeout(None)
        n += 1
        threading.Thread(target=run, args=(sock, n), daemon=True).start()


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
