"""The settings side of the simulated ONVIF device (onvif_device.py): media
profiles and their configurations with encoder options, imaging settings and
options per video source, PTZ configurations, nodes and options, users, the
default gateway, DNS, network protocols and the WSDL address.

State lives in plain JSON-like values (see DEFAULT_SETTINGS). A schema element
is kept as a dict in schema order: "@name" keys are attributes, "#xml" a list
of elements kept as XML text, every other key a child element (a list for a
repeated one), scalars its text. What a client writes is checked (required
elements, enumeration texts, known tokens, ranges) and stored the same way, so
a dump of the state shows what the device took.
"""

import copy
import xml.etree.ElementTree as ET

TDS = "http://www.onvif.org/ver10/device/wsdl"
TRT = "http://www.onvif.org/ver10/media/wsdl"
TT = "http://www.onvif.org/ver10/schema"
TIMG = "http://www.onvif.org/ver20/imaging/wsdl"
TPTZ = "http://www.onvif.org/ver20/ptz/wsdl"

PT_SPACE = "http://www.onvif.org/ver10/tptz/PanTiltSpaces/"
ZOOM_SPACE = "http://www.onvif.org/ver10/tptz/ZoomSpaces/"


class DeviceFault(Exception):
    def __init__(self, status, code, subcodes, reason):
        super().__init__(reason)
        self.status, self.code, self.subcodes, self.reason = status, code, subcodes, reason


def invalid(subcode, reason):
    return DeviceFault(400, "Sender", ["er:InvalidArgVal", "er:" + subcode], reason)


