#!/usr/bin/env python3
"""A scripted HTTP/1.x server for the client tests, plain or over TLS.

Every connection: read one request (head, then Content-Length body bytes),
write the exact bytes to <record>-<n> (n counts connections that sent a
request, from 1), then send the reply file's bytes cut into pieces (--split,
--cuts), each once the client has read the one before and --delay-ms later,
and end as --after says:
  close   close at once (over TLS with a close_notify first)
  abort   close without a close_notify
  hold    keep the connection until the client closes it or --hold-ms pass
--endless FILE then sends that file's bytes again and again (--delay-ms apart)
until the client closes or --endless-ms pass, as a peer whose reply never ends.
Over TLS each piece is one record; --raw-split cuts the encrypted bytes again
into writes of that many bytes, and --tls-tail N sends, in the same write as
the last record, only the first N bytes of one more record before aborting.
Prints "listening <port>" once the socket is bound.
"""

import argparse
import os
import socket
import ssl
import sys
import threading
import time

import scripted_peer


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--bind", default="127.0.0.1")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--reply", required=True, help="file with the reply bytes")
    p.add_argument("--record", required=True, help="prefix of the request record files")
    p.add_argument("--split", type=int, default=0, help="write pieces of this many bytes")
    p.add_argument("--cuts", default="", help="comma-separated offsets to cut the reply at")
    p.add_argument("--delay-ms", type=int, default=20)
    p.add_argument("--after", choices=["close", "abort", "hold"], default="close")
    p.add_argument("--hold-ms", type=int, default=15000)
    p.add_argument("--tls-cert")
    p.add_argument("--tls-key")
    p.add_argument("--raw-split", type=int, default=0)
    p.add_argument("--tls-tail", type=int, default=0)
    p.add_argument("--endless", help="file with bytes sent again and again after the reply")
    p.add_argument("--endless-ms", type=int, default=120000)
    return p.parse_args()


class PlainConn:
    def __init__(self, sock):
        self.sock = sock

    def recv(self):
        return self.sock.recv(65536)

    def wire(self, piece):
        return piece

    def send_raw(self, data):
        self.sock.sendall(data)

    def finish(self, after):
        pass


class TlsConn:
    """TLS on memory BIOs, so the test decides how the records meet the wire."""

    def __init__(self, sock, context):
        self.sock = sock
        self.incoming = ssl.MemoryBIO()
        self.outgoing = ssl.MemoryBIO()
        self.tls = context.wrap_bio(self.incoming, self.outgoing, server_side=True)
        while True:
            try:
                self.tls.do_handshake()
                break
            except ssl.SSLWantReadError:
                self.flush()
                data = self.sock.recv(65536)
                if not data:
                    raise OSError("closed during the handshake")
                self.incoming.write(data)
        self.flush()

    def flush(self):
        data = self.outgoing.read()
        if data:
            self.sock.sendall(data)

    def recv(self):
        while True:
            try:
                return self.tls.read(65536)
            except ssl.SSLWantReadError:
                self.flush()
                data = self.sock.recv(65536)
                if not data:
                    return b""
                self.incoming.write(data)
            except ssl.SSLZeroReturnError:
                return b""

    def wire(self, piece):
        self.tls.write(piece)
        return self.outgoing.read()

    def send_raw(self, data):
        self.sock.sendall(data)

    def finish(self, after):
        if after == "close":
            try:
                self.tls.unwrap()
            except ssl.SSLError:
                pass
            self.flush()


def read_request(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        piece = conn.recv()
        if not piece:
            return None
        data += piece
    head, _, rest = data.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    while len(rest) < length:
        piece = conn.recv()
        if not piece:
            break
        rest += piece
    return head + b"\r\n\r\n" + rest


def cut(data, size=0, offsets=()):
    points = sorted(offsets) if offsets else (list(range(size, len(data), size)) if size > 0 else [])
    start = 0
    for off in list(points) + [len(data)]:
        if off > start:
            yield data[start:off]
            start = off


class Counter:
    def __init__(self):
        self.lock = threading.Lock()
        self.value = 0

    def next(self):
        with self.lock:
            self.value += 1
            return self.value


CLIENT_READ_BOUND_S = 60  # as long as the request may take to come


def client_unread_bytes(sock):
    """Bytes waiting in the client's receive queue of this loopback connection, or None once it is gone."""
    ours = "%04X" % sock.getsockname()[1]
    theirs = "%04X" % sock.getpeername()[1]
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(table) as f:
                next(f)
                for line in f:
                    fields = line.split()
                    if fields[1].endswith(":" + theirs) and fields[2].endswith(":" + ours):
                        return int(fields[4].split(":")[1], 16)
        except OSError:
            pass
    return None


def wait_until_client_read(sock):
    stop = time.monotonic() + CLIENT_READ_BOUND_S
    while time.monotonic() < stop:
        unread = client_unread_bytes(sock)
        if not unread:
            return
        time.sleep(0.001)


def serve(sock, args, reply, counter, context):
    try:
        sock.settimeout(60)  # a busy test machine can take long to send the request
        conn = TlsConn(sock, context) if context is not None else PlainConn(sock)
        request = read_request(conn)
        if request is None:
            return  # a readiness probe or a client that gave up
        n = counter.next()
        tmp = "%s-%d.tmp" % (args.record, n)
        with open(tmp, "wb") as f:
            f.write(request)
        os.rename(tmp, "%s-%d" % (args.record, n))

        offsets = [int(x) for x in args.cuts.split(",") if x]
        writes = []
        for piece in cut(reply, args.split, offsets):
            writes.extend(cut(conn.wire(piece), args.raw_split))
        if args.tls_tail and context is not None:
            tail = conn.wire(b"tail record")[: args.tls_tail]
            if writes:
                writes[-1] += tail
            else:
                writes.append(tail)
        for i, data in enumerate(writes):
            if i and args.delay_ms:
                # Each piece is its own read however busy the machine is: the next goes only once
                # the client has taken the last one off its socket.
                wait_until_client_read(sock)
                time.sleep(args.delay_ms / 1000.0)
            conn.send_raw(data)

        if args.tls_tail:
            return
        if args.endless:
            with open(args.endless, "rb") as f:
                again = conn.wire(f.read())
            stop = time.monotonic() + args.endless_ms / 1000.0
            while time.monotonic() < stop:
                conn.send_raw(again)
                if args.delay_ms:
                    time.sleep(args.delay_ms / 1000.0)
            return
        if args.after == "hold":
            sock.settimeout(args.hold_ms / 1000.0)
            try:
                while sock.recv(4096):
                    pass
            except OSError:
                pass
        else:
            conn.finish(args.after)
    except (OSError, ssl.SSLError) as e:
        print("connection error: %s" % e, flush=True)
    finally:
        scripted_peer.close_quietly(sock)


def main():
    args = parse_args()
    with open(args.reply, "rb") as f:
        reply = f.read()
    context = None
    if args.tls_cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls_cert, args.tls_key)
    listener = scripted_peer.listen(args.bind, args.port)
    counter = Counter()
    while True:
        sock, _ = listener.accept()
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        threading.Thread(target=serve, args=(sock, args, reply, counter, context), daemon=True).start()


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
