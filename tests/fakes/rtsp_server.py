#!/usr/bin/python3
"""GStreamer's RTSP server (python3-gi) as the camera for the RTSP session tests.

Mounts (all test sources, live):
  /1/stream1, /h264   H.264 video (RTP payload type 96), each access unit led by a delimiter;
                      with --stream1 mjpeg or mpeg4, /1/stream1 serves that instead
  /1/stream0           H.264 video as /h264 (the image pages' address)
  /1/stream2, /1/stream3  H.264 video as /h264 (the other motion tabs of a dome's setup)
  /h264-noaud         the same without access-unit delimiters
  /mpeg4              MPEG-4 part 2 video (96), with --with-mpeg4: a clip ffmpeg makes at start
  /mjpeg              JPEG video (26)
  /audio              G.711 mu-law audio (0)
  /av                 H.264 video and G.711 mu-law audio
  /clip               H.264 video (96) of an MP4 file, with --clip: sent at its own rate,
                      from its start for every client (no encoder in the server)
  /                   with --mpeg4-at-root: the MPEG-4 clip at the root path ("rtsp://host:port")

Prints "listening <port>" once bound, and one line per request it handles:
  REQ <METHOD> <uri> cseq=<n> session=<..> transport=<..> auth=<scheme> ua=<..>
and after a PLAY that came over an RTSP-over-HTTP tunnel (its GET and POST halves paired):
  TUNNELED PLAY
and when a client's connection ends:
  CLOSED

  --auth none|basic|digest, --user, --password   authentication of every mount
  --width, --height, --fps, --bitrate (kbit/s)   size of the H.264 mounts
  --pattern NAME                                 videotestsrc pattern of the H.264 and JPEG mounts;
                                                 a plain colour (red, green, blue, white, black)
                                                 also colours the MPEG-4 clip
  --stream1 h264|mjpeg|mpeg4                     what /1/stream1 serves (the setup pages' fixed address)
  --stream1-file PATH                            /1/stream1 serves the H.264 elementary stream (Annex B)
                                                 in PATH as it is, parameter sets included, once from
                                                 its start for every client, at 25 pictures a second
  --multicast GROUP                              an address pool for multicast clients
  --own-media                                    every client gets a pipeline of its own
  --prepared N                                   /clip keeps N pipelines built and prerolled before
                                                 clients ask (still one per client, each from the
                                                 clip's start); "listening" follows once they are
  --mcast-iface NAME                             interface multicast leaves on
"""

import argparse
import atexit
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstRtsp", "1.0")
gi.require_version("GstRtspServer", "1.0")
from gi.repository import GLib, Gst, GstRtsp, GstRtspServer  # noqa: E402

FIELDS = [
    ("cseq", GstRtsp.RTSPHeaderField.CSEQ),
    ("session", GstRtsp.RTSPHeaderField.SESSION),
    ("transport", GstRtsp.RTSPHeaderField.TRANSPORT),
    ("auth", GstRtsp.RTSPHeaderField.AUTHORIZATION),
    ("ua", GstRtsp.RTSPHeaderField.USER_AGENT),
]

SIGNALS = {
    "options-request": "OPTIONS",
    "describe-request": "DESCRIBE",
    "setup-request": "SETUP",
    "play-request": "PLAY",
    "pause-request": "PAUSE",
    "teardown-request": "TEARDOWN",
    "get-parameter-request": "GET_PARAMETER",
    "set-parameter-request": "SET_PARAMETER",
}


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--bind", default="127.0.0.1")
    p.add_argument("--auth", choices=["none", "basic", "digest"], default="none")
    p.add_argument("--user", default="admin")
    p.add_argument("--password", default="secret")
    p.add_argument("--width", type=int, default=320)
    p.add_argument("--height", type=int, default=240)
    p.add_argument("--fps", type=int, default=25)
    p.add_argument("--bitrate", type=int, default=512)
    p.add_argument("--pattern", default="ball")
    p.add_argument("--with-mpeg4", action="store_true")
    p.add_argument("--mpeg4-at-root", action="store_true")
    p.add_argument("--stream1", choices=["h264", "mjpeg", "mpeg4"], default="h264")
    p.add_argument("--stream1-file", default="")
    p.add_argument("--clip", default="")
    p.add_argument("--multicast", default="")
    p.add_argument("--own-media", action="store_true")
    p.add_argument("--prepared", type=int, default=0)
    p.add_argument("--mcast-iface", default="")
    return p.parse_args()


