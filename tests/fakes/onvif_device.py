#!/usr/bin/env python3
"""Plays one ONVIF device: its device and media services over HTTP (or HTTPS)
with WS-Security UsernameToken checks, and its WS-Discovery responder.

SOAP: serves /onvif/device_service, /onvif/media_service, /onvif/imaging_service
(not with --no-imaging) and /onvif/ptz_service (not with --no-ptz) on --bind
(default 127.0.0.1) at --port (0: a free one); the settings they keep are
onvif_settings.py's. Every operation but GetSystemDateAndTime
needs a UsernameToken with PasswordDigest whose Created lies within 5 s of the
device's clock (our clock plus --clock-offset) and whose nonce was not used
before (--nonce-reuse: or was); otherwise the answer is a fault with the
subcode ter:NotAuthorized.
With --http-digest, HTTP Digest (MD5, qop=auth) is asked for instead; a nonce
serves --digest-nonce-uses requests, after which a right answer gets a new
challenge marked stale=true.
--refuse ACTION answers that action with a ter:Action fault.
GetCapabilities for a category the device lacks is a NoSuchService fault
(--capabilities-without-fault: the offered categories instead).
Every request is appended to the --record file as one line (see record()).

WS-Discovery: with --wsd IF[,IF...], joins 239.255.255.250:3702 on those
interfaces, answers each Probe naming tds:Device or dn:NetworkVideoTransmitter
with a ProbeMatch sent to its source, and appends one line per datagram:
  RX <monotonic ns> <interface> <source ip:port> <destination ip> <length> <hex bytes>
With --wsd-junk each answer is preceded by a datagram that is not XML and by a
ProbeMatch that relates to no probe. Every datagram sent is recorded as
  TX <monotonic ns> <destination ip:port> <length> <hex bytes>

Standard input takes control lines: "clock N" sets the clock offset to N
seconds; "dump FILE [KEY.KEY...]" writes the state (or the part at that path)
to FILE as JSON and then prints "dumped FILE"; "set FILE" replaces parts of
the state as --config does (a number in a path indexes a list) and prints
"set FILE"; "drop KEY.KEY..." removes that part and prints "dropped KEY..."; "fail KIND" fails every write
(any action but a Get...) one of the ways of FAILURES, changing nothing, until
"fail none", and prints "fail KIND". A "silent" failure holds only the first
write unanswered; the later ones are closed unanswered, so that a save of many
writes waits for one time-out. "failread KIND N" fails the N-th read (a Get...
but GetSystemDateAndTime) from then on, once, a way of FAILURES or with the HTTP
status KIND, and prints "failread KIND N". End of input ends the device.
"""

import argparse
import base64
import copy
import datetime
import hashlib
import http.server
import json
import os
import re
import secrets
import select
import socket
import socketserver
import ssl
import struct
import sys
import threading
import time
import uuid
import xml.etree.ElementTree as ET

from onvif_settings import TIMG, TPTZ, DeviceFault, Settings, default_settings

SOAP = "http://www.w3.org/2003/05/soap-envelope"
TDS = "http://www.onvif.org/ver10/device/wsdl"
TRT = "http://www.onvif.org/ver10/media/wsdl"
TT = "http://www.onvif.org/ver10/schema"
TER = "http://www.onvif.org/ver10/error"
WSSE = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd"
WSU = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd"
WSA = "http://schemas.xmlsoap.org/ws/2004/08/addressing"
WSD = "http://schemas.xmlsoap.org/ws/2005/04/discovery"
DN = "http://www.onvif.org/ver10/network/wsdl"

# Prefixes of our own, unlike the client's, so that it must go by namespace.
NAMESPACES = ('xmlns:env="%s" xmlns:dm="%s" xmlns:md="%s" xmlns:im="%s" xmlns:pz="%s" xmlns:sc="%s" xmlns:er="%s"'
              % (SOAP, TDS, TRT, TIMG, TPTZ, TT, TER))
SERVICES = {"/onvif/device_service": ("device", TDS, "dm"), "/onvif/media_service": ("media", TRT, "md"),
            "/onvif/imaging_service": ("imaging", TIMG, "im"), "/onvif/ptz_service": ("ptz", TPTZ, "pz")}

