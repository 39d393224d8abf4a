#!/usr/bin/env python3
"""A simulated network video recorder, as the NVR setup plug-in talks to it.

HTTP/1.0, one request per connection, answered and then closed.
  GET  /config.txt                      the recorder's facts, key=value lines
  GET  /setup.php?setup_code=<read>     "res=200" and the page's table, "&"-separated,
                                        in the table's order
  GET  /setup.php?setup_code=1000100&id=U&pw=P&level=3
                                        log-in check: "res=200" for the account, else "res=401"
  GET  /setup.php?setup_code=<command>  a command (first digit 2): its answer
  POST /setup.php  setup_code=<write>&k=v...
                                        write code = read code + 1000000: the (URL-decoded)
                                        values replace those of the table's keys; "res=200"
  POST /update.php, /restore.php        multipart uploads, checked byte for byte against the
                                        one form the recorder takes; "res=200" or "res=400"
  GET  /backup.php                      the configuration file, its name after "filename="
                                        in the Content-Disposition header
  GET  /system/log.txt                  the log text
With an account set, every request needs its Basic credential (else 401, "res=401").

--state FILE: JSON, read at start:
  {"user": "admin", "password": "1234",          no "user": no authentication
   "config": "total_ch=16\\r\\n...",
   "tables": {"1050100": [["model", "X"], ["firmware", "1.0"]]},   1050100 defaults to model QV-7101
   "commands": {"2050701": "res=200"},
   "cameras": [...],                             the cameras of the channels (nvr_cameras.py)
   "storage": {"format_polls": 2},               the storage codes: see nvr_storage.py
   "searches": {"auto": [...], ...},             what a camera search finds (nvr_cameras.py)
   "answers": {"<setup code or path>": {"body": "res=500", "status": 200, "reason": "OK",
                "drop": true, "silent": true, "encoding": "gzip" | "deflate",
                "header_padding": n, "apply": true, "then": [["key", "value"]],
                "from_request": n, "until_request": n, "endless": true, "trickle": true,
                "cut": true, "chunked_cut": true, "repeat": [text, n]}},
   "any_read": true,                             a read of a code without a table: "res=200" alone
   "encoding": "gzip" | "deflate",               every reply compressed so
   "log": "...", "backup": {"filename": "nvr.cfg", "size": 1000},   filename null: no Content-Disposition
   "uploads": {"/update.php": "fimage", "/restore.php": "backupsaveformfile"}}
An answer replaces the normal reply to that code or path: "drop" closes without a word,
"silent" keeps the connection open and never answers, "header_padding" adds a header
line of n characters, "apply" still lets a scripted write change the table, "then" sets
those keys of the table after it took a write (as a recorder that chose a value itself),
"from_request" leaves the first n - 1 requests of that code or path to the normal reply,
"until_request" those after the n-th, "repeat" appends text n times to the body,
"endless" sends a chunked body of "res=200&" and then "x" without end, "trickle" a head
and then one byte of body every half second, both until the client closes; "cut" sends the
head with the whole body's length and half the body, then closes; "chunked_cut" sends a chunked head
and the body's first half as one chunk, then closes without the last chunk.
The state file is read again when it changes, before the next request is handled: its
config, tables, answers and commands replace the recorder's (a test walks one recorder through
many states), and the requests counted per code start again.

--record FILE: one JSON line per request, written whole before the reply: the request
line and every header line exactly as received, the Basic user and password, the body
(base64) and its length, a GET's query pieces in order and URL-decoded ("query"), a
form body's pieces ("form"), and for multipart bodies the boundary, the part header
lines, the file's length and SHA-256 and whether the form was the recorder's.
--connections FILE: the number of connections accepted so far, rewritten on each.
--tables FILE: the tables as JSON ({"<read code>": [[key, value], ...], "cameras": [...]}),
rewritten whole after each write the recorder took, so a test reads what it holds.
--tls-cert and --tls-key: HTTPS with that certificate.
Prints "listening <port>" once bound.
"""

import argparse
import base64
import gzip
import hashlib
import json
import os
import ssl
import sys
import threading
import time
import zlib

import nvr_cameras
import nvr_storage
import scripted_peer

MAX_HEAD = 256 * 1024
BOUNDARY_PREFIX = "multipart/form-data; boundary="
DEFAULT_UPLOADS = {"/update.php": "fimage", "/restore.php": "backupsaveformfile"}
INFORMATION_CODE = "1050100"
REASONS = {200: "OK", 400: "Bad Request", 401: "Unauthorized", 404: "Not Found", 500: "Internal Server Error"}