def video_h264(args, aud=True):
    return (
        "videotestsrc is-live=1 pattern=%s ! video/x-raw,width=%d,height=%d,framerate=%d/1 ! "
        "x264enc tune=zerolatency speed-preset=ultrafast bitrate=%d key-int-max=%d aud=%s ! "
        "video/x-h264,profile=baseline ! rtph264pay config-interval=-1 pt=96 name=pay0"
        % (args.pattern, args.width, args.height, args.fps, args.bitrate, args.fps, "true" if aud else "false")
    )


LISTEN_BACKLOG = 1024

COLOURS = ("red", "green", "blue", "white", "black")


def make_mpeg4(folder, pattern):
    # GStreamer's MPEG-4 encoder fails on the restarted time stamps of a served
    # pipeline, so the clip is made once by ffmpeg and played from a file.
    path = os.path.join(folder, "clip.mp4")
    source = "color=c=%s:" % pattern if pattern in COLOURS else "testsrc="
    subprocess.run(
        ["ffmpeg", "-v", "error", "-f", "lavfi", "-i", source + "size=320x240:rate=25", "-t", "10",
         "-c:v", "mpeg4", "-g", "25", "-q:v", "5", "-y", path],
        check=True,
    )
    return path


def clip_line(path):
    return "filesrc location=%s ! qtdemux ! h264parse ! rtph264pay config-interval=-1 pt=96 name=pay0" % path


def launch_lines(args, mpeg4_file):
    small = ("videotestsrc is-live=1 pattern=%s ! video/x-raw,format=I420,width=320,height=240,framerate=25/1"
             % args.pattern)
    audio = (
        "audiotestsrc is-live=1 wave=sine ! audio/x-raw,rate=8000,channels=1 ! mulawenc ! "
        "rtppcmupay pt=0 name=%s"
    )
    return {
        "/1/stream1": video_h264(args),
        "/1/stream0": video_h264(args),
        "/1/stream2": video_h264(args),
        "/1/stream3": video_h264(args),
        "/h264": video_h264(args),
        "/h264-noaud": video_h264(args, aud=False),
        "/mpeg4": "filesrc location=%s ! qtdemux ! rtpmp4vpay config-interval=1 pt=96 name=pay0" % mpeg4_file,
        "/mjpeg": small + " ! jpegenc quality=60 ! rtpjpegpay pt=26 name=pay0",
        "/audio": audio % "pay0",
        "/av": video_h264(args) + " " + audio % "pay1",
    }


class PreparedFactory(GstRtspServer.RTSPMediaFactory):
    """Hands each client a media of its own that was built and prerolled
    before the client asked, so that many clients connecting together do not
    wait for pipelines started one after another. Spent ones are replaced on a
    thread of their own once no client has asked for a second."""

    QUIET_SECONDS = 1.0

    def __init__(self, size):
        super().__init__()
        self.size = size
        self.ready = []
        self.lock = threading.Lock()
        self.last_taken = 0.0
        self.url = GstRtsp.RTSPUrl.parse("rtsp://127.0.0.1/clip")[1]
        self.threads = GstRtspServer.RTSPThreadPool()

    def prepared(self):
        media = GstRtspServer.RTSPMediaFactory.do_construct(self, self.url)
        GstRtspServer.RTSPMediaFactory.do_configure(self, media)
        context = GstRtspServer.RTSPContext()
        media.prepare(self.threads.get_thread(GstRtspServer.RTSPThreadType.MEDIA, context))
        return media

    def fill(self):
        self.ready = [self.prepared() for _ in range(self.size)]
        threading.Thread(target=self.refill, daemon=True).start()

    def refill(self):
        while True:
            with self.lock:
                due = len(self.ready) < self.size and time.monotonic() - self.last_taken > self.QUIET_SECONDS
            if not due:
                time.sleep(0.2)
                continue
            media = self.prepared()
            with self.lock:
                self.ready.append(media)

    def do_construct(self, url):
        with self.lock:
            self.last_taken = time.monotonic()
            media = self.ready.pop(0) if self.ready else None
        return media if media is not None else GstRtspServer.RTSPMediaFactory.do_construct(self, url)


def log_request(client, ctx, method):
    request = ctx.request
    parts = ["REQ", method]
    uri = ctx.uri.get_request_uri() if ctx.uri is not None else ""
    parts.append(uri)
    for name, field in FIELDS:
        ok, value = request.get_header(field, 0)
        if name == "auth" and value:
            value = value.split(" ", 1)[0]
        parts.append("%s=%s" % (name, value if value else ""))
    print(" ".join(parts), flush=True)
    connection = client.get_connection()
    if method == "PLAY" and connection is not None and connection.is_tunneled():
        print("TUNNELED PLAY", flush=True)


