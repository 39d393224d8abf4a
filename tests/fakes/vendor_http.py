#!/usr/bin/env python3
"""The web pages of a camera as the discovery library's direct queries read them.

Pages come from a JSON object keyed by "METHOD target" (the request target exactly
as sent, query included), each {"status": 200, "body": "...", "auth": "user:password"}.
With "auth" the request must carry those Basic credentials, else 401 and an empty body.
A target that is not listed gets 404. Every reply closes the connection.

Each request is appended to the record file as one JSON line, written before the
reply: {"method", "target", "authorization" (decoded "user:password" or null),
"body"}. Prints "listening <port>" once bound. --bind :: listens on both families.
"""

import argparse
import base64
import json
import os
import socket
import sys
import threading

MAX_HEAD = 64 * 1024


def read_request(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(65536)
        if not chunk or len(data) > MAX_HEAD:
            return None
        data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    method, target, _ = lines[0].split(" ", 2)
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers[name.strip().lower()] = value.strip()
    length = int(headers.get("content-length", "0"))
    while len(body) < length:
        chunk = conn.recv(65536)
        if not chunk:
            break
        body += chunk
    return method, target, headers, body[:length]


def credentials(headers):
    value = headers.get("authorization", "")
    if not value.startswith("Basic "):
        return None
    return base64.b64decode(value[6:]).decode("latin-1")


class Server:
    def __init__(self, args):
        self.args = args
        with open(args.pages) as f:
            self.pages = json.load(f)
        self.lock = threading.Lock()

    def serve(self, conn):
        with conn:
            request = read_request(conn)
            if request is None:
                return
            method, target, headers, body = request
            auth = credentials(headers)
            with self.lock, open(self.args.record, "a") as record:
                record.write(json.dumps({"method": method, "target": target, "authorization": auth,
                                         "body": body.decode("latin-1")}) + "\n")
            page = self.pages.get(method + " " + target)
            if page is None:
                status, text = 404, "not found"
            elif "auth" in page and auth != page["auth"]:
                status, text = 401, ""
            else:
                status, text = page.get("status", 200), page.get("body", "")
            payload = text.encode("latin-1")
            conn.sendall(("HTTP/1.1 %d X\r\nContent-Type: text/plain\r\nContent-Length: %d\r\n"
                          "Connection: close\r\n\r\n" % (status, len(payload))).encode() + payload)

    def run(self):
        family = socket.AF_INET6 if ":" in self.args.bind else socket.AF_INET
        listener = socket.socket(family, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        if family == socket.AF_INET6:
            listener.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 0)
        listener.bind((self.args.bind, self.args.port))
        listener.listen(16)
        print("listening %d" % listener.getsockname()[1], flush=True)
        while True:
            conn, _ = listener.accept()
            threading.Thread(target=self.serve, args=(conn,), daemon=True).start()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--bind", default="0.0.0.0")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--pages", required=True, help="JSON object of pages")
    parser.add_argument("--record", required=True, help="file that receives one JSON line per request")
    args = parser.parse_args()
    try:
        Server(args).run()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    os.environ.setdefault("PYTHONUNBUFFERED", "1")
    sys.exit(main())
