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

import argparse
import json
import os
import socket
import struct
import sys
import threading
import time


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--bind", default="127.0.0.1")
    p.add_argument("--record", required=True)
    p.add_argument("--script", required=True)
    return p.parse_args()


class Sender:
    def __init__(self, sock):
        self.sock = sock
        self.offset = 0

    def run(self, actions):
        for a in actions or []:
            if "delay_ms" in a:
                time.sleep(a["delay_ms"] / 1000.0)
                continue
            if a.get("close"):
                self.sock.shutdown(socket.SHUT_RDWR)
                return False
            if "pattern" in a:
                data = bytes((self.offset + i) % 251 for i in range(a["pattern"]))
                self.offset += a["pattern"]
            elif "record" in a:
                r = a["record"]
                data = bytearray([r.get("fill", 0)] * 80)
                data[2:4] = struct.pack(">H", r.get("short", 0))
                data[8:12] = struct.pack(">I", r.get("long", 0))
                data = bytes(data)
            else:
                data = bytes.fromhex(a["raw"])
            self.sock.sendall(data)
        return True


def serve(sock, n, folder, script):
    raw = open(os.path.join(folder, "conn-%d.bin" % n), "ab", buffering=0)
    sender = Sender(sock)
    started = False
    pending = b""
    try:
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
    except OSError:
        return
    finally:
        try:
            sock.close()
        except OSError:
            pass


def main():
    args = parse_args()
    with open(args.script) as f:
        script = json.load(f)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((args.bind, 0))
    listener.listen(8)
    print("listening %d" % listener.getsockname()[1], flush=True)
    n = 0
    while True:
        sock, _ = listener.accept()
        n += 1
        threading.Thread(target=serve, args=(sock, n, args.record, script), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
