#!/usr/bin/env python3
"""Plays N of the maker's devices on their UDP discovery channel (port 20000).

Each device answers a probe (code 1000) with one 740-byte reply (code 1001),
carries out assign-IP (1004) and maintenance (1006, 1010, 1012) packets sent to
its MAC, and answers those with the next odd code. Every datagram received is
written to the record file as one line, so tests can assert exact bytes:
  RX <monotonic ns> <interface> <source ip:port> <destination ip> <length> <hex bytes>
and after the replies to a probe:
  REPLIED <probe ns> <first reply ns> <last reply ns> <count>

Runs inside a network namespace: one socket per named interface, bound to the
any-address and tied to the interface, so replies leave where the probe came in.
With --own-addresses each device answers a probe from its own "ip" field, which
must then be an address of the interface (a thousand distinct senders).

Standard input takes control lines: "reload" re-reads the device file; end of
input ends the responder.
"""

import argparse
import json
import os
import select
import socket
import struct
import sys
import time

DEVICE_PORT = 20000
PACKET_SIZE = 740
IP_PKTINFO = 8  # Linux; the socket module does not name it

# (offset, width) of the text fields of the 740-byte packet.
FIELDS = {
    "name": (4, 128),
    "mac": (132, 20),
    "ip": (152, 32),
    "http_port": (184, 8),
    "video_port": (192, 8),
    "firmware": (240, 64),
    "new_ip": (368, 32),
    "ssl": (400, 8),
    "https_port": (408, 8),
    "model": (416, 32),
    "customer_model": (448, 32),
    "cam_name": (480, 64),
    "linklocal_ip": (544, 32),
    "wireless_mac": (576, 20),
    "wireless_ip": (596, 32),
    "customer": (628, 48),
    "subnet_mask": (676, 32),
    "gateway": (708, 32),
}

PROBE = 1000
REPLY = 1001
ASSIGN_IP = 1004
MAINTENANCE = (1006, 1010, 1012)


def field_text(packet, name):
    offset, width = FIELDS[name]
    raw = packet[offset:offset + width]
    end = raw.find(b"\0")
    return (raw if end < 0 else raw[:end]).decode("latin-1")


def generated_device(i):
    return {
        "name": "Cam%04d" % i,
        "mac": "00:1C:63:%02X:%02X:%02X" % ((i >> 16) & 0xFF, (i >> 8) & 0xFF, i & 0xFF),
        "ip": "10.77.%d.%d" % ((i >> 8) & 0xFF, i & 0xFF),
        "http_port": "80",
        "video_port": "554",
        "firmware": "2.4.%d" % (i % 10),
        "ssl": "0",
        "https_port": "443",
        "model": "VX-%d" % (100 + i % 7),
        "customer_model": "",
        "cam_name": "Camera %d" % i,
        "linklocal_ip": "169.254.%d.%d" % ((i >> 8) & 0xFF, i & 0xFF),
        "wireless_mac": "",
        "wireless_ip": "",
        "customer": "",
    }


class Device:
    """One simulated device: its fields, and how its reply datagram is shaped."""

    def __init__(self, entry):
        self.fields = {k: v for k, v in entry.items() if k in FIELDS}
        self.code = entry.get("code", REPLY)
        self.length = entry.get("length", PACKET_SIZE)
        self.pad = entry.get("pad", 0x41)
        self.raw = entry.get("raw", {})  # offset -> hex bytes written last
        self.commands = []
        self.reply = None  # built once: a thousand devices answer within milliseconds

    def reply_packet(self):
        if self.reply is None:
            self.reply = self.packet()
        return self.reply

    def packet(self, code=None):
        data = bytearray(PACKET_SIZE)
        struct.pack_into("<I", data, 0, self.code if code is None else code)
        for name, value in self.fields.items():
            offset, width = FIELDS[name]
            raw = value.encode("latin-1")[:width]
            data[offset:offset + len(raw)] = raw
        for offset, hexbytes in self.raw.items():
            raw = bytes.fromhex(hexbytes)
            data[int(offset):int(offset) + len(raw)] = raw
        if code is not None:
            return bytes(data)
        if self.length <= PACKET_SIZE:
            return bytes(data[:self.length])
        return bytes(data) + bytes([self.pad]) * (self.length - PACKET_SIZE)

    def mac_matches(self, mac):
        return self.fields.get("mac", "").upper() == mac.upper()


def load_devices(args):
    entries = []
    if args.count:
        entries += [generated_device(i) for i in range(args.count)]
    if args.devices:
        with open(args.devices) as f:
            entries += json.load(f)
    return [Device(s) for s in entries]


def open_socket(interface):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_BINDTODEVICE, interface.encode())
    s.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 4 << 20)
    s.setsockopt(socket.IPPROTO_IP, IP_PKTINFO, 1)
    s.bind(("0.0.0.0", DEVICE_PORT))
    return s


class Responder:
    def __init__(self, args):
        self.args = args
        self.devices = load_devices(args)
        self.sockets = {open_socket(i): i for i in args.interfaces.split(",") if i}
        self.record = open(args.record, "a", buffering=1)

    def log(self, *words):
        self.record.write(" ".join(str(w) for w in words) + "\n")

    def answer(self, sock, source, datagram, sender=None):
        destination = ("255.255.255.255", source[1]) if self.args.reply == "broadcast" else source
        if sender is None:
            sock.sendto(datagram, destination)
            return
        # struct in_pktinfo: interface index (0: the socket's), source address, unused.
        info = struct.pack("=i4s4s", 0, socket.inet_aton(sender), bytes(4))
        sock.sendmsg([datagram], [(socket.IPPROTO_IP, IP_PKTINFO, info)], 0, destination)

    def handle(self, sock, data, source, destination, received):
        self.log("RX", received, self.sockets[sock], "%s:%d" % source, destination or "-", len(data),
                 data.hex() or "-")
        if len(data) < 4:
            return
        code = struct.unpack_from("<I", data, 0)[0]
        if code == PROBE:
            own = self.args.own_addresses
            packets = [(d.reply_packet(), d.fields.get("ip") if own else None) for d in self.devices]
            first = time.monotonic_ns()
            for p, sender in packets:
                self.answer(sock, source, p, sender)
            self.log("REPLIED", received, first, time.monotonic_ns(), len(packets))
            return
        if len(data) < PACKET_SIZE or (code != ASSIGN_IP and code not in MAINTENANCE):
            return
        mac = field_text(data, "mac")
        for device in self.devices:
            if not device.mac_matches(mac):
                continue
            device.commands.append(code)
            device.reply = None
            if code == ASSIGN_IP:
                device.fields["ip"] = field_text(data, "new_ip")
                device.fields["subnet_mask"] = field_text(data, "subnet_mask")
                device.fields["gateway"] = field_text(data, "gateway")
            self.answer(sock, source, device.packet(code + 1))

    def control(self):
        line = sys.stdin.readline()
        if not line:
            return False
        if line.strip() == "reload":
            self.devices = load_devices(self.args)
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
    parser.add_argument("--interfaces", required=True, help="comma-separated interface names")
    parser.add_argument("--record", required=True, help="file that receives one line per datagram")
    parser.add_argument("--devices", help="JSON list of devices (field name to text)")
    parser.add_argument("--count", type=int, default=0, help="also play this many generated devices")
    parser.add_argument("--reply", choices=("unicast", "broadcast"), default="unicast")
    parser.add_argument("--own-addresses", action="store_true", help="each device sends from its own ip")
    args = parser.parse_args()
    try:
        Responder(args).run()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    os.environ.setdefault("PYTHONUNBUFFERED", "1")
    main()