def url_decode(text):
    """'%' and two hex digits become that byte; anything else, a stray '%' too, is copied."""
    raw = text.encode("latin-1", "replace") if isinstance(text, str) else text
    out = bytearray()
    i = 0
    hexdigits = b"0123456789abcdefABCDEF"
    while i < len(raw):
        if raw[i:i + 1] == b"%" and len(raw) >= i + 3 and raw[i + 1] in hexdigits and raw[i + 2] in hexdigits:
            out.append(int(raw[i + 1:i + 3], 16))
            i += 3
        else:
            out.append(raw[i])
            i += 1
    return out.decode("utf-8", "replace")


def split_pairs(text):
    """Pieces between runs of '&', each split at its first '='; values URL-decoded."""
    pairs = []
    for piece in text.split("&"):
        if piece:
            key, _, value = piece.partition("=")
            pairs.append([key, url_decode(value)])
    return pairs


class Recorder:
    def __init__(self, args):
        self.args = args
        self.lock = threading.Lock()
        state = {}
        if args.state:
            with open(args.state, "rb") as f:
                state = json.loads(f.read().decode("utf-8"))
        self.user = state.get("user")
        self.password = state.get("password", "")
        self.config = state.get("config", "total_ch=16\r\n")
        self.cameras = state.get("cameras", [])
        self.searches = state.get("searches", {})
        self.take_tables(state)
        self.encoding = state.get("encoding")
        self.log = state.get("log", "")
        self.backup = state.get("backup", {"filename": "nvr.cfg", "size": 256})
        self.uploads = state.get("uploads", DEFAULT_UPLOADS)
        self.storages = nvr_storage.Storages(state, self.tables)
        self.connections = 0
        self.seen = {}  # requests received per setup code or path

    def take_tables(self, state):
        self.tables = {code: [list(kv) for kv in rows] for code, rows in state.get("tables", {}).items()}
        # Every recorder answers its information read (the setup window opens on that page).
        self.tables.setdefault(INFORMATION_CODE, [["model", "QV-7101"], ["firmware", "1.0"]])
        self.commands = state.get("commands", {})
        self.answers = state.get("answers", {})
        self.any_read = bool(state.get("any_read"))
        self.state_stamp = self.stamp()

    def stamp(self):
        if not self.args.state:
            return None
        info = os.stat(self.args.state)
        return (info.st_mtime_ns, info.st_size, info.st_ino)

    def refresh(self):
        """Takes the state file's config, tables, answers and commands again once it changed."""
        with self.lock:
            if not self.args.state or self.stamp() == self.state_stamp:
                return
            with open(self.args.state, "rb") as f:
                state = json.loads(f.read().decode("utf-8"))
            self.config = state.get("config", self.config)
            self.cameras = state.get("cameras", self.cameras)
            self.take_tables(state)
            self.storages = nvr_storage.Storages(state, self.tables)
            self.seen = {}

    def count_request(self, key):
        with self.lock:
            self.seen[key] = self.seen.get(key, 0) + 1

    def answer(self, key):
        """The scripted answer for the request to key now being handled, or None."""
        answer = self.answers.get(key)
        if answer is None:
            return None
        with self.lock:
            seen = self.seen.get(key, 0)
            first = int(answer.get("from_request", 1))
            last = int(answer.get("until_request", seen))
            return answer if first <= seen <= last else None

    def record(self, entry):
        line = (json.dumps(entry) + "\n").encode("utf-8")
        with self.lock:
            fd = os.open(self.args.record, os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o644)
            try:
                os.write(fd, line)
            finally:
                os.close(fd)

    def dump_tables(self):
        """Writes the tables to the --tables file (the caller holds the lock)."""
        if not self.args.tables:
            return
        temporary = self.args.tables + ".tmp"
        with open(temporary, "w", encoding="utf-8") as f:
            json.dump(dict(self.tables, cameras=self.cameras), f)
        os.replace(temporary, self.args.tables)

    def count_connection(self):
        with self.lock:
            self.connections += 1
            if self.args.connections:
                temporary = self.args.connections + ".tmp"
                with open(temporary, "w") as f:
                    f.write("%d\n" % self.connections)
                os.replace(temporary, self.args.connections)


