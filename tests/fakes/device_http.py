#!/usr/bin/env python3
"""Plays the HTTP side of many of the maker's devices in one process.

Each device listens on its own address and port (127.0.0.1 with several
ports on loopback, or namespace addresses) and serves:
  GET  /config.txt                        the device's configuration text
  POST /system/network.php  "app=get"     res=200 ... (Basic authentication)
  POST /admin/network.html  "app=get&user=U&pwd=P"   res=200, or res=e for a wrong account
  GET  /admin/network.html?app=get&user=U&pwd=P      the same, as older devices take it
  GET  /setup.php?setup_code=1040100, /setup.cgi?setup_code=1040100 (NVR families, Basic)
  POST /video/video.php, GET /system/time.php?...   res=200 (Basic)
  POST /admin/mpeg4.html  "...&user=U&pass=P"        res=200, or 401 res=e for a wrong account
  GET  /admin/live_source.html?app=set&live=L&user=U&pwd=P   302 to /index.html, or res=e
  POST /system/network.php  "app=set&net_hostname=N"  res=200 (Basic)
  POST an upload CGI (below) as multipart/form-data: parsed strictly (multipart_form.py),
       recorded, then answered "res=200" (Basic), or by "status" for its path
Upload CGIs: /admin/update.html, /system/update.php, /update.php, /ptz/camera_update.php,
/ptz/dome_update.php, /system/vca_update.php, /system/restore.cgi.
Basic authentication checks the device's account ("user"/"password").
"hostname" adds "&net_hostname=<it>" to the "app=get" answer of /system/network.php.

--devices names a JSON list of devices:
  {"bind": "127.0.0.1", "port": 0, "user": "admin", "password": "qwilt",
   "config": "model=X\\nmodel_type=PNVR\\n", "https": false,
   "mode": "normal" | "slow" | "refuse" | "error" | "silent", "delay": 1.0,
   "status": {"/system/network.php": 500}}
  a path's status may also be "CODE:body" (e.g. "200:res=e"), a 3xx (a redirect)
  or "silent" (never answered, see below), or "hold" (answered "res=200" once the file "hold_file"
  exists, 120 s at most)
"reboot": {"up": s, "down": s, "password": P} after an accepted upload: the device still
  answers for "up" seconds, then drops every connection unanswered for "down" seconds, then
  answers again, with the account's password changed to P (from the drop on) when given.
  slow waits "delay" seconds before answering, refuse closes every connection
  without an answer, error answers 500, silent reads the request and never answers; a
  silent request whose client closes the connection (within an hour) is appended to
  <record>.gone as "GONE <bind>:<port> <method> <path>".
--generate N with --prefix A.B (and --silent-every K) adds N devices on
A.B.x.y port 80, every K-th silent.
Port 0 picks a free port. Once all listen it prints "ready" and one line
"device <index> <bind> <port>" per device. Every request is appended to --record:
  REQ <bind>:<port> <method> <path> <basic user or -> <body hex or ->
(an upload's body is "-" there) and every upload to <record>.uploads as one JSON line:
  {"address", "target", "time", "ok", "error", "content_length", "head" (latin-1),
   "parts": [{"name", "filename", "content_type", "size", "sha256"}], "body_hex" (up to 64 KiB)}
End of standard input ends the process.
"""

import argparse
import base64
import http.server
import json
import os
import socket
import socketserver
import ssl
import sys
import threading
import time
import urllib.parse

import multipart_form

UPLOAD_CGIS = ("/admin/update.html", "/system/update.php", "/update.php", "/ptz/camera_update.php",
               "/ptz/dome_update.php", "/system/vca_update.php", "/system/restore.cgi")
SMALL_BODY = 64 * 1024