DEFAULT_STATE = {
    "users": {"admin": "secret", "visitor": "guest"},
    "device": {"Manufacturer": "Fakecam", "Model": "FC-2000", "FirmwareVersion": "1.2.3",
               "SerialNumber": "SN0001", "HardwareId": "HW-7"},
    "hostname": {"FromDHCP": False, "Name": "fakecam"},
    "interfaces": [
        {"token": "eth0", "Enabled": True, "Name": "eth0", "HwAddress": "00:1a:2b:3c:4d:5e", "MTU": 1500,
         "IPv4": {"Enabled": True, "DHCP": False, "Manual": [["192.168.0.20", 24]]},
         "IPv6": {"Enabled": True}},
    ],
    "protocols": [
        {"Name": "HTTP", "Enabled": True, "Port": [8080]},
        {"Name": "HTTPS", "Enabled": False, "Port": [8443]},
        {"Name": "RTSP", "Enabled": True, "Port": [8554]},
    ],
    "stream_uri": "rtsp://192.168.0.20:8554/{token}/{protocol}",
}

# The ways a write can fail: an HTTP status with an empty body, a 500 carrying
# the action's success answer, a SOAP fault (with the status a fault has, and
# with 200), the success answer cut mid-way (after its whole length was
# announced; chunked, without the last chunk; or with no length, the close
# ending it), the connection closed before any answer, and no answer at all
# until the client gives up.
FAILURES = ("401", "403", "404", "500", "500-success", "fault", "fault-200", "cut", "chunked-cut", "close-cut",
            "close", "silent")
# The longest a silent write holds its connection (the client closes it first).
SILENT_HOLD_SECONDS = 300

state_lock = threading.Lock()
record_lock = threading.Lock()
clock_offset = [0.0]
used_nonces = set()
digest_nonces = {}  # nonce -> uses left


def log(*words):
    print(*words, flush=True)


RECORD_FIELDS = ("path", "action", "answer", "host", "token_user", "token_created", "authorization",
                 "content_type", "body_content")


def hexed(value):
    if value is None or value == "":
        return "-"
    return str(value).encode().hex()


def record(path, entry):
    """One line per request: REQ and the fields of RECORD_FIELDS, each hex-encoded ("-" when empty)."""
    if not path:
        return
    with record_lock, open(path, "a") as out:
        out.write("REQ " + " ".join(hexed(entry.get(name)) for name in RECORD_FIELDS) + "\n")