def read_request(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        if len(data) > MAX_HEAD:
            return None
        piece = conn.recv(65536)
        if not piece:
            return None
        data += piece
    head, _, body = data.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers.setdefault(name.strip().lower(), value.strip())
    length = int(headers.get("content-length", "0") or "0")
    while len(body) < length:
        piece = conn.recv(min(1 << 20, length - len(body)))
        if not piece:
            break
        body += piece
    return lines[0], lines[1:], headers, body


def basic_account(headers):
    value = headers.get("authorization", "")
    if not value.startswith("Basic "):
        return None, None
    try:
        user, _, password = base64.b64decode(value[6:], validate=True).decode("utf-8").partition(":")
    except (ValueError, UnicodeDecodeError):
        return None, None
    return user, password


def check_multipart(headers, body, field):
    """The one form the recorder takes; returns (record, error or None)."""
    info = {"field": field}
    content_type = headers.get("content-type", "")
    if not content_type.startswith(BOUNDARY_PREFIX):
        return info, "Content-Type is not multipart/form-data with a boundary: %r" % content_type
    boundary = content_type[len(BOUNDARY_PREFIX):].encode("latin-1")
    info["boundary"] = boundary.decode("latin-1")
    opening = b"--" + boundary + b"\r\n"
    closing = b"\r\n--" + boundary + b"\r\n"
    if not body.startswith(opening):
        return info, "the body does not start with the boundary line"
    head_end = body.find(b"\r\n\r\n", len(opening))
    if head_end < 0:
        return info, "the part has no header end"
    info["part_headers"] = body[len(opening):head_end].decode("latin-1").split("\r\n")
    if not body.endswith(closing) or len(body) < head_end + 4 + len(closing):
        return info, "the body does not end with CR LF, the boundary and CR LF"
    data = body[head_end + 4:len(body) - len(closing)]
    info["file_length"] = len(data)
    info["file_sha256"] = hashlib.sha256(data).hexdigest()
    wanted = ['Content-Disposition: form-data; name="%s"; filename="%s"' % (field, field), "Content-Type: text/plain"]
    if info["part_headers"] != wanted:
        return info, "part headers %r, want %r" % (info["part_headers"], wanted)
    return info, None


def pattern(size):
    return bytes((7 * i + 3) & 0xFF for i in range(size))


class Reply:
    def __init__(self, body=b"", status=200, extra=()):
        self.body = body.encode("utf-8") if isinstance(body, str) else bytes(body)
        self.status = status
        self.reason = REASONS.get(status, "Status")
        self.extra = list(extra)
        self.encoding = None


def send(conn, reply):
    body = reply.body
    extra = list(reply.extra)
    if reply.encoding == "gzip":
        body = gzip.compress(body)
        extra.append("Content-Encoding: gzip")
    elif reply.encoding == "deflate":
        body = zlib.compress(body)
        extra.append("Content-Encoding: deflate")
    head = "HTTP/1.0 %d %s\r\nContent-Type: text/html\r\nContent-Length: %d\r\n" % (
        reply.status, reply.reason, len(body))
    for line in extra:
        head += line + "\r\n"
    head += "Connection: close\r\n\r\n"
    conn.sendall(head.encode("latin-1") + body)


def send_unending(conn, chunked):
    """A reply whose body never ends: fast chunks or a byte at a time."""
    if chunked:
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n"
                     b"8\r\nres=200&\r\n")
        piece = b"x" * 65536
        chunk = b"%x\r\n" % len(piece) + piece + b"\r\n"
        while True:
            conn.sendall(chunk)
    conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\nres=200&")
    while True:
        time.sleep(0.5)
        conn.sendall(b"x")


def setup_reply(rec, method, pairs):
    """The reply to a "/setup.php" request and the code it was for."""
    if not pairs or pairs[0][0].lower() != "setup_code":
        return None, Reply("res=400")
    code = pairs[0][1]
    answer = rec.answer(code)
    with rec.lock:
        if code == "1000100":
            given = {k: v for k, v in pairs}
            ok = rec.user is None or (given.get("id") == rec.user and given.get("pw") == rec.password)
            return code, Reply("res=200" if ok else "res=401")
        if code == nvr_cameras.SEARCH:
            return code, Reply(nvr_cameras.search_reply(rec.searches, pairs))
        if code in nvr_cameras.CODES:
            body = nvr_cameras.reply(rec.cameras, code, pairs, answer)
            if method == "POST" and body == "res=200":
                rec.dump_tables()
            return code, Reply(body)
        storage_body = rec.storages.reply(method, code, pairs[1:]) if not answer or answer.get("apply") else None
        if storage_body is not None:
            rec.dump_tables()
            return code, Reply(storage_body)
        if code in rec.tables and method == "GET":
            rows = rec.tables[code]
            return code, Reply("&".join(["res=200"] + ["%s=%s" % (k, v) for k, v in rows]))
        read_code = str(int(code) - 1000000) if code.isdigit() else ""
        if read_code in rec.tables and (answer is None or answer.get("apply") or "then" in answer):
            rows = rec.tables[read_code]
            for key, value in pairs[1:] + (answer or {}).get("then", []):
                for row in rows:
                    if row[0] == key:
                        row[1] = value
            rec.dump_tables()
            return code, Reply("res=200")
        if code in rec.commands:
            return code, Reply(rec.commands[code])
        if rec.any_read and method == "GET" and code.startswith("1"):
            return code, Reply("res=200")
    return code, Reply("res=404")