record_lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def basic_user(self):
        value = self.headers.get("Authorization", "")
        if not value.startswith("Basic "):
            return None, None
        try:
            user, _, password = base64.b64decode(value[6:]).decode("latin-1").partition(":")
        except Exception:
            return None, None
        return user, password

    def address(self):
        return "%s:%d" % (self.server.device["bind"], self.server.server_address[1])

    def record(self, body):
        user, _ = self.basic_user()
        line = "REQ %s %s %s %s %s\n" % (self.address(), self.command, self.path,
                                         user if user is not None else "-", body.hex() or "-")
        if self.server.record:
            with record_lock, open(self.server.record, "a") as out:
                out.write(line)

    def record_upload(self, body):
        """Parses the upload strictly and records it; True when it was well formed."""
        upload = {"address": self.address(), "target": self.path, "time": time.time(),
                  "content_length": len(body), "head": str(self.headers)}
        try:
            upload["parts"] = multipart_form.parse_multipart(
                body, multipart_form.boundary_of(self.headers.get("Content-Type", "")))
            upload["ok"] = True
        except ValueError as e:
            upload["ok"] = False
            upload["error"] = str(e)
        if len(body) <= SMALL_BODY:
            upload["body_hex"] = body.hex()
        if self.server.record:
            with record_lock, open(self.server.record + ".uploads", "a") as out:
                out.write(json.dumps(upload) + "\n")
        return upload["ok"]

    def reply(self, status, text):
        data = text.encode("latin-1")
        self.send_response(status)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def redirect(self, status):
        self.send_response(status)
        self.send_header("Location", "/index.html")
        self.send_header("Content-Length", "0")
        self.end_headers()

    def authorised(self):
        dev = self.server.device
        user, password = self.basic_user()
        return user == dev.get("user", "admin") and password == dev.get("password", "qwilt")

    def stay_silent(self):
        """Never answers; notes when the client gives the request up and closes."""
        deadline = time.time() + 3600
        self.close_connection = True
        while time.time() < deadline:
            try:
                self.connection.settimeout(0.2)
                data = self.connection.recv(4096)
            except socket.timeout:
                continue
            except OSError:
                data = b""
            if data:
                continue
            if self.server.record:
                with record_lock, open(self.server.record + ".gone", "a") as out:
                    out.write("GONE %s %s %s\n" % (self.address(), self.command, self.path))
            return

    def hold(self):
        path = self.server.device.get("hold_file", "")
        deadline = time.time() + 120
        while path and not os.path.exists(path) and time.time() < deadline:
            time.sleep(0.05)
        return self.reply(200, "res=200")

    def handle_request(self):
        dev = self.server.device
        length = int(self.headers.get("Content-Length", "0") or 0)
        body = self.rfile.read(length) if length else b""
        url = urllib.parse.urlsplit(self.path)
        upload = (self.command == "POST" and url.path in UPLOAD_CGIS and
                  self.headers.get("Content-Type", "").startswith("multipart/form-data"))
        self.record(b"" if upload else body)
        accepted = upload and self.record_upload(body)
        mode = dev.get("mode", "normal")
        if mode == "refuse":
            self.close_connection = True
            self.connection.close()
            return
        if mode == "silent":
            return self.stay_silent()
        if mode == "slow":
            time.sleep(float(dev.get("delay", 1.0)))
        if mode == "error":
            return self.reply(500, "res=500")
        forced = dev.get("status", {}).get(url.path)
        if forced == "silent":
            return self.stay_silent()
        if forced == "hold":
            return self.hold()
        if accepted and forced in (None, "") and "reboot" in dev:
            self.server.start_reboot()
        if forced:
            code, _, text = str(forced).partition(":")
            if code.startswith("3"):
                return self.redirect(int(code))
            return self.reply(int(code), text or "res=%s" % code)
        if url.path == "/config.txt":
            return self.reply(200, dev.get("config", "model=%s\n" % dev.get("model", "VX-100")))
        if url.path == "/system/network.php" and self.command == "POST" and body == b"app=get":
            if not self.authorised():
                return self.reply(401, "res=401")
            name = "&net_hostname=%s" % dev["hostname"] if "hostname" in dev else ""
            return self.reply(200, "res=200&ip=%s%s" % (dev["bind"], name))
        if url.path == "/system/network.php" and self.command == "POST" and body.startswith(b"app=set&"):
            return self.reply(200 if self.authorised() else 401, "res=200" if self.authorised() else "res=401")
        if upload:
            if not self.authorised():
                return self.reply(401, "res=401")
            return self.reply(200, "res=200" if accepted else "res=400")
        if url.path == "/admin/network.html":
            form = urllib.parse.parse_qs(body.decode("latin-1") if self.command == "POST" else url.query,
                                         keep_blank_values=True)
            user = form.get("user", [""])[0]
            password = form.get("pwd", [""])[0]
            good = user == dev.get("user", "admin") and password == dev.get("password", "qwilt")
            return self.reply(200, "res=200&ip=%s" % dev["bind"] if good else "res=e")
        if url.path in ("/video/video.php", "/system/time.php"):
            if not self.authorised():
                return self.reply(401, "res=401")
            return self.reply(200, "res=200")
        if url.path == "/admin/mpeg4.html" and self.command == "POST":
            form = urllib.parse.parse_qs(body.decode("latin-1"), keep_blank_values=True)
            good = (form.get("user", [""])[0] == dev.get("user", "admin") and
                    form.get("pass", [""])[0] == dev.get("password", "qwilt"))
            return self.reply(200 if good else 401, "res=200" if good else "res=e")
        if url.path == "/admin/live_source.html":
            form = urllib.parse.parse_qs(url.query, keep_blank_values=True)
            good = (form.get("user", [""])[0] == dev.get("user", "admin") and
                    form.get("pwd", [""])[0] == dev.get("password", "qwilt"))
            return self.redirect(302) if good else self.reply(200, "res=e")
        if url.path in ("/setup.php", "/setup.cgi") and url.query == "setup_code=1040100":
            if not self.authorised():
                return self.reply(401, "res=401")
            return self.reply(200, "res=200")
        return self.reply(404, "res=404")

    do_GET = handle_request
    do_POST = handle_request


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64
    down = None  # (from, until) of the reboot

    def start_reboot(self):
        reboot = self.device["reboot"]
        start = time.time() + float(reboot.get("up", 1.0))
        self.down = (start, start + float(reboot.get("down", 2.0)))
        if "password" in reboot:
            threading.Timer(self.down[0] - time.time(), self.device.__setitem__,
                            ("password", reboot["password"])).start()

    def verify_request(self, request, client_address):
        # While rebooting, every connection is closed unanswered.
        return not (self.down and self.down[0] <= time.time() < self.down[1])


