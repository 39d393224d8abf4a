#!/usr/bin/python3
"""A recorder's RTSP/1.0 side for what GStreamer's server cannot show: replay
headers, the audio back channel, ANNOUNCE, GET_PARAMETER bodies, stalls and
broken interleaved data.

The stream: H.264 video (payload type 96, one IDR unit every 40 ms) and G.711
mu-law audio (0, 160 bytes every 20 ms); with --backchannel the audio media is
a=sendonly and the peer sends no audio but logs what the client sends on it.
Works over UDP (client_port) and interleaved TCP.

Prints "listening <port>" once bound, then per request
  REQ <METHOD> <whole request with CR LF written as |>
and per back-channel packet
  BACK <tcp|udp> ch=<channel> len=<RTP length> pt=<type> seq=<n> ts=<n> ssrc=<hex>

  --after-play ACTIONS   comma-separated, done in order once PLAY is answered:
      announce           send an ANNOUNCE with a changed description
      garbage:N          N times: 1025 bytes of noise, then one video packet
      flood              "RTSP" and 6 MiB without the end of a header block
      stall-video:S      stop the video after S seconds (audio goes on)
      stall-audio:S      stop the audio after S seconds (video goes on)
      sleep:S            wait S seconds
"""

import argparse
import re
import socket
import struct
import sys
import threading
import time



_say_lock = threading.Lock()


def say(line):
    """One whole log line; connection threads must not interleave theirs."""
    with _say_lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()

def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--bind", default="127.0.0.1")
    p.add_argument("--backchannel", action="store_true")
    p.add_argument("--after-play", default="")
    return p.parse_args()


def sdp_text(args, host, announce=False):
    lines = [
        "v=0",
        "o=- 1 %d IN IP4 %s" % (2 if announce else 1, host),
        "s=Replay peer",
        "t=0 0",
        "a=control:*",
        "m=video 0 RTP/AVP 96",
        "a=rtpmap:96 H264/90000",
        "a=control:trackID=1",
        "m=audio 0 RTP/AVP 0",
        "a=rtpmap:0 PCMU/8000",
        "a=control:trackID=2",
    ]
    if args.backchannel:
        lines.append("a=sendonly")
    return "\r\n".join(lines) + "\r\n"


def rtp(pt, seq, ts, ssrc, payload, marker=1):
    return struct.pack("!BBHII", 0x80, (marker << 7) | pt, seq & 0xFFFF, ts & 0xFFFFFFFF, ssrc) + payload