def handle(rec, conn, number):
    request = read_request(conn)
    if request is None:
        return
    request_line, header_lines, headers, body = request
    rec.refresh()
    method, _, rest = request_line.partition(" ")
    target = rest.rsplit(" ", 1)[0]
    path, _, query = target.partition("?")
    user, password = basic_account(headers)
    entry = {"connection": number, "request_line": request_line, "headers": header_lines,
             "user": user, "password": password, "path": path,
             "body_b64": base64.b64encode(body).decode("ascii"), "body_length": len(body)}
    if method == "GET":
        entry["query"] = split_pairs(query)
    content_type = headers.get("content-type", "")
    field = rec.uploads.get(path)
    upload_error = None
    if method == "POST" and field is not None:
        entry["multipart"], upload_error = check_multipart(headers, body, field)
        entry["multipart"]["ok"] = upload_error is None
        if upload_error:
            entry["multipart"]["error"] = upload_error
    elif method == "POST" and content_type.startswith("application/x-www-form-urlencoded"):
        entry["form"] = split_pairs(body.decode("latin-1"))
    rec.record(entry)
    pairs = entry.get("query") if method == "GET" else entry.get("form", [])
    counted = pairs[0][1] if path == "/setup.php" and pairs and pairs[0][0].lower() == "setup_code" else path
    rec.count_request(counted)

    if rec.user is not None and (user != rec.user or password != rec.password):
        reply = Reply("res=401", 401, ['WWW-Authenticate: Basic realm="NVR"'])
        reply.encoding = rec.encoding
        send(conn, reply)
        return

    key = path
    if path == "/setup.php":
        key, reply = setup_reply(rec, method, entry.get("query") if method == "GET" else entry.get("form", []))
    elif path == "/config.txt":
        reply = Reply(rec.config)
    elif path == "/system/log.txt":
        reply = Reply(rec.log)
    elif path == "/backup.php":
        name = rec.backup.get("filename", "nvr.cfg")
        disposition = ["Content-Disposition: attachment; filename=%s" % name] if name is not None else []
        reply = Reply(pattern(int(rec.backup.get("size", 0))), 200, disposition)
    elif field is not None:
        reply = Reply("res=400" if upload_error else "res=200")
    else:
        reply = Reply("res=404", 404)
    reply.encoding = rec.encoding

    answer = rec.answer(key) if key is not None else None
    if answer:
        if answer.get("drop"):
            return
        if answer.get("silent"):
            while conn.recv(4096):
                pass
            return
        if answer.get("endless") or answer.get("trickle"):
            send_unending(conn, bool(answer.get("endless")))
            return
        if answer.get("chunked_cut"):
            body = answer.get("body", "res=200").encode("utf-8")
            half = body[:len(body) // 2]
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n" +
                         b"%x\r\n" % len(half) + half + b"\r\n")
            return
        if answer.get("cut"):
            body = answer.get("body", "res=200").encode("utf-8")
            conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: %d\r\n\r\n" % len(body) +
                         body[:len(body) // 2])
            return
        if "body" in answer:
            reply.body = answer["body"].encode("utf-8")
        if "repeat" in answer:
            text, times = answer["repeat"]
            reply.body += text.encode("utf-8") * int(times)
        if "status" in answer:
            reply.status = int(answer["status"])
            reply.reason = REASONS.get(reply.status, "Status")
        if "reason" in answer:
            reply.reason = answer["reason"]
        if "encoding" in answer:
            reply.encoding = answer["encoding"]
        if answer.get("header_padding"):
            reply.extra.append("X-Padding: " + "p" * int(answer["header_padding"]))
    send(conn, reply)


def serve(rec, conn, number, context):
    rec.count_connection()
    try:
        conn.settimeout(120)
        if context is not None:
            conn = context.wrap_socket(conn, server_side=True)
        handle(rec, conn, number)
    except (OSError, ValueError) as e:
        print("connection %d: %s" % (number, e), flush=True)
    finally:
        scripted_peer.close_quietly(conn)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--bind", default="127.0.0.1")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--state", help="JSON file with the recorder's state")
    p.add_argument("--record", required=True, help="file for the request records (JSON lines)")
    p.add_argument("--connections", help="file that holds the number of connections accepted")
    p.add_argument("--tables", help="file the tables are written to after each write")
    p.add_argument("--tls-cert", help="PEM certificate: speak HTTPS")
    p.add_argument("--tls-key")
    args = p.parse_args()
    rec = Recorder(args)
    context = None
    if args.tls_cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls_cert, args.tls_key)
    listener = scripted_peer.listen(args.bind, args.port, backlog=64)
    scripted_peer.serve_forever(listener, lambda sock, n: serve(rec, sock, n, context))


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