class Server6(Server):
    address_family = socket.AF_INET6


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--devices")
    parser.add_argument("--generate", type=int, default=0)
    parser.add_argument("--prefix", default="10.77")
    parser.add_argument("--silent-every", type=int, default=0)
    parser.add_argument("--record")
    parser.add_argument("--tls-cert")
    parser.add_argument("--tls-key")
    options = parser.parse_args()

    devices = []
    if options.devices:
        with open(options.devices) as f:
            devices = json.load(f)
    for i in range(options.generate):
        silent = options.silent_every and i % options.silent_every == options.silent_every - 1
        devices.append({"bind": "%s.%d.%d" % (options.prefix, (i >> 8) & 0xFF, i & 0xFF), "port": 80,
                        "mode": "silent" if silent else "normal",
                        "config": "model=VX-%d\nmodel_type=IPCAM\n" % (100 + i % 7)})
    context = None
    if options.tls_cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(options.tls_cert, options.tls_key)
    servers = []
    for dev in devices:
        bind = dev.setdefault("bind", "127.0.0.1")
        server = (Server6 if ":" in bind else Server)((bind, int(dev.get("port", 0))), Handler)
        server.device = dev
        server.record = options.record
        if dev.get("https") and context:
            server.socket = context.wrap_socket(server.socket, server_side=True)
        servers.append(server)
        threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.5}, daemon=True).start()
    lines = ["ready"] + ["device %d %s %d" % (i, s.device.get("bind", "127.0.0.1"), s.server_address[1])
                         for i, s in enumerate(servers)]
    print("\n".join(lines), flush=True)
    for _ in sys.stdin:
        pass


if __name__ == "__main__":
    main()
