#!/usr/bin/env python3
"""Plays other vendors' devices on their discovery channels, from the device's side.

  --protocol acti     UDP 6005: a probe "80503736" is answered by each device with
                      its 268-byte record, sent to the prober's address and port.
  --protocol sony     UDP 2380: the enquiry 02 "ENQ:allinfo" FF 03 is answered by each
                      device with 02, its KEY:value fields separated by FF, then FF 03,
                      sent to the prober's address and port.
  --protocol encoder  mDNS 224.0.0.251:5353: a query for _enc2-video._tcp.local with a
                      "Command" record (type 50) holding "cmd=query|..." is answered by
                      each device with an authoritative response that carries its
                      "|"-separated key=value items, multicast to the group.

Every datagram received is written to the record file as one line:
  RX <monotonic ns> <interface> <source ip:port> <destination ip> <length> <hex bytes>
Devices come from a JSON list; each entry names its fields (for acti: name, model,
ip, mac, firmware, http_port, video_port; for sony: an ordered list of [key, value];
for encoder: an ordered list of [key, value]), or "hex" with the exact reply bytes.

Runs inside a network namespace: one socket per named interface, tied to it.
Standard input takes "reload" (re-read the device file); end of input ends it.
"""

import argparse
import json
import os
import select
import socket
import struct
import sys
import time

IP_PKTINFO = 8  # Linux; the socket module does not name it
MDNS_GROUP = "224.0.0.251"
PORTS = {"acti": 6005, "sony": 2380, "encoder": 5353}

ACTI_PROBE = b"80503736"
SONY_PROBE = b"\x02ENQ:allinfo\xff\x03"

# (offset, width) of the text fields of the ACTi record, and the two ports.
ACTI_TEXTS = {"name": (12, 24), "model": (36, 8), "ip": (44, 16), "mac": (92, 20), "firmware": (128, 20)}
ACTI_PORTS = {"http_port": 160, "video_port": 170}


def acti_reply(device):
    data = bytearray(268)
    data[0:8] = b"ACTi\0\0\0\0"
    for name, (offset, width) in ACTI_TEXTS.items():
        raw = device.get(name, "").encode("latin-1")[:width]
        data[offset:offset + len(raw)] = raw
    for name, offset in ACTI_PORTS.items():
        struct.pack_into("<H", data, offset, int(device.get(name, 0)))
    return bytes(data)


def sony_reply(device):
    fields = [("%s:%s" % (k, v)).encode("latin-1") for k, v in device["fields"]]
    return b"\x02" + b"\xff".join(fields) + b"\xff\x03"


def dns_name(*labels):
    return b"".join(bytes([len(l)]) + l.encode() for l in labels) + b"\0"


def encoder_reply(device):
    items = "|".join("%s=%s" % (k, v) for k, v in device["items"]).encode("utf-8")
    # What the searcher skips: the response's own identification ahead of the items.
    data = b"res=0|id=0001|" + items
    header = struct.pack(">6H", 0, 0x8400, 1, 1, 0, 0)
    question = dns_name("_enc2-video", "_tcp", "local") + struct.pack(">HH", 12, 1)
    answer = dns_name("Command") + struct.pack(">HHIH", 50, 1, 240, len(data)) + data
    return header + question + answer


def is_encoder_query(data):
    return len(data) > 59 and data[13:24] == b"_enc2-video" and b"cmd=query" in data[59:]


class Responder:
    def __init__(self, args):
        self.args = args
        self.protocol = args.protocol
        self.devices = self.load()
        self.sockets = {self.open_socket(i): i for i in args.interfaces.split(",") if i}
        self.record = open(args.record, "a", buffering=1)

    def load(self):
        with open(self.args.devices) as f:
            return json.load(f)

    def open_socket(self, interface):
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_BINDTODEVICE, interface.encode())
        s.setsockopt(socket.IPPROTO_IP, IP_PKTINFO, 1)
        s.bind(("0.0.0.0", PORTS[self.protocol]))
        if self.protocol == "encoder":
            index = socket.if_nametoindex(interface)
            mreqn = socket.inet_aton(MDNS_GROUP) + socket.inet_aton("0.0.0.0") + struct.pack("@i", index)
            s.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, mreqn)
            s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, mreqn)
            s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_LOOP, 0)
        return s

    def log(self, *words):
        self.record.write(" ".join(str(w) for w in words) + "\n")

    def replies(self):
        build = {"acti": acti_reply, "sony": sony_reply, "encoder": encoder_reply}[self.protocol]
        return [bytes.fromhex(d["hex"]) if "hex" in d else build(d) for d in self.devices]

    def handle(self, sock, data, source, destination, received):
        self.log("RX", received, self.sockets[sock], "%s:%d" % source, destination or "-", len(data),
                 data.hex() or "-")
        if self.protocol == "acti" and data == ACTI_PROBE:
            target = source
        elif self.protocol == "sony" and data == SONY_PROBE:
            target = source
        elif self.protocol == "encoder" and is_encoder_query(data):
            target = (MDNS_GROUP, 5353)
        else:
            return
        for reply in self.replies():
            sock.sendto(reply, target)

    def control(self):
        line = sys.stdin.readline()
        if not line:
            return False
        if line.strip() == "reload":
            self.devices = self.load()
            print("reloaded", flush=True)
        return True

    def run(self):
        print("ready", flush=True)
        inputs = list(self.sockets) + [sys.stdin]
        while True:
            readable, _, _ = select.select(inputs, [], [])
            for r in readable:
                if r is sys.stdin:
                    if not self.control():
                        return
                    continue
                data, ancillary, _, source = r.recvmsg(65535, socket.CMSG_SPACE(12))
                received = time.monotonic_ns()
                destination = ""
                for level, kind, value in ancillary:
                    if level == socket.IPPROTO_IP and kind == IP_PKTINFO and len(value) >= 12:
                        destination = socket.inet_ntoa(value[8:12])
                self.handle(r, data, source, destination, received)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--protocol", required=True, choices=sorted(PORTS))
    parser.add_argument("--interfaces", required=True, help="comma-separated interface names")
    parser.add_argument("--record", required=True, help="file that receives one line per datagram")
    parser.add_argument("--devices", required=True, help="JSON list of devices")
    args = parser.parse_args()
    try:
        Responder(args).run()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    os.environ.setdefault("PYTHONUNBUFFERED", "1")
    main()