def esc(text):
    return (str(text).replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


def scalar_text(value):
    if isinstance(value, bool):
        return "true" if value else "false"
    return str(value)


def to_xml(name, value, prefix="sc"):
    """One schema element (or several, for a list) from a kept value."""
    if isinstance(value, list):
        return "".join(to_xml(name, item, prefix) for item in value)
    tag = "%s:%s" % (prefix, name)
    if not isinstance(value, dict):
        return "<%s>%s</%s>" % (tag, esc(scalar_text(value)), tag)
    attributes = "".join(' %s="%s"' % (k[1:], esc(scalar_text(v))) for k, v in value.items() if k.startswith("@"))
    children = "".join(to_xml(k, v) for k, v in value.items() if not k.startswith("@") and k != "#xml")
    children += "".join(value.get("#xml", []))
    return "<%s%s>%s</%s>" % (tag, attributes, children, tag)


def from_xml(element):
    """A received element as a kept value: schema children by name, others as XML."""
    if len(element) == 0 and not element.attrib:
        return element.text or ""  # as sent: a device keeps a text's spaces
    value = {}
    for k, v in element.attrib.items():
        if not k.startswith("{"):
            value["@" + k] = v
    for child in element:
        namespace, local = child.tag[1:].split("}")
        if namespace != TT:
            value.setdefault("#xml", []).append(ET.tostring(child, encoding="unicode"))
            continue
        item = from_xml(child)
        if local in value:
            if not isinstance(value[local], list):
                value[local] = [value[local]]
            value[local].append(item)
        else:
            value[local] = item
    return value


def child_text(op, namespace, name):
    found = op.find("{%s}%s" % (namespace, name))
    return None if found is None or found.text is None else found.text.strip()


def exact_text(op, namespace, name):
    """An xs:string as sent, its spaces kept (a user name " sp " is not "sp")."""
    found = op.find("{%s}%s" % (namespace, name))
    return None if found is None else (found.text or "")


def required(op, namespace, name):
    text = child_text(op, namespace, name)
    if text is None:
        raise DeviceFault(400, "Sender", ["er:InvalidArgVal"], "%s is missing" % name)
    return text


def number(text, what):
    try:
        return float(text)
    except (TypeError, ValueError):
        raise invalid("ConfigModify", "%s %r is no number" % (what, text))


def in_range(value, bounds, what):
    if bounds is not None and not float(bounds["Min"]) <= number(value, what) <= float(bounds["Max"]):
        raise invalid("ConfigModify", "%s %s lies outside %s...%s" % (what, value, bounds["Min"], bounds["Max"]))


def one_of(value, allowed, what):
    if value not in allowed:
        raise invalid("ConfigModify", "%s %r is not one of %s" % (what, value, ", ".join(map(str, allowed))))


def range_of(low, high):
    return {"Min": low, "Max": high}


def multicast(address="0.0.0.0", port=0, ttl=0):
    return {"Address": {"Type": "IPv4", "IPv4Address": address}, "Port": port, "TTL": ttl, "AutoStart": False}


def space2d(uri, x, y):
    return {"URI": uri, "XRange": range_of(*x), "YRange": range_of(*y)}


def space1d(uri, x):
    return {"URI": uri, "XRange": range_of(*x)}


VENDOR_ELEMENT = '<vx:Tuning xmlns:vx="urn:example:vendor" level="2">sharp</vx:Tuning>'

DEFAULT_SETTINGS = {
    "user_levels": {"admin": "Administrator", "visitor": "Guest"},
    # Most devices never tell passwords; some do.
    "report_passwords": False,
    "gateway": {"IPv4Address": ["192.168.0.1"], "IPv6Address": []},
    "dns": {"FromDHCP": False, "SearchDomain": ["example.lan"], "DNSFromDHCP": [],
            "DNSManual": [{"Type": "IPv4", "IPv4Address": "192.168.0.2"},
                          {"Type": "IPv6", "IPv6Address": "fd00::2"},
                          {"Type": "IPv4", "IPv4Address": "192.168.0.3"}]},
    "wsdl_url": "http://www.onvif.org/Documents/Specifications.aspx",
    "configurations": {
        "VideoSource": {
            "vsc0": {"@token": "vsc0", "Name": "VS0", "UseCount": 0, "SourceToken": "vs0",
                     "Bounds": {"@x": 0, "@y": 0, "@width": 1920, "@height": 1080}},
            "vsc1": {"@token": "vsc1", "Name": "VS1", "UseCount": 0, "SourceToken": "vs1",
                     "Bounds": {"@x": 0, "@y": 0, "@width": 1280, "@height": 720}},
        },
        "AudioSource": {
            "asc0": {"@token": "asc0", "Name": "AS0", "UseCount": 0, "SourceToken": "as0"},
        },
        "VideoEncoder": {
            "vec0": {"@token": "vec0", "@GuaranteedFrameRate": False, "Name": "VE0", "UseCount": 0,
                     "Encoding": "H264", "Resolution": {"Width": 1920, "Height": 1080}, "Quality": "4.5",
                     "RateControl": {"FrameRateLimit": 25, "EncodingInterval": 1, "BitrateLimit": 4096},
                     "H264": {"GovLength": 50, "H264Profile": "High"},
                     "Multicast": multicast("239.0.0.10", 5000, 2), "SessionTimeout": "PT60S",
                     "#xml": [VENDOR_ELEMENT]},
            "vec1": {"@token": "vec1", "Name": "VE1", "UseCount": 0, "Encoding": "JPEG",
                     "Resolution": {"Width": 640, "Height": 360}, "Quality": "3",
                     "RateControl": {"FrameRateLimit": 10, "EncodingInterval": 1, "BitrateLimit": 512},
                     "Multicast": multicast("239.0.0.11", 5002, 2), "SessionTimeout": "PT60S"},
            "vec2": {"@token": "vec2", "Name": "VE2", "UseCount": 0, "Encoding": "H265",
                     "Resolution": {"Width": 3840, "Height": 2160}, "Quality": "5",
                     "Multicast": multicast(), "SessionTimeout": "PT60S"},
        },
        "AudioEncoder": {
            "aec0": {"@token": "aec0", "Name": "AE0", "UseCount": 0, "Encoding": "G711", "Bitrate": 64,
                     "SampleRate": 8, "Multicast": multicast(), "SessionTimeout": "PT60S"},
            "aec1": {"@token": "aec1", "Name": "AE1", "UseCount": 0, "Encoding": "AAC", "Bitrate": 128,
                     "SampleRate": 48, "Multicast": multicast(), "SessionTimeout": "PT30S"},
        },
        "VideoAnalytics": {
            "vac0": {"@token": "vac0", "Name": "VA0", "UseCount": 0, "AnalyticsEngineConfiguration": {},
                     "RuleEngineConfiguration": {}},
        },
        "PTZ": {
            "ptz0": {"@token": "ptz0", "Name": "PTZ0", "UseCount": 0, "NodeToken": "node0",
                     "DefaultAbsolutePantTiltPositionSpace": PT_SPACE + "PositionGenericSpace",
                     "DefaultAbsoluteZoomPositionSpace": ZOOM_SPACE + "PositionGenericSpace",
                     "DefaultRelativePanTiltTranslationSpace": PT_SPACE + "TranslationGenericSpace",
                     "DefaultRelativeZoomTranslationSpace": ZOOM_SPACE + "TranslationGenericSpace",
                     "DefaultContinuousPanTiltVelocitySpace": PT_SPACE + "VelocityGenericSpace",
                     "DefaultContinuousZoomVelocitySpace": ZOOM_SPACE + "VelocityGenericSpace",
                     "DefaultPTZSpeed": {"PanTilt": {"@x": 0.5, "@y": -0.25, "@space": PT_SPACE + "GenericSpeedSpace"},
                                         "Zoom": {"@x": 0.75, "@space": ZOOM_SPACE + "ZoomGenericSpeedSpace"}},
                     "DefaultPTZTimeout": "PT5S"},
            "ptz1": {"@token": "ptz1", "Name": "PTZ1", "UseCount": 0, "NodeToken": "node1"},
        },
        "Metadata": {
            "meta0": {"@token": "meta0", "Name": "MD0", "UseCount": 0, "Multicast": multicast(),
                      "SessionTimeout": "PT60S"},
        },
    },
    # Profiles name their configurations by token.
    "profiles": {
        "prof0": {"fixed": True, "Name": "Main", "VideoSource": "vsc0", "VideoEncoder": "vec0",
                  "AudioSource": "asc0", "AudioEncoder": "aec0", "VideoAnalytics": "vac0", "PTZ": "ptz0",
                  "Metadata": "meta0"},
        "prof1": {"Name": "Sub", "VideoEncoder": "vec1"},
        "prof2": {"Name": "Newer codec", "VideoSource": "vsc0", "VideoEncoder": "vec2"},
    },
    "video_encoder_options": {
        "QualityRange": range_of(0, 10),
        "JPEG": {"ResolutionsAvailable": [{"Width": 1920, "Height": 1080}, {"Width": 640, "Height": 360}],
                 "FrameRateRange": range_of(1, 25), "EncodingIntervalRange": range_of(1, 5)},
        "MPEG4": {"ResolutionsAvailable": [{"Width": 704, "Height": 576}],
                  "GovLengthRange": range_of(1, 60), "FrameRateRange": range_of(1, 25),
                  "EncodingIntervalRange": range_of(1, 5), "Mpeg4ProfilesSupported": ["SP", "ASP"]},
        "H264": {"ResolutionsAvailable": [{"Width": 1920, "Height": 1080}, {"Width": 1280, "Height": 720}],
                 "GovLengthRange": range_of(1, 150), "FrameRateRange": range_of(1, 30),
                 "EncodingIntervalRange": range_of(1, 4),
                 "H264ProfilesSupported": ["Baseline", "Main", "High"]},
    },
    "audio_encoder_options": [
        {"Encoding": "G711", "BitrateList": {"Items": [64]}, "SampleRateList": {"Items": [8]}},
        {"Encoding": "G726", "BitrateList": {"Items": [16, 24, 32, 40]}, "SampleRateList": {"Items": [8]}},
        {"Encoding": "AAC", "BitrateList": {"Items": [32, 64, 128]}, "SampleRateList": {"Items": [16, 32, 48]}},
    ],
    # Per video source token.
    "imaging": {
        "vs0": {
            "settings": {
                "BacklightCompensation": {"Mode": "OFF", "Level": "0"},
                "Brightness": "50", "ColorSaturation": "40", "Contrast": "55",
                "Exposure": {"Mode": "AUTO", "Priority": "LowNoise",
                             "Window": {"@bottom": "1", "@top": "0", "@right": "1", "@left": "0"},
                             "MinExposureTime": "10", "MaxExposureTime": "40000", "MinGain": "0",
                             "MaxGain": "100", "MinIris": "0", "MaxIris": "10", "ExposureTime": "20000",
                             "Gain": "30", "Iris": "5"},
                "Focus": {"AutoFocusMode": "AUTO", "DefaultSpeed": "1", "NearLimit": "0.5", "FarLimit": "0"},
                "IrCutFilter": "AUTO",
                "Sharpness": "30",
                "WideDynamicRange": {"Mode": "ON", "Level": "60"},
                "WhiteBalance": {"Mode": "MANUAL", "CrGain": "20", "CbGain": "25"},
                "Extension": {"ImageStabilization": {"Mode": "OFF"}},
            },
            "options": {
                "BacklightCompensation": {"Mode": ["OFF", "ON"], "Level": range_of(0, 10)},
                "Brightness": range_of(0, 100), "ColorSaturation": range_of(0, 100), "Contrast": range_of(0, 100),
                "Exposure": {"Mode": ["AUTO", "MANUAL"], "Priority": ["LowNoise", "FrameRate"],
                             "MinExposureTime": range_of(10, 40000), "MaxExposureTime": range_of(10, 40000),
                             "MinGain": range_of(0, 100), "MaxGain": range_of(0, 100), "MinIris": range_of(0, 10),
                             "MaxIris": range_of(0, 10), "ExposureTime": range_of(10, 40000),
                             "Gain": range_of(0, 100), "Iris": range_of(0, 10)},
                "Focus": {"AutoFocusModes": ["AUTO", "MANUAL"], "DefaultSpeed": range_of(0, 7),
                          "NearLimit": range_of(0, 3), "FarLimit": range_of(0, 10)},
                "IrCutFilterModes": ["ON", "OFF", "AUTO"],
                "Sharpness": range_of(0, 100),
                "WideDynamicRange": {"Mode": ["OFF", "ON"], "Level": range_of(-10, 100)},
                "WhiteBalance": {"Mode": ["AUTO", "MANUAL"], "YrGain": range_of(0, 255), "YbGain": range_of(0, 255)},
            },
        },
        # A source whose options lack what a page needs for some groups.
        "vs1": {
            "settings": {"Brightness": "10", "WideDynamicRange": {"Mode": "OFF"}},
            "options": {"Brightness": range_of(-20, 20), "WideDynamicRange": {"Mode": ["OFF", "ON"]}},
        },
    },
    "ptz_nodes": [{"@token": "node0", "Name": "Dome"}, {"@token": "node1", "Name": "Lens"}],
    "ptz_options": {
        "ptz0": {"Spaces": {
            "AbsolutePanTiltPositionSpace": [space2d(PT_SPACE + "PositionGenericSpace", (-1, 1), (-1, 1))],
            "AbsoluteZoomPositionSpace": [space1d(ZOOM_SPACE + "PositionGenericSpace", (0, 1))],
            "RelativePanTiltTranslationSpace": [space2d(PT_SPACE + "TranslationGenericSpace", (-1, 1), (-1, 1)),
                                                # Lacks the range a description needs.
                                                {"URI": PT_SPACE + "TranslationSpaceFov", "XRange": range_of(-1, 1)}],
            "RelativeZoomTranslationSpace": [space1d(ZOOM_SPACE + "TranslationGenericSpace", (-1, 1))],
            "ContinuousPanTiltVelocitySpace": [space2d(PT_SPACE + "VelocityGenericSpace", (-1, 1), (-1, 1))],
            "ContinuousZoomVelocitySpace": [space1d(ZOOM_SPACE + "VelocityGenericSpace", (-1, 1))],
            "PanTiltSpeedSpace": [space1d(PT_SPACE + "GenericSpeedSpace", (0, 1))],
            "ZoomSpeedSpace": [space1d(ZOOM_SPACE + "ZoomGenericSpeedSpace", (0, 1))]},
            "PTZTimeout": {"Min": "PT1S", "Max": "PT60S"}},
        "ptz1": {"PTZTimeout": {"Min": "PT1S", "Max": "PT10S"}},
    },
    # Every ContinuousMove and Stop taken, in order (see Settings.move).
    "ptz_moves": [],
}

# Configuration kinds in the order a profile lists them, with their element names.
KINDS = ["VideoSource", "AudioSource", "VideoEncoder", "AudioEncoder", "VideoAnalytics", "PTZ", "Metadata"]
ENCODINGS = {"VideoEncoder": ["JPEG", "MPEG4", "H264", "H265"], "AudioEncoder": ["G711", "G726", "AAC"]}
USER_LEVELS = ["Administrator", "Operator", "User", "Anonymous", "Extended", "Guest"]
AUTO_MANUAL = ["AUTO", "MANUAL"]
OFF_ON = ["OFF", "ON"]
IMAGING_ENUMS = {("Exposure", "Mode"): AUTO_MANUAL, ("Exposure", "Priority"): ["LowNoise", "FrameRate"],
                 ("Focus", "AutoFocusMode"): AUTO_MANUAL, ("WideDynamicRange", "Mode"): OFF_ON,
                 ("WhiteBalance", "Mode"): AUTO_MANUAL, ("BacklightCompensation", "Mode"): OFF_ON}


class Settings:
    """Answers the settings operations; each returns the response element's content."""

    def __init__(self, state, lock):
        self.state, self.lock = state, lock

    # ---- media ----

    def configuration(self, kind, token):
        found = self.state["configurations"][kind].get(token)
        if found is None:
            raise invalid("NoConfig", "No %s configuration %r" % (kind, token))
        return found

    def profile(self, token):
        found = self.state["profiles"].get(token)
        if found is None:
            raise invalid("NoProfile", "No profile %r" % token)
        return found

    def configuration_xml(self, kind, token, name, prefix="sc"):
        c = dict(self.configuration(kind, token))
        c["UseCount"] = sum(1 for p in self.state["profiles"].values() if p.get(kind) == token)
        return to_xml(name, c, prefix)

    def profile_xml(self, token, name="Profiles", prefix="md"):
        p = self.state["profiles"][token]
        fixed = ' fixed="%s"' % scalar_text(p["fixed"]) if "fixed" in p else ""
        parts = ['<%s:%s token="%s"%s><sc:Name>%s</sc:Name>' % (prefix, name, esc(token), fixed, esc(p["Name"]))]
        for kind in KINDS:
            if p.get(kind):
                parts.append(self.configuration_xml(kind, p[kind], kind + "Configuration"))
        parts.append("</%s:%s>" % (prefix, name))
        return "".join(parts)

    def media(self, action, op):
        s = self.state
        if action == "GetProfiles":
            return "".join(self.profile_xml(token) for token in s["profiles"])
        if action == "GetProfile":
            token = required(op, TRT, "ProfileToken")
            self.profile(token)
            return self.profile_xml(token, "Profile")
        if action == "CreateProfile":
            name = required(op, TRT, "Name")
            token = child_text(op, TRT, "Token")
            with self.lock:
                if token in s["profiles"]:
                    raise DeviceFault(400, "Sender", ["er:InvalidArgVal", "er:ProfileExists"], "Profile exists")
                if not token:
                    n = len(s["profiles"])
                    while "profile_%d" % n in s["profiles"]:
                        n += 1
                    token = "profile_%d" % n
                s["profiles"][token] = {"Name": name, "fixed": False}
            return self.profile_xml(token, "Profile")
        if action == "DeleteProfile":
            token = required(op, TRT, "ProfileToken")
            with self.lock:
                if self.profile(token).get("fixed"):
                    raise DeviceFault(400, "Sender", ["er:Action", "er:DeletionOfFixedProfile"], "Profile is fixed")
                del s["profiles"][token]
            return ""
        for kind in KINDS:
            if action == "Add%sConfiguration" % kind:
                profile_token = required(op, TRT, "ProfileToken")
                token = required(op, TRT, "ConfigurationToken")
                with self.lock:
                    profile = self.profile(profile_token)
                    self.configuration(kind, token)
                    profile[kind] = token
                return ""
            if action == "Remove%sConfiguration" % kind:
                with self.lock:
                    # Removing what a profile lacks changes nothing.
                    self.profile(required(op, TRT, "ProfileToken")).pop(kind, None)
                return ""
            if action == "Get%sConfigurations" % kind:
                return "".join(self.configuration_xml(kind, token, "Configurations", "md")
                               for token in s["configurations"][kind])
        for kind in ("VideoEncoder", "AudioEncoder"):
            if action == "Get%sConfiguration" % kind:
                return self.configuration_xml(kind, required(op, TRT, "ConfigurationToken"), "Configuration", "md")
            if action == "Get%sConfigurationOptions" % kind:
                token = child_text(op, TRT, "ConfigurationToken")
                if token is not None:
                    self.configuration(kind, token)
                if child_text(op, TRT, "ProfileToken") is not None:
                    self.profile(child_text(op, TRT, "ProfileToken"))
                if kind == "VideoEncoder":
                    return to_xml("Options", s["video_encoder_options"], "md")
                return "<md:Options>%s</md:Options>" % to_xml("Options", s["audio_encoder_options"])
            if action == "Set%sConfiguration" % kind:
                return self.set_encoder(kind, op)
        return None

    def set_encoder(self, kind, op):
        required(op, TRT, "ForcePersistence")
        element = op.find("{%s}Configuration" % TRT)
        if element is None:
            raise DeviceFault(400, "Sender", ["er:InvalidArgVal"], "Configuration is missing")
        received = from_xml(element)
        token = received.get("@token")
        with self.lock:
            self.configuration(kind, token)
            for name in ("Name", "UseCount", "Encoding", "Multicast", "SessionTimeout"):
                if name not in received:
                    raise invalid("ConfigModify", "%s is missing" % name)
            one_of(received["Encoding"], ENCODINGS[kind], "Encoding")
            kept = self.state["configurations"][kind][token]
            if kind == "VideoEncoder":
                self.check_video(received, kept)
            else:
                self.check_audio(received, kept)
            received.pop("UseCount")
            self.state["configurations"][kind][token] = received
        return ""

    def check_video(self, c, kept):
        """As check_audio: the resolution and encoder profile the configuration holds stay accepted."""
        options = self.state["video_encoder_options"]
        if "Resolution" not in c or "Quality" not in c:
            raise invalid("ConfigModify", "Resolution and Quality are required")
        in_range(c["Quality"], options.get("QualityRange"), "Quality")
        codec = options.get(c["Encoding"])
        if codec is None:
            return  # the device's own later codecs take what they had
        resolution = {"Width": int(c["Resolution"]["Width"]), "Height": int(c["Resolution"]["Height"])}
        held = kept.get("Resolution") or {}
        if resolution not in codec["ResolutionsAvailable"] and resolution != {
                "Width": int(held.get("Width", -1)), "Height": int(held.get("Height", -1))}:
            raise invalid("ConfigModify", "Resolution %s is not offered" % resolution)
        rate = c.get("RateControl")
        if rate is not None:
            in_range(rate["FrameRateLimit"], codec.get("FrameRateRange"), "FrameRateLimit")
            in_range(rate["EncodingInterval"], codec.get("EncodingIntervalRange"), "EncodingInterval")
        part = c.get(c["Encoding"]) if c["Encoding"] != "JPEG" else None
        if c["Encoding"] != "JPEG":
            if part is None:
                raise invalid("ConfigModify", "The %s part is missing" % c["Encoding"])
            in_range(part["GovLength"], codec.get("GovLengthRange"), "GovLength")
            profile_key = "Mpeg4Profile" if c["Encoding"] == "MPEG4" else "H264Profile"
            supported = codec.get("Mpeg4ProfilesSupported" if c["Encoding"] == "MPEG4" else "H264ProfilesSupported")
            if part.get(profile_key) != (kept.get(c["Encoding"]) or {}).get(profile_key):
                one_of(part.get(profile_key), supported, profile_key)

    def check_audio(self, c, kept):
        """A value the configuration already holds stays accepted, offered or not."""
        def same(name):
            return str(c.get(name)) == str(kept.get(name))
        for option in self.state["audio_encoder_options"]:
            if option["Encoding"] == c["Encoding"]:
                for name in ("Bitrate", "SampleRate"):
                    offered = option.get(name + "List")
                    if offered is not None and not same(name):
                        one_of(int(c.get(name, -1)), offered["Items"], name)
                return
        if not (same("Encoding") and same("Bitrate") and same("SampleRate")):
            raise invalid("ConfigModify", "Encoding %s is not offered" % c["Encoding"])

    # ---- imaging ----

    def source(self, op):
        token = required(op, TIMG, "VideoSourceToken")
        found = self.state["imaging"].get(token)
        if found is None:
            raise invalid("NoSource", "No video source %r" % token)
        return found

    def imaging(self, action, op):
        if action == "GetImagingSettings":
            return to_xml("ImagingSettings", self.source(op)["settings"], "im")
        if action == "GetOptions":
            return to_xml("ImagingOptions", self.source(op)["options"], "im")
        if action == "SetImagingSettings":
            source = self.source(op)
            element = op.find("{%s}ImagingSettings" % TIMG)
            if element is None:
                raise DeviceFault(400, "Sender", ["er:InvalidArgVal"], "ImagingSettings is missing")
            received = from_xml(element)
            if not isinstance(received, dict):
                received = {}
            with self.lock:
                self.check_imaging(received, source["options"])
                source["settings"] = received
            return ""
        return None

    def check_imaging(self, settings, options):
        for (group, name), allowed in IMAGING_ENUMS.items():
            part = settings.get(group)
            if isinstance(part, dict) and name in part:
                one_of(part[name], allowed, group + "." + name)
        if "IrCutFilter" in settings:
            one_of(settings["IrCutFilter"], ["ON", "OFF", "AUTO"], "IrCutFilter")
        for name in ("Brightness", "ColorSaturation", "Contrast", "Sharpness"):
            if name in settings:
                in_range(settings[name], options.get(name), name)
        for group in ("Exposure", "Focus", "WideDynamicRange", "WhiteBalance"):
            part, ranges = settings.get(group), options.get(group) or {}
            if not isinstance(part, dict):
                continue
            for name, value in part.items():
                bounds = ranges.get({"CrGain": "YrGain", "CbGain": "YbGain"}.get(name, name))
                if isinstance(bounds, dict) and "Min" in bounds:
                    in_range(value, bounds, group + "." + name)

    # ---- PTZ ----

    def ptz(self, action, op):
        s = self.state
        ptz = s["configurations"]["PTZ"]
        if action == "GetConfigurations":
            return "".join(self.configuration_xml("PTZ", token, "PTZConfiguration", "pz") for token in ptz)
        if action == "GetConfiguration":
            token = required(op, TPTZ, "PTZConfigurationToken")
            if token not in ptz:
                raise invalid("NoEntity", "No PTZ configuration %r" % token)
            return self.configuration_xml("PTZ", token, "PTZConfiguration", "pz")
        if action == "GetNodes":
            return to_xml("PTZNode", s["ptz_nodes"], "pz")
        if action == "GetConfigurationOptions":
            token = required(op, TPTZ, "ConfigurationToken")
            if token not in s["ptz_options"]:
                raise invalid("NoEntity", "No PTZ configuration %r" % token)
            return to_xml("PTZConfigurationOptions", s["ptz_options"][token], "pz")
        if action in ("ContinuousMove", "Stop"):
            return self.move(action, op)
        return None

    def move(self, action, op):
        """Keeps {"Operation", "ProfileToken", "PanTilt", "Zoom"}: the velocities [x, y] and [x] of a
        ContinuousMove, the texts "true"/"false" of a Stop. The profile must carry a PTZ configuration."""
        token = required(op, TPTZ, "ProfileToken")
        profile = self.state["profiles"].get(token)
        if profile is None:
            raise invalid("NoProfile", "No profile %r" % token)
        if not profile.get("PTZ"):
            raise invalid("NoPTZProfile", "Profile %r has no PTZ configuration" % token)
        entry = {"Operation": action, "ProfileToken": token}
        if action == "Stop":
            entry["PanTilt"] = child_text(op, TPTZ, "PanTilt")
            entry["Zoom"] = child_text(op, TPTZ, "Zoom")
        else:
            velocity = op.find("{%s}Velocity" % TPTZ)
            if velocity is None:
                raise DeviceFault(400, "Sender", ["er:InvalidArgVal"], "Velocity is missing")
            pan_tilt, zoom = velocity.find("{%s}PanTilt" % TT), velocity.find("{%s}Zoom" % TT)
            entry["PanTilt"] = None if pan_tilt is None else [velocity_of(pan_tilt, "x"), velocity_of(pan_tilt, "y")]
            entry["Zoom"] = None if zoom is None else [velocity_of(zoom, "x")]
        with self.lock:
            self.state["ptz_moves"].append(entry)
        return ""

    # ---- device ----

    def device(self, action, op):
        s = self.state
        if action == "GetNetworkDefaultGateway":
            return to_xml("NetworkGateway", s["gateway"], "dm")
        if action == "SetNetworkDefaultGateway":
            for element in op:
                if element.tag not in ("{%s}IPv4Address" % TDS, "{%s}IPv6Address" % TDS):
                    raise DeviceFault(400, "Sender", ["er:InvalidArgVal"], "Unexpected %s" % element.tag)
            gateway = {"IPv4Address": [e.text.strip() for e in op.findall("{%s}IPv4Address" % TDS)],
                       "IPv6Address": [e.text.strip() for e in op.findall("{%s}IPv6Address" % TDS)]}
            for address in gateway["IPv4Address"]:
                check_ipv4(address)
            with self.lock:
                s["gateway"] = gateway
            return ""
        if action == "GetDNS":
            return to_xml("DNSInformation", s["dns"], "dm")
        if action == "SetDNS":
            return self.set_dns(op)
        if action == "SetNetworkProtocols":
            return self.set_protocols(op)
        if action == "GetWsdlUrl":
            return "<dm:WsdlUrl>%s</dm:WsdlUrl>" % esc(s["wsdl_url"])
        if action == "GetUsers":
            return "".join(self.user_xml(name) for name in s["users"])
        if action in ("CreateUsers", "SetUser"):
            return self.write_users(action, op)
        if action == "DeleteUsers":
            names = [e.text or "" for e in op.findall("{%s}Username" % TDS)]
            with self.lock:
                for name in names:
                    if name not in s["users"]:
                        raise invalid("UsernameMissing", "No user %r" % name)
                for name in names:
                    del s["users"][name]
                    s["user_levels"].pop(name, None)
            return ""
        return None

    def user_xml(self, name):
        s = self.state
        user = {"Username": name}
        if s.get("report_passwords"):
            user["Password"] = s["users"][name]
        user["UserLevel"] = s["user_levels"].get(name, "User")
        return to_xml("User", user, "dm")

    def write_users(self, action, op):
        s = self.state
        users = op.findall("{%s}User" % TDS)
        if not users:
            raise DeviceFault(400, "Sender", ["er:InvalidArgVal"], "No User")
        with self.lock:
            for user in users:
                name = exact_text(user, TT, "Username")
                if not name:
                    raise DeviceFault(400, "Sender", ["er:InvalidArgVal"], "Username is missing")
                level = required(user, TT, "UserLevel")
                one_of(level, USER_LEVELS, "UserLevel")
                if action == "CreateUsers" and name in s["users"]:
                    raise DeviceFault(400, "Sender", ["er:OperationProhibited", "er:UsernameClash"], "User exists")
                if action == "SetUser" and name not in s["users"]:
                    raise invalid("UsernameMissing", "No user %r" % name)
            for user in users:
                name = exact_text(user, TT, "Username")
                password = exact_text(user, TT, "Password")
                if password is not None or name not in s["users"]:
                    s["users"][name] = password or ""
                s["user_levels"][name] = child_text(user, TT, "UserLevel")
        return ""

    def set_dns(self, op):
        dns = {"FromDHCP": required(op, TDS, "FromDHCP") == "true",
               "SearchDomain": [e.text.strip() for e in op.findall("{%s}SearchDomain" % TDS)],
               "DNSFromDHCP": self.state["dns"].get("DNSFromDHCP", []), "DNSManual": []}
        for entry in op.findall("{%s}DNSManual" % TDS):
            kind = required(entry, TT, "Type")
            one_of(kind, ["IPv4", "IPv6"], "Type")
            address = required(entry, TT, kind + "Address")
            if kind == "IPv4":
                check_ipv4(address)
            dns["DNSManual"].append({"Type": kind, kind + "Address": address})
        with self.lock:
            self.state["dns"] = dns
        return ""

    def set_protocols(self, op):
        changes = []
        for entry in op.findall("{%s}NetworkProtocols" % TDS):
            name = required(entry, TT, "Name")
            known = next((p for p in self.state["protocols"] if p["Name"] == name), None)
            if known is None:
                raise invalid("ServiceNotSupported", "Protocol %s is not offered" % name)
            ports = [int(e.text) for e in entry.findall("{%s}Port" % TT)]
            if any(not 0 < port < 65536 for port in ports):
                raise DeviceFault(400, "Sender", ["er:InvalidArgVal"], "Port out of range")
            changes.append((known, required(entry, TT, "Enabled") == "true", ports))
        with self.lock:
            for known, enabled, ports in changes:
                known["Enabled"], known["Port"] = enabled, ports
        return ""


def velocity_of(element, name):
    text = element.get(name)
    if text is None:
        raise DeviceFault(400, "Sender", ["er:InvalidArgVal"], "%s is missing" % name)
    value = number(text, name)
    if not -1 <= value <= 1:
        raise invalid("InvalidVelocity", "%s %s is outside -1 to 1" % (name, text))
    return value


def check_ipv4(address):
    parts = address.split(".")
    if len(parts) != 4 or not all(p.isdigit() and int(p) < 256 for p in parts):
        raise invalid("InvalidIPv4Address", "%r is no IPv4 address" % address)


def default_settings():
    return copy.deepcopy(DEFAULT_SETTINGS)