def on_client(server, client):
    for signal, method in SIGNALS.items():
        client.connect(signal, log_request, method)
    client.connect("closed", lambda _client: print("CLOSED", flush=True))


def main():
    args = parse_args()
    Gst.init(None)
    server = GstRtspServer.RTSPServer()
    server.set_address(args.bind)
    server.set_service("0")
    # GStreamer listens with a backlog of 5: clients connecting together beyond
    # that lose their SYN and connect only at its retransmission, a second later.
    server.set_backlog(LISTEN_BACKLOG)
    mounts = server.get_mount_points()

    permissions = None
    if args.auth != "none":
        auth = GstRtspServer.RTSPAuth()
        token = GstRtspServer.RTSPToken()
        token.set_string("media.factory.role", "user")
        if args.auth == "basic":
            auth.add_basic(GstRtspServer.RTSPAuth.make_basic(args.user, args.password), token)
            auth.set_supported_methods(GstRtsp.RTSPAuthMethod.BASIC)
        else:
            auth.add_digest(args.user, args.password, token)
            auth.set_supported_methods(GstRtsp.RTSPAuthMethod.DIGEST)
        server.set_auth(auth)
        permissions = GstRtspServer.RTSPPermissions()
        permissions.add_role_from_structure(
            Gst.Structure.new_from_string("user,media.factory.access=true,media.factory.construct=true")
        )

    pool = None
    if args.multicast:
        pool = GstRtspServer.RTSPAddressPool()
        pool.add_range(args.multicast, args.multicast, 5000, 5010, 16)

    folder = tempfile.mkdtemp(prefix="rtsp-server-")
    atexit.register(shutil.rmtree, folder, True)
    wants_mpeg4 = args.with_mpeg4 or args.mpeg4_at_root or args.stream1 == "mpeg4"
    mpeg4_file = make_mpeg4(folder, args.pattern) if wants_mpeg4 else ""
    lines = launch_lines(args, mpeg4_file)
    if args.stream1 == "mjpeg":
        lines["/1/stream1"] = (
            "videotestsrc is-live=1 pattern=%s ! video/x-raw,format=I420,width=%d,height=%d,framerate=%d/1 ! "
            "jpegenc quality=60 ! rtpjpegpay pt=26 name=pay0" % (args.pattern, args.width, args.height, args.fps)
        )
    elif args.stream1 == "mpeg4":
        lines["/1/stream1"] = lines["/mpeg4"]
    if args.stream1_file:
        # h264parse gives each picture its decoding time from the 25 a second
        # it assumes, which paces the file.
        lines["/1/stream1"] = (
            "filesrc location=%s ! h264parse ! video/x-h264,stream-format=byte-stream,alignment=au ! "
            "rtph264pay config-interval=-1 pt=96 name=pay0" % args.stream1_file
        )
    if args.clip:
        lines["/clip"] = clip_line(args.clip)
    if args.mpeg4_at_root:
        lines["/"] = lines["/mpeg4"]
    for path, line in lines.items():
        if path == "/mpeg4" and not mpeg4_file:
            continue
        prepared = path == "/clip" and args.prepared > 0
        factory = PreparedFactory(args.prepared) if prepared else GstRtspServer.RTSPMediaFactory()
        factory.set_launch("( " + line + " )")
        # One encoder for every client by default. Many clients joining one
        # shared media at once can abort the server (gst_rtsp_media_get_rates),
        # so tests that open many sessions together ask for a media per client.
        # A file plays from its start for each client.
        from_file = path in ("/mpeg4", "/clip", "/") or (
            path == "/1/stream1" and (args.stream1 == "mpeg4" or args.stream1_file)
        )
        factory.set_shared(not args.own_media and not from_file)
        if permissions is not None:
            factory.set_permissions(permissions)
        if pool is not None:
            factory.set_address_pool(pool)
            factory.set_protocols(GstRtsp.RTSPLowerTrans.UDP_MCAST | GstRtsp.RTSPLowerTrans.UDP | GstRtsp.RTSPLowerTrans.TCP)
            if args.mcast_iface:
                factory.set_multicast_iface(args.mcast_iface)
        mounts.add_factory(path, factory)
        if prepared:
            factory.fill()

    server.connect("client-connected", on_client)
    if server.attach(None) == 0:
        print("cannot bind", flush=True)
        return 1
    print("listening %d" % server.get_bound_port(), flush=True)
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
