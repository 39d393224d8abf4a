#!/usr/bin/env python3
"""A camera's RTSP/1.0 control side for the Kestrow message-layer tests.

Answers OPTIONS, DESCRIBE, SETUP, PLAY, PAUSE, TEARDOWN, GET_PARAMETER and
SET_PARAMETER on each connection, checking Basic or Digest (RFC 2069: MD5,
no qop) authorization itself when --auth asks for it. Every byte received on
connection n (from 1) is appended to <record>/conn-<n>.bin. Prints
"listening <port>" once bound.

  --status METHOD=CODE   answer that method with this status (e.g. SETUP=461)
  --bare-401             refuse without any WWW-Authenticate header
  --split-ms N           send the head of a reply with a body, wait N ms, then the body
  --silent-after N       read but do not answer from request N on
  --close-after N        close the connection on request N
  --play-media FILE      bytes sent right behind the answer to PLAY, in the same write
                         (interleaved "$" blocks the test made, in the order it chose)
  --no-rtp-seq           the answer to PLAY names no first sequence number in RTP-Info
"""

import argparse
import base64
import hashlib
import os
import re
import socket
import sys
import threading
import time

DEFAULT_SDP = (
    "v=0\r\n"
    "o=- 1 1 IN IP4 127.0.0.1\r\n"
    "s=Session streamed by the test device\r\n"
    "t=0 0\r\n"
    "a=control:*\r\n"
    "m=video 0 RTP/AVP 96\r\n"
    "a=rtpmap:96 H264/90000\r\n"
    "a=control:trackID=1\r\n"
    "m=audio 0 RTP/AVP 0\r\n"
    "a=control:trackID=2\r\n"
)


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--bind", default="127.0.0.1")
    p.add_argument("--record", default="")
    p.add_argument("--auth", choices=["none", "basic", "digest"], default="none")
    p.add_argument("--user", default="admin")
    p.add_argument("--password", default="")
    p.add_argument("--realm", default="IP Camera")
    p.add_argument("--nonce", default="a1b2c3d4e5")
    p.add_argument("--sdp", default="")
    p.add_argument("--status", action="append", default=[])
    p.add_argument("--bare-401", action="store_true")
    p.add_argument("--split-ms", type=int, default=0)
    p.add_argument("--silent-after", type=int, default=0)
    p.add_argument("--close-after", type=int, default=0)
    p.add_argument("--play-media", default="")
    p.add_argument("--no-rtp-seq", action="store_true")
    return p.parse_args()


def md5(text):
    return hashlib.md5(text.encode("utf-8")).hexdigest()


class Request:
    def __init__(self, head, body):
        lines = head.split("\r\n")
        self.method, self.uri, _ = (lines[0].split(" ") + ["", "", ""])[:3]
        self.headers = {}
        for line in lines[1:]:
            if ":" in line:
                name, value = line.split(":", 1)
                self.headers[name.strip().lower()] = value.strip()
        self.body = body


def read_request(conn, pending, record):
    while b"\r\n\r\n" not in pending[0]:
        chunk = conn.recv(65536)
        if not chunk:
            return None
        record(chunk)
        pending[0] += chunk
    head, rest = pending[0].split(b"\r\n\r\n", 1)
    text = head.decode("latin-1")
    length = 0
    m = re.search(r"(?im)^content-length:\s*(\d+)", text)
    if m:
        length = int(m.group(1))
    while len(rest) < length:
        chunk = conn.recv(65536)
        if not chunk:
            return None
        record(chunk)
        rest += chunk
    pending[0] = rest[length:]
    return Request(text, rest[:length])


def authorized(args, req):
    value = req.headers.get("authorization", "")
    if args.auth == "none":
        return True
    if args.auth == "basic":
        expected = base64.b64encode(("%s:%s" % (args.user, args.password)).encode()).decode()
        return value == "Basic " + expected
    if not value.startswith("Digest "):
        return False
    fields = dict(re.findall(r'(\w+)="([^"]*)"', value))
    if fields.get("username") != args.user or fields.get("realm") != args.realm:
        return False
    if fields.get("nonce") != args.nonce:
        return False
    ha1 = md5("%s:%s:%s" % (args.user, args.realm, args.password))
    ha2 = md5("%s:%s" % (req.method, fields.get("uri", "")))
    return fields.get("response") == md5("%s:%s:%s" % (ha1, args.nonce, ha2))