class Session:
    def __init__(self, conn, args, port):
        self.conn = conn
        self.args = args
        self.port = port
        self.lock = threading.Lock()
        self.udp = {}  # track -> (socket, client port)
        self.interleaved = {}  # track -> channel
        self.playing = threading.Event()
        self.closed = threading.Event()
        self.video_on = True
        self.audio_on = not args.backchannel
        self.cseq_out = 100

    def send(self, data):
        with self.lock:
            try:
                self.conn.sendall(data)
            except OSError:
                self.closed.set()

    def media(self, track, pt, seq, ts, ssrc, payload):
        packet = rtp(pt, seq, ts, ssrc, payload)
        if track in self.interleaved:
            self.send(b"$" + bytes([self.interleaved[track]]) + struct.pack("!H", len(packet)) + packet)
        elif track in self.udp:
            sock, client = self.udp[track]
            try:
                sock.sendto(packet, (self.conn.getpeername()[0], client))
            except OSError:
                pass

    def stream(self):
        self.playing.wait()
        seq_v = seq_a = 0
        tick = 0
        while not self.closed.is_set():
            if tick % 2 == 0 and self.video_on:
                self.media(1, 96, seq_v, tick * 1800, 0x1111, b"\x65" + bytes(range(100)))
                seq_v += 1
            if self.audio_on:
                self.media(2, 0, seq_a, tick * 160, 0x2222, b"\xff" * 160)
                seq_a += 1
            tick += 1
            time.sleep(0.02)

    def actions(self):
        self.playing.wait()
        for action in filter(None, self.args.after_play.split(",")):
            name, _, value = action.partition(":")
            if name == "announce":
                body = sdp_text(self.args, "127.0.0.1", announce=True).encode()
                head = "ANNOUNCE rtsp://127.0.0.1:%d/stream RTSP/1.0\r\nCSeq: %d\r\nContent-Type: application/sdp\r\nContent-Length: %d\r\n\r\n" % (
                    self.port, self.cseq_out, len(body))
                self.cseq_out += 1
                self.send(head.encode() + body)
                say("SENT ANNOUNCE")
            elif name == "garbage":
                for _ in range(int(value)):
                    noise = bytes((i * 7 + 1) % 251 + 1 for i in range(1025)).replace(b"$", b"#")
                    packet = rtp(96, 0, 0, 0x1111, b"\x65" + bytes(10))
                    self.send(noise + b"$" + bytes([self.interleaved.get(1, 0)]) + struct.pack("!H", len(packet)) + packet)
                    time.sleep(0.05)
                say("SENT GARBAGE %s" % value)
            elif name == "flood":
                self.send(b"RTSP" + b"x" * (6 << 20))
                say("SENT FLOOD")
            elif name == "stall-video":
                time.sleep(float(value))
                self.video_on = False
                say("STALL VIDEO")
            elif name == "stall-audio":
                time.sleep(float(value))
                self.audio_on = False
                say("STALL AUDIO")
            elif name == "sleep":
                time.sleep(float(value))

    def back_udp(self, sock):
        while not self.closed.is_set():
            try:
                data = sock.recv(65536)
            except OSError:
                return
            log_back("udp", -1, data)

    def answer(self, method, uri, headers, body):
        cseq = headers.get("cseq", "0")
        extra = []
        reply_body = b""
        base = uri.rstrip("/")
        if method == "DESCRIBE":
            reply_body = sdp_text(self.args, "127.0.0.1").encode()
            extra += ["Content-Base: %s/" % base, "Content-Type: application/sdp"]
        elif method == "SETUP":
            track = 1 if uri.endswith("trackID=1") else 2
            transport = headers.get("transport", "")
            m = re.search(r"interleaved=(\d+)-(\d+)", transport)
            if m:
                self.interleaved[track] = int(m.group(1))
                extra.append("Transport: %s;ssrc=%08X" % (transport, 0x1111 * track))
            else:
                m = re.search(r"client_port=(\d+)-(\d+)", transport)
                sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
                sock.bind((self.conn.getsockname()[0], 0))
                server_port = sock.getsockname()[1]
                self.udp[track] = (sock, int(m.group(1)) if m else 0)
                threading.Thread(target=self.back_udp, args=(sock,), daemon=True).start()
                extra.append("Transport: %s;server_port=%d-%d;ssrc=%08X" % (transport, server_port, server_port + 1, 0x1111 * track))
            extra.append("Session: 5E551011;timeout=60")
        elif method in ("PLAY", "PAUSE", "TEARDOWN", "OPTIONS", "SET_PARAMETER"):
            extra.append("Session: 5E551011")
        elif method == "GET_PARAMETER":
            extra.append("Session: 5E551011")
            reply_body = b"reply to " + body
        if reply_body:
            extra.append("Content-Length: %d" % len(reply_body))
        head = "RTSP/1.0 200 OK\r\nCSeq: %s\r\n%s\r\n" % (cseq, "".join(h + "\r\n" for h in extra))
        self.send(head.encode() + reply_body)
        if method == "PLAY":
            self.playing.set()

    def serve(self):
        threading.Thread(target=self.stream, daemon=True).start()
        threading.Thread(target=self.actions, daemon=True).start()
        pending = b""
        try:
            while True:
                chunk = self.conn.recv(65536)
                if not chunk:
                    return
                pending += chunk
                while pending:
                    if pending[:1] == b"$":
                        if len(pending) < 4:
                            break
                        length = struct.unpack("!H", pending[2:4])[0]
                        if len(pending) < 4 + length:
                            break
                        log_back("tcp", pending[1], pending[4:4 + length])
                        pending = pending[4 + length:]
                        continue
                    if pending.startswith(b"RTSP/1.0"):
                        end = pending.find(b"\r\n\r\n")
                        if end < 0:
                            break
                        say("GOT %s" % pending[:end].decode("latin-1").replace("\r\n", "|"))
                        pending = pending[end + 4:]
                        continue
                    end = pending.find(b"\r\n\r\n")
                    if end < 0:
                        break
                    head = pending[:end].decode("latin-1")
                    m = re.search(r"(?im)^content-length:\s*(\d+)", head)
                    length = int(m.group(1)) if m else 0
                    if len(pending) < end + 4 + length:
                        break
                    body = pending[end + 4:end + 4 + length]
                    pending = pending[end + 4 + length:]
                    lines = head.split("\r\n")
                    method, uri = (lines[0].split(" ") + ["", ""])[:2]
                    headers = {}
                    for line in lines[1:]:
                        if ":" in line:
                            name, value = line.split(":", 1)
                            headers[name.strip().lower()] = value.strip()
                    say("REQ %s %s|%s" % (method, head.replace("\r\n", "|"), body.decode("latin-1")))
                    self.answer(method, uri, headers, body)
        except OSError:
            pass
        finally:
            self.closed.set()
            self.conn.close()
            say("CLOSED")


def log_back(kind, channel, data):
    if len(data) < 12:
        return
    b0, b1, seq, ts, ssrc = struct.unpack("!BBHII", data[:12])
    say("BACK %s ch=%d len=%d pt=%d seq=%d ts=%d ssrc=%08X" % (kind, channel, len(data), b1 & 0x7F, seq, ts, ssrc))


def main():
    args = parse_args()
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind((args.bind, 0))
    srv.listen(8)
    port = srv.getsockname()[1]
    say("listening %d" % port)
    while True:
        conn, _ = srv.accept()
        threading.Thread(target=Session(conn, args, port).serve, daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