def esc(text):
    return (str(text).replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


def boolean(value):
    if isinstance(value, str):
        return esc(value)  # a text the state holds ("1", "0") is the device's own
    return "true" if value else "false"


def envelope(body):
    return ('<?xml version="1.0" encoding="UTF-8"?><env:Envelope %s><env:Body>%s</env:Body></env:Envelope>'
            % (NAMESPACES, body))


def fault(code, subcodes, reason):
    sub = ""
    for value in reversed(subcodes):
        sub = "<env:Subcode><env:Value>%s</env:Value>%s</env:Subcode>" % (value, sub)
    return envelope("<env:Fault><env:Code><env:Value>env:%s</env:Value>%s</env:Code>"
                    "<env:Reason><env:Text xml:lang=\"en\">%s</env:Text></env:Reason></env:Fault>"
                    % (code, sub, esc(reason)))


SoapFault = DeviceFault


def not_authorized(reason):
    return SoapFault(400, "Sender", ["er:NotAuthorized"], reason)


def device_now():
    return time.time() + clock_offset[0]


def parse_created(text):
    match = re.fullmatch(r"(\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)(\.\d+)?Z", text.strip())
    if not match:
        return None
    parts = [int(x) for x in match.groups()[:6]]
    return datetime.datetime(*parts, tzinfo=datetime.timezone.utc).timestamp()


def check_token(header, users, nonce_reuse=False):
    """Returns the user name of a valid UsernameToken, else raises NotAuthorized."""
    token = None if header is None else header.find("{%s}Security/{%s}UsernameToken" % (WSSE, WSSE))
    if token is None:
        raise not_authorized("No UsernameToken")
    user = (token.findtext("{%s}Username" % WSSE) or "")
    password = token.find("{%s}Password" % WSSE)
    nonce = token.findtext("{%s}Nonce" % WSSE) or ""
    created = token.findtext("{%s}Created" % WSU) or ""
    if password is None or not password.get("Type", "").endswith("#PasswordDigest"):
        raise not_authorized("Only PasswordDigest is accepted")
    when = parse_created(created)
    # Devices allow some skew between the token's making and its check; a minute
    # also covers a request that a busy test machine held up.
    if when is None or abs(when - device_now()) > 60:
        raise not_authorized("Created %s is not the device's time" % created)
    if nonce in used_nonces and not nonce_reuse:
        raise not_authorized("Nonce used before")
    if user not in users:
        raise not_authorized("Unknown user")
    raw_nonce = base64.b64decode(nonce)
    expected = base64.b64encode(hashlib.sha1(raw_nonce + created.encode() + users[user].encode()).digest())
    if (password.text or "").strip().encode() != expected:
        raise not_authorized("Wrong password")
    used_nonces.add(nonce)
    return user


def date_time_xml(when):
    t = time.gmtime(when)
    return ("<sc:Time><sc:Hour>%d</sc:Hour><sc:Minute>%d</sc:Minute><sc:Second>%d</sc:Second></sc:Time>"
            "<sc:Date><sc:Year>%d</sc:Year><sc:Month>%d</sc:Month><sc:Day>%d</sc:Day></sc:Date>"
            % (t.tm_hour, t.tm_min, t.tm_sec, t.tm_year, t.tm_mon, t.tm_mday))


def interface_xml(nic):
    ipv4 = nic.get("IPv4")
    parts = ['<dm:NetworkInterfaces token="%s"><sc:Enabled>%s</sc:Enabled>'
             % (esc(nic["token"]), boolean(nic.get("Enabled", True)))]
    if nic.get("HwAddress") is not None:
        parts.append("<sc:Info>")
        if nic.get("Name") is not None:
            parts.append("<sc:Name>%s</sc:Name>" % esc(nic["Name"]))
        parts.append("<sc:HwAddress>%s</sc:HwAddress>" % esc(nic["HwAddress"]))
        if nic.get("MTU") is not None:
            parts.append("<sc:MTU>%d</sc:MTU>" % nic["MTU"])
        parts.append("</sc:Info>")
    if ipv4 is not None:
        parts.append("<sc:IPv4><sc:Enabled>%s</sc:Enabled><sc:Config>" % boolean(ipv4.get("Enabled", True)))
        for address, prefix in ipv4.get("Manual", []):
            parts.append("<sc:Manual><sc:Address>%s</sc:Address><sc:PrefixLength>%d</sc:PrefixLength></sc:Manual>"
                         % (esc(address), prefix))
        parts.append("<sc:DHCP>%s</sc:DHCP></sc:Config></sc:IPv4>" % boolean(ipv4.get("DHCP", False)))
    if nic.get("IPv6") is not None:
        parts.append("<sc:IPv6><sc:Enabled>%s</sc:Enabled></sc:IPv6>" % boolean(nic["IPv6"].get("Enabled")))
    parts.append("</dm:NetworkInterfaces>")
    return "".join(parts)


def text_of(element, path):
    found = element.find(path)
    return None if found is None or found.text is None else found.text.strip()


class Device:
    def __init__(self, options):
        self.options = options
        self.state = copy.deepcopy(DEFAULT_STATE)
        self.state.update(default_settings())
        if options.config:
            with open(options.config) as f:
                self.replace(json.load(f))
        self.delays = {}
        for item in options.delay:
            action, seconds = item.split("=")
            self.delays[action] = float(seconds)
        self.settings = Settings(self.state, state_lock)
        self.failing = None  # the way every write fails, or None
        self.held_one = False  # a "silent" failure has held its write
        self.read_failure = None  # [kind, n]: the n-th read from now fails that way
        self.offered = [("device", TDS, "Device"), ("media", TRT, "Media")]
        if not options.no_imaging:
            self.offered.append(("imaging", TIMG, "Imaging"))
        if not options.no_ptz:
            self.offered.append(("ptz", TPTZ, "PTZ"))

    def part(self, path):
        """The container at a dotted path (a number indexes a list) and the last key of it."""
        *path, last = path.split(".")
        place = self.state
        for name in path:
            place = place[int(name)] if isinstance(place, list) else place[name]
        return place, (int(last) if isinstance(place, list) else last)

    def replace(self, changes):
        """Each "a.b.c" key replaces only that part of the state, in its place."""
        with state_lock:
            for key, value in changes.items():
                place, last = self.part(key)
                place[last] = value

    def drop(self, key):
        with state_lock:
            place, last = self.part(key)
            del place[last]

    def offers(self, path):
        service = SERVICES.get(path)
        return service if service and any(service[0] == o[0] for o in self.offered) else None

    def dump(self, path, keys):
        value = self.state
        with state_lock:
            for key in keys:
                value = value[int(key)] if isinstance(value, list) else value[key]
            text = json.dumps(value, sort_keys=True)
        with open(path, "w") as out:
            out.write(text)

    def service_address(self, host_header, path):
        host = host_header
        if self.options.service_host:
            host = self.options.service_host + ":" + host_header.rsplit(":", 1)[-1]
        scheme = "https" if self.options.tls_cert else "http"
        return "%s://%s%s" % (scheme, host, path)

    # Each handler returns the body of the response element.
    def operation(self, service, action, op, host_header):
        s = self.state
        handled = {"device": self.settings.device, "media": self.settings.media,
                   "imaging": self.settings.imaging, "ptz": self.settings.ptz}[service](action, op)
        if handled is not None:
            return handled
        if service == "device":
            if action == "GetSystemDateAndTime":
                now = device_now()
                utc = "" if self.options.utc_missing else "<sc:UTCDateTime>%s</sc:UTCDateTime>" % date_time_xml(now)
                return ("<dm:SystemDateAndTime><sc:DateTimeType>Manual</sc:DateTimeType>"
                        "<sc:DaylightSavings>false</sc:DaylightSavings><sc:TimeZone><sc:TZ>UTC0</sc:TZ></sc:TimeZone>"
                        "%s<sc:LocalDateTime>%s</sc:LocalDateTime></dm:SystemDateAndTime>"
                        % (utc, date_time_xml(now)))
            if action == "GetDeviceInformation":
                d = s["device"]
                return "".join("<dm:%s>%s</dm:%s>" % (k, esc(d[k]), k)
                               for k in ("Manufacturer", "Model", "FirmwareVersion", "SerialNumber", "HardwareId"))
            if action == "GetNetworkInterfaces":
                return "".join(interface_xml(nic) for nic in s["interfaces"])
            if action == "GetNetworkProtocols":
                return "".join("<dm:NetworkProtocols><sc:Name>%s</sc:Name><sc:Enabled>%s</sc:Enabled>%s"
                               "</dm:NetworkProtocols>"
                               % (p["Name"], boolean(p["Enabled"]),
                                  "".join("<sc:Port>%d</sc:Port>" % port for port in p["Port"]))
                               for p in s["protocols"])
            if action == "GetHostname":
                h = s["hostname"]
                if h is None:
                    return ""
                name = "" if h.get("Name") is None else "<sc:Name>%s</sc:Name>" % esc(h["Name"])
                return ("<dm:HostnameInformation><sc:FromDHCP>%s</sc:FromDHCP>%s</dm:HostnameInformation>"
                        % (boolean(h["FromDHCP"]), name))
            if action == "SystemReboot":
                return "<dm:Message>Rebooting in 30 seconds</dm:Message>"
            if action == "SetSystemFactoryDefault":
                kind = text_of(op, "{%s}FactoryDefault" % TDS)
                if kind not in ("Hard", "Soft"):
                    raise SoapFault(400, "Sender", ["er:InvalidArgVal"], "Unknown factory default")
                return ""
            if action == "SetNetworkInterfaces":
                token = text_of(op, "{%s}InterfaceToken" % TDS)
                nic = next((n for n in s["interfaces"] if n["token"] == token), None)
                if nic is None:
                    raise SoapFault(400, "Sender", ["er:InvalidArgVal", "er:InvalidNetworkInterface"],
                                    "No such interface")
                config = op.find("{%s}NetworkInterface" % TDS)
                ipv4 = config.find("{%s}IPv4" % TT)
                if ipv4 is not None:
                    manual = [[text_of(m, "{%s}Address" % TT), int(text_of(m, "{%s}PrefixLength" % TT))]
                              for m in ipv4.findall("{%s}Manual" % TT)]
                    with state_lock:
                        if manual:
                            nic["IPv4"]["Manual"] = manual
                        if text_of(ipv4, "{%s}DHCP" % TT) is not None:
                            nic["IPv4"]["DHCP"] = text_of(ipv4, "{%s}DHCP" % TT) == "true"
                ipv6 = config.find("{%s}IPv6" % TT)
                if ipv6 is not None:
                    nic["IPv6"] = {"Enabled": text_of(ipv6, "{%s}Enabled" % TT) == "true"}
                return "<dm:RebootNeeded>false</dm:RebootNeeded>"
            if action == "GetServices" and not self.options.no_services:
                return "".join("<dm:Service><dm:Namespace>%s</dm:Namespace><dm:XAddr>%s</dm:XAddr><dm:Version>"
                               "<sc:Major>2</sc:Major><sc:Minor>60</sc:Minor></dm:Version></dm:Service>"
                               % (namespace, esc(self.service_address(host_header, "/onvif/%s_service" % name)))
                               for name, namespace, _ in self.offered)
            if action == "GetCapabilities":
                category = text_of(op, "{%s}Category" % TDS) or "All"
                offered = [o for o in self.offered if category in ("All", o[2])]
                if not offered and not self.options.capabilities_without_fault:
                    raise SoapFault(500, "Receiver", ["er:ActionNotSupported", "er:NoSuchService"],
                                    "No %s service here" % category)
                offered = offered or self.offered
                return ("<dm:Capabilities>%s</dm:Capabilities>"
                        % "".join("<sc:%s><sc:XAddr>%s</sc:XAddr></sc:%s>"
                                  % (kind, esc(self.service_address(host_header, "/onvif/%s_service" % name)), kind)
                                  for name, _, kind in offered))
        if service == "media":
            if action == "GetStreamUri":
                token = text_of(op, "{%s}ProfileToken" % TRT)
                if token not in s["profiles"]:
                    raise SoapFault(400, "Sender", ["er:InvalidArgVal", "er:NoProfile"], "No such profile")
                protocol = text_of(op, "{%s}StreamSetup/{%s}Transport/{%s}Protocol" % (TRT, TT, TT))
                uri = s["stream_uri"].format(token=token, protocol=protocol)
                return ("<md:MediaUri><sc:Uri>%s</sc:Uri><sc:InvalidAfterConnect>false</sc:InvalidAfterConnect>"
                        "<sc:InvalidAfterReboot>true</sc:InvalidAfterReboot><sc:Timeout>PT0S</sc:Timeout>"
                        "</md:MediaUri>" % esc(uri))
        raise SoapFault(500, "Receiver", ["er:ActionNotSupported"], "%s is not supported here" % action)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def setup(self):
        super().setup()
        # Each TLS connection says whether it resumed a session this device gave.
        if hasattr(self.connection, "session_reused"):
            log("tls", "reused" if self.connection.session_reused else "new")

    def log_message(self, *args):
        pass

    def send(self, status, body, extra=()):
        data = body.encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/soap+xml; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        try:
            self.wfile.write(data)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def digest_check(self, users):
        """"ok", "stale" (a right answer to a used-up nonce) or "refused"."""
        header = self.headers.get("Authorization", "")
        if not header.startswith("Digest "):
            return "refused"
        fields = dict((k, v.strip('"')) for k, v in re.findall(r'(\w+)=("[^"]*"|[^,\s]*)', header[7:]))
        user = fields.get("username")
        nonce = fields.get("nonce")
        if user not in users or nonce not in digest_nonces:
            return "refused"
        ha1 = hashlib.md5(("%s:onvif:%s" % (user, users[user])).encode()).hexdigest()
        ha2 = hashlib.md5(("POST:%s" % fields.get("uri", "")).encode()).hexdigest()
        expected = hashlib.md5(":".join([ha1, nonce, fields.get("nc", ""), fields.get("cnonce", ""),
                                         fields.get("qop", ""), ha2]).encode()).hexdigest()
        if fields.get("response") != expected or fields.get("uri") != self.path:
            return "refused"
        with state_lock:
            if digest_nonces[nonce] == 0:
                return "stale"
            digest_nonces[nonce] -= 1
        return "ok"

    def do_POST(self):
        device = self.server.device
        raw = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        text = raw.decode("utf-8", "replace")
        entry = {"path": self.path, "host": self.headers.get("Host", ""),
                 "content_type": self.headers.get("Content-Type", ""),
                 "authorization": self.headers.get("Authorization", ""), "body": text}
        body_match = re.search(r"<([\w.-]+:)?Body>(.*)</([\w.-]+:)?Body>", text, re.S)
        entry["body_content"] = body_match.group(2) if body_match else None
        try:
            root = ET.fromstring(raw)
            header = root.find("{%s}Header" % SOAP)
            body = root.find("{%s}Body" % SOAP)
            if root.tag != "{%s}Envelope" % SOAP or body is None or len(body) == 0:
                raise SoapFault(400, "Sender", ["er:WellFormed"], "Not a SOAP 1.2 envelope")
            op = body[0]
            namespace, action = op.tag[1:].split("}")
            entry["action"] = action
            token = None if header is None else header.find("{%s}Security/{%s}UsernameToken" % (WSSE, WSSE))
            entry["token_user"] = None if token is None else token.findtext("{%s}Username" % WSSE)
            entry["token_created"] = None if token is None else token.findtext("{%s}Created" % WSU)
            service, expected, prefix = device.offers(self.path.split("?")[0]) or (None, None, None)
            if namespace != expected:
                raise SoapFault(400, "Sender", ["er:InvalidArgVal"], "Wrong service for %s" % action)
            users = device.state["users"]
            if device.options.http_digest:
                verdict = "ok" if action == "GetSystemDateAndTime" else self.digest_check(users)
                if verdict != "ok":
                    nonce = secrets.token_hex(16)
                    digest_nonces[nonce] = device.options.digest_nonce_uses
                    entry["answer"] = 401
                    record(device.options.record, entry)
                    stale = ", stale=true" if verdict == "stale" else ""
                    self.send(401, "", [("WWW-Authenticate", 'Digest realm="onvif", qop="auth", nonce="%s", '
                                         'algorithm=MD5%s' % (nonce, stale))])
                    return
            elif action != "GetSystemDateAndTime":
                check_token(header, users, device.options.nonce_reuse)
            if action in device.options.refuse:
                raise SoapFault(400, "Receiver", ["ter:Action"], "The device refused %s" % action)
            if action.startswith("Get") and action != "GetSystemDateAndTime":
                with state_lock:
                    kind = None
                    if device.read_failure:
                        device.read_failure[1] -= 1
                        if device.read_failure[1] == 0:
                            kind, device.read_failure = device.read_failure[0], None
                if kind:
                    entry["answer"] = "fail-" + kind
                    record(device.options.record, entry)
                    return self.fail(kind, envelope("<%s:%sResponse/>" % (prefix, action)))
            if not action.startswith("Get"):
                with state_lock:
                    kind = device.failing
                    if kind == "silent":
                        kind, device.held_one = ("close" if device.held_one else kind), True
                if kind:
                    entry["answer"] = "fail-" + kind
                    record(device.options.record, entry)
                    return self.fail(kind, envelope("<%s:%sResponse/>" % (prefix, action)))
            if action in device.delays:
                time.sleep(device.delays[action])
            if action == device.options.huge:
                entry["answer"] = "huge"
                record(device.options.record, entry)
                return self.send_huge(action, namespace)
            content = device.operation(service, action, op, entry["host"])
            if action == "GetProfiles" and device.options.empty_profiles:
                content += "".join('<%s:Profiles token="e%d"/>' % (prefix, n)
                                   for n in range(device.options.empty_profiles))
            reply = envelope("<%s:%sResponse>%s</%s:%sResponse>" % (prefix, action, content, prefix, action))
            entry["answer"] = 200
            record(device.options.record, entry)
            self.send(200, reply)
        except SoapFault as f:
            entry["answer"] = f.status
            entry["fault"] = f.subcodes
            record(device.options.record, entry)
            self.send(f.status, fault(f.code, f.subcodes, f.reason))
        except ET.ParseError:
            entry["answer"] = 400
            record(device.options.record, entry)
            self.send(400, fault("Sender", ["er:WellFormed"], "Not well-formed"))

    def fail(self, kind, success):
        """Answers a write the way kind fails it; the connection ends with the answer."""
        self.close_connection = True
        if kind.isdigit():
            return self.send(int(kind), "")
        if kind == "500-success":
            return self.send(500, success)
        if kind in ("fault", "fault-200"):
            return self.send(500 if kind == "fault" else 200,
                             fault("Receiver", ["er:Action"], "The device could not do it"))
        if kind == "cut":
            data = success.encode()
            self.send_response(200)
            self.send_header("Content-Type", "application/soap+xml; charset=utf-8")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            try:
                self.wfile.write(data[:len(data) // 2])
                self.wfile.flush()
            except (BrokenPipeError, ConnectionResetError):
                pass
        elif kind in ("chunked-cut", "close-cut"):
            data = success.encode()[:len(success.encode()) // 2]
            self.send_response(200)
            self.send_header("Content-Type", "application/soap+xml; charset=utf-8")
            if kind == "chunked-cut":
                self.send_header("Transfer-Encoding", "chunked")
                data = b"%x\r\n%s\r\n" % (len(data), data)
            else:
                self.send_header("Connection", "close")
            self.end_headers()
            try:
                self.wfile.write(data)
                self.wfile.flush()
            except (BrokenPipeError, ConnectionResetError):
                pass
        elif kind == "silent":
            # Holds the connection until the client gives up on it.
            end = time.monotonic() + SILENT_HOLD_SECONDS
            while time.monotonic() < end:
                ready, _, _ = select.select([self.connection], [], [], 0.5)
                if ready:
                    try:
                        if not self.connection.recv(4096):
                            break
                    except OSError:
                        break
        # "close", and the end of the others: nothing more is sent.
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def send_huge(self, action, namespace):
        head = envelope("<dm:%sResponse><!--" % action).split("</env:Body>")[0]
        tail = "--></dm:%sResponse></env:Body></env:Envelope>" % action
        size = 5 * 1024 * 1024
        self.send_response(200)
        self.send_header("Content-Type", "application/soap+xml; charset=utf-8")
        self.send_header("Content-Length", str(len(head) + size + len(tail)))
        self.end_headers()
        try:
            self.wfile.write(head.encode())
            chunk = b" " * 65536
            for _ in range(size // len(chunk)):
                self.wfile.write(chunk)
            self.wfile.write(tail.encode())
        except (BrokenPipeError, ConnectionResetError):
            pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


# ---- WS-Discovery ----

IP_PKTINFO = 8


def probe_match(message_id, options, index):
    endpoint = "urn:uuid:%s" % uuid.UUID(int=0xF4C0 + index)
    return ('<?xml version="1.0" encoding="UTF-8"?><e:Envelope xmlns:e="%s" xmlns:w="%s" xmlns:d="%s" '
            'xmlns:dn="%s"><e:Header><w:MessageID>uuid:%s</w:MessageID><w:RelatesTo>%s</w:RelatesTo>'
            "<w:To>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</w:To>"
            "<w:Action>%s/ProbeMatches</w:Action></e:Header><e:Body><d:ProbeMatches><d:ProbeMatch>"
            "<w:EndpointReference><w:Address>%s</w:Address></w:EndpointReference>"
            "<d:Types>dn:NetworkVideoTransmitter</d:Types><d:Scopes>onvif://www.onvif.org/name/Fakecam</d:Scopes>"
            "<d:XAddrs>%s</d:XAddrs><d:MetadataVersion>1</d:MetadataVersion></d:ProbeMatch></d:ProbeMatches>"
            "</e:Body></e:Envelope>"
            % (SOAP, WSA, WSD, DN, uuid.uuid4(), message_id, WSD, endpoint, options.xaddr))


def wsd_loop(options, interfaces, stop):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.setsockopt(socket.IPPROTO_IP, IP_PKTINFO, 1)
    sock.bind(("0.0.0.0", 3702))
    for name in interfaces:
        index = socket.if_nametoindex(name)
        mreqn = socket.inet_aton("239.255.255.250") + socket.inet_aton("0.0.0.0") + struct.pack("@i", index)
        sock.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, mreqn)
    while not stop.is_set():
        ready, _, _ = select.select([sock], [], [], 0.2)
        if not ready:
            continue
        data, ancillary, _, source = sock.recvmsg(65536, socket.CMSG_SPACE(12))
        index, destination = 0, ""
        for level, kind, value in ancillary:
            if level == socket.IPPROTO_IP and kind == IP_PKTINFO:
                index = struct.unpack("@i", value[:4])[0]
                destination = socket.inet_ntoa(value[8:12])
        name = socket.if_indextoname(index) if index else "?"
        with record_lock, open(options.record, "a") as out:
            out.write("RX %d %s %s:%d %s %d %s\n" % (time.monotonic_ns(), name, source[0], source[1], destination,
                                                    len(data), data.hex() or "-"))
        try:
            root = ET.fromstring(data)
        except ET.ParseError:
            continue
        message_id = text_of(root, "{%s}Header/{%s}MessageID" % (SOAP, WSA))
        types = text_of(root, "{%s}Body/{%s}Probe/{%s}Types" % (SOAP, WSD, WSD)) or ""
        wanted = [t.split(":")[-1] for t in types.split()]
        if not message_id or not any(t in ("Device", "NetworkVideoTransmitter") for t in wanted):
            continue
        answers = []
        if options.wsd_junk:
            answers += [b"this is not XML",
                        probe_match("uuid:00000000-0000-4000-8000-000000000000", options, 9).encode()]
        answers.append(probe_match(message_id, options, 0).encode())
        for answer in answers:
            sock.sendto(answer, source)
            with record_lock, open(options.record, "a") as out:
                out.write("TX %d %s:%d %d %s\n" % (time.monotonic_ns(), source[0], source[1], len(answer),
                                                   answer.hex()))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=-1, help="serve SOAP at this port (0: any)")
    parser.add_argument("--record", required=True)
    parser.add_argument("--config", help="JSON that replaces parts of the device's state (a key \"a.b\": "
                                         "only that part)")
    parser.add_argument("--clock-offset", type=float, default=0)
    parser.add_argument("--utc-missing", action="store_true", help="tell only the local time")
    parser.add_argument("--http-digest", action="store_true")
    parser.add_argument("--digest-nonce-uses", type=int, default=1000000,
                        help="a Digest nonce serves this many requests, then is stale")
    parser.add_argument("--tls-cert")
    parser.add_argument("--tls-key")
    parser.add_argument("--no-services", action="store_true", help="GetServices is not supported")
    parser.add_argument("--service-host", help="host named in service addresses (with our port)")
    parser.add_argument("--delay", action="append", default=[], help="ACTION=SECONDS")
    parser.add_argument("--capabilities-without-fault", action="store_true",
                        help="answer GetCapabilities for a missing category with the others")
    parser.add_argument("--refuse", action="append", default=[],
                        help="answer this action (after the account check) with a fault")
    parser.add_argument("--huge", help="answer this action with a 5 MiB reply")
    parser.add_argument("--empty-profiles", type=int, default=0,
                        help="GetProfiles lists this many empty profiles after the device's own")
    parser.add_argument("--no-imaging", action="store_true", help="offer no imaging service")
    parser.add_argument("--no-ptz", action="store_true", help="offer no PTZ service")
    parser.add_argument("--nonce-reuse", action="store_true",
                        help="take a token nonce seen before, as many cameras do (for clients that repeat theirs)")
    parser.add_argument("--wsd", help="answer WS-Discovery probes on these interfaces")
    parser.add_argument("--wsd-junk", action="store_true")
    parser.add_argument("--xaddr", default="http://10.31.1.1/onvif/device_service")
    options = parser.parse_args()
    clock_offset[0] = options.clock_offset

    stop = threading.Event()
    threads = []
    ready = ["ready"]
    device = None
    if options.port >= 0:
        server = Server((options.bind, options.port), Handler)
        server.device = device = Device(options)
        if options.tls_cert:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(options.tls_cert, options.tls_key)
            server.socket = context.wrap_socket(server.socket, server_side=True)
        threads.append(threading.Thread(target=server.serve_forever, daemon=True))
        ready.append("port=%d" % server.server_address[1])
    if options.wsd:
        threads.append(threading.Thread(target=wsd_loop, args=(options, options.wsd.split(","), stop),
                                        daemon=True))
    for t in threads:
        t.start()
    log(" ".join(ready))
    for line in sys.stdin:
        words = line.split()
        if len(words) == 2 and words[0] == "clock":
            clock_offset[0] = float(words[1])
            log("clock", words[1])
        elif len(words) >= 2 and words[0] == "dump" and device is not None:
            device.dump(words[1], words[2].split(".") if len(words) > 2 else [])
            log("dumped", words[1])
        elif len(words) == 2 and words[0] == "set" and device is not None:
            with open(words[1]) as f:
                device.replace(json.load(f))
            log("set", words[1])
        elif len(words) == 2 and words[0] == "drop" and device is not None:
            device.drop(words[1])
            log("dropped", words[1])
        elif len(words) == 2 and words[0] == "fail" and device is not None and words[1] in FAILURES + ("none",):
            with state_lock:
                device.failing = None if words[1] == "none" else words[1]
                device.held_one = False
            log("fail", words[1])
        elif (len(words) == 3 and words[0] == "failread" and device is not None and
              (words[1] in FAILURES or words[1].isdigit()) and words[2].isdigit() and int(words[2]) > 0):
            with state_lock:
                device.read_failure = [words[1], int(words[2])]
            log("failread", words[1], words[2])
    stop.set()


if __name__ == "__main__":
    main()