def answer(conn, args, req, state, base):
    cseq = req.headers.get("cseq", "0")
    statuses = dict(s.split("=", 1) for s in args.status)
    headers = ["CSeq: %s" % cseq]
    body = b""
    if not authorized(args, req):
        code = "401 Unauthorized"
        if not args.bare_401:
            if args.auth == "basic":
                headers.append('WWW-Authenticate: Basic realm="%s"' % args.realm)
            else:
                headers.append('WWW-Authenticate: Digest realm="%s", nonce="%s"' % (args.realm, args.nonce))
    elif req.method in statuses:
        code = statuses[req.method] + " Refused"
    else:
        code = "200 OK"
        if req.method == "OPTIONS":
            headers.append("Public: OPTIONS, DESCRIBE, SETUP, PLAY, PAUSE, TEARDOWN, GET_PARAMETER")
        elif req.method == "DESCRIBE":
            body = state["sdp"].encode()
            headers.append("Content-Base: %s/" % base)
            headers.append("Content-Type: application/sdp")
        elif req.method == "SETUP":
            transport = req.headers.get("transport", "")
            if "interleaved" not in transport:
                transport += ";server_port=6970-6971"
            transport += ";ssrc=5F3A%04X" % state["setups"]
            state["setups"] += 1
            headers.append("Transport: %s" % transport)
            headers.append("Session: 66B0F3;timeout=60")
        elif req.method == "PLAY":
            headers.append("Session: 66B0F3")
            if args.no_rtp_seq:
                headers.append("RTP-Info: url=%s/trackID=1;rtptime=5,url=%s/trackID=2;rtptime=9" % (base, base))
            else:
                headers.append("RTP-Info: url=%s/trackID=1;seq=100;rtptime=5,url=%s/trackID=2;seq=7" % (base, base))
        elif req.method == "GET_PARAMETER":
            headers.append("Session: 66B0F3")
            body = b"reply to " + req.body
    if body:
        headers.append("Content-Length: %d" % len(body))
    head = ("RTSP/1.0 %s\r\n%s\r\n\r\n" % (code, "\r\n".join(headers))).encode()
    if req.method == "PLAY" and code.startswith("200") and args.play_media:
        with open(args.play_media, "rb") as f:
            body += f.read()
    if body and args.split_ms:
        conn.sendall(head)
        time.sleep(args.split_ms / 1000.0)
        conn.sendall(body)
    else:
        conn.sendall(head + body)


def serve(conn, n, args, port):
    record_file = None
    if args.record:
        record_file = open(os.path.join(args.record, "conn-%d.bin" % n), "ab", buffering=0)

    def record(data):
        if record_file:
            record_file.write(data)

    state = {"setups": 0, "sdp": DEFAULT_SDP}
    if args.sdp:
        with open(args.sdp) as f:
            state["sdp"] = f.read()
    pending = [b""]
    count = 0
    try:
        while True:
            req = read_request(conn, pending, record)
            if req is None:
                return
            count += 1
            if args.close_after and count >= args.close_after:
                return
            if args.silent_after and count >= args.silent_after:
                continue
            base = req.uri.rstrip("/") if req.method == "DESCRIBE" else "rtsp://%s:%d/stream" % (args.bind, port)
            answer(conn, args, req, state, base)
    except OSError:
        pass
    finally:
        try:
            conn.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        conn.close()


def main():
    args = parse_args()
    family = socket.AF_INET6 if ":" in args.bind else socket.AF_INET
    srv = socket.socket(family, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind((args.bind, 0))
    srv.listen(16)
    port = srv.getsockname()[1]
    print("listening %d" % port, flush=True)
    n = 0
    while True:
        conn, _ = srv.accept()
        n += 1
        threading.Thread(target=serve, args=(conn, n, args, port), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
