#!/usr/bin/env python3
"""A video encoder's serial-bridge service, as the PTZ tests need it.

Frames both ways are a 12-byte header (2A D5 00 00, the command code and the
payload length, both 32-bit little-endian) and the payload. Every frame a
client sends on connection n (from 1) is appended to <record>/conn-<n>.frames
as one line "<code> <payload as hex>" ("-" for an empty payload). The payload
of a serial-data frame (105) is written to --serial, a pseudo-terminal that
stands for the encoder's RS-485 line. When such a payload equals
--position-request, the dome's answer --position goes back as a serial-data
frame in two writes: its first --position-split bytes (5 unless given), then
the rest; with --position-split 0 in one write. Bytes that are not a
frame are recorded as "junk <hex>" and the connection is closed.
With --close-after-setup the encoder closes each connection after its serial
set-up frame (103) and then records "closed", as an encoder that drops a client.
With --delay-acks the encoder acknowledges late, as a busy device does, so a
client whose small frames wait for acknowledgements holds them back.
Prints "listening <port>" once bound.
"""

import argparse
import os
import socket
import struct
import sys
import threading
import time

import scripted_peer

MARK = b"\x2a\xd5\x00\x00"
SERIAL_DATA = 105
SERIAL_SETUP = 103


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--bind", default="127.0.0.1")
    p.add_argument("--record", required=True)
    p.add_argument("--serial", default="")
    p.add_argument("--position-request", default="")
    p.add_argument("--position", default="")
    p.add_argument("--position-split", type=int, default=5)
    p.add_argument("--delay-acks", action="store_true")
    p.add_argument("--close-after-setup", action="store_true")
    return p.parse_args()


class SerialLine:
    def __init__(self, path):
        self.fd = os.open(path, os.O_WRONLY | os.O_NOCTTY) if path else None
        self.lock = threading.Lock()

    def write(self, data):
        if self.fd is None:
            return
        with self.lock:
            os.write(self.fd, data)


def read_exact(sock, n, delay_acks=False):
    data = b""
    while len(data) < n:
        piece = sock.recv(n - len(data))
        if not piece:
            return None
        if delay_acks:
            # Linux turns quick acknowledgement back on by itself: keep it off.
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_QUICKACK, 0)
        data += piece
    return data


def frame(code, payload):
    return MARK + struct.pack("<II", code, len(payload)) + payload


def serve(sock, n, args, line):
    if args.delay_acks:
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_QUICKACK, 0)
    path = os.path.join(args.record, "conn-%d.frames" % n)
    request = bytes.fromhex(args.position_request) if args.position_request else None
    with open(path, "a", buffering=1) as record:
        while True:
            header = read_exact(sock, 12, args.delay_acks)
            if header is None:
                return
            if header[:4] != MARK:
                record.write("junk %s\n" % header.hex())
                return
            code, length = struct.unpack("<II", header[4:])
            payload = read_exact(sock, length, args.delay_acks) if length else b""
            if payload is None:
                record.write("cut %d\n" % code)
                return
            record.write("%d %s\n" % (code, payload.hex() or "-"))
            if code == SERIAL_SETUP and args.close_after_setup:
                scripted_peer.close_quietly(sock)
                record.write("closed\n")
                return
            if code != SERIAL_DATA:
                continue
            line.write(payload)
            if request is not None and payload == request:
                answer = frame(SERIAL_DATA, bytes.fromhex(args.position))
                split = args.position_split
                if split <= 0:
                    sock.sendall(answer)
                    continue
                sock.sendall(answer[:split])
                time.sleep(0.1)
                sock.sendall(answer[split:])


def main():
    args = parse_args()
    line = SerialLine(args.serial)
    listener = scripted_peer.listen(args.bind)
    scripted_peer.serve_forever(listener, lambda sock, n: serve(sock, n, args, line))


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
