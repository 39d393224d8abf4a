"""The camera section of the simulated recorder (nvr_device.py).

The recorder keeps the cameras of its channels and works on them for the
setup plug-in: every camera request is a "/setup.php" request whose query or
form names the camera (cam_address, cam_port, cam_user, cam_password, already
URL-decoded here). An unknown camera, or a wrong camera account, is answered
"res=404".

State, "cameras": a list of
  {"address": "10.1.0.5", "port": 80, "user": "cam", "password": "pw",
   "device": [["vendor", "V"], ["model", "M"], ["ptz_support", "1"]],
   "network": [["network_token", "eth0"], ["network_dhcp", "0"], ["network_ip", ...], ...],
   "video_sources": [entry...], "audio_sources": [entry...], "ptz": [entry...],
   "video_encoders": [entry...], "audio_encoders": [entry...], "profiles": [entry...],
   "replies": {"1010205": "res=200&encoder_count=0"}}
where an entry is a list of [suffix, value] pairs in reply order, such as
[["token", "VE1"], ["name", "Main"], ["codec_list", "jpeg|h264"], ...]; the
reply numbers them from 1 ("encoder1_token"). A profile's members are the
suffixes "videosource_token", "audiosource_token", "videoencoder_token",
"audioencoder_token" and "ptz_token". "replies" gives that camera's reply text
to a code as it stands, instead of the one built from its records.

Searches, "searches": {"auto": [entry...], "location": [...], "single": [...],
"domain": [...]}: the cameras the search 1010201 finds in that mode (entries of
"name", "address", "port", "eth_number", "registered", "accessible", numbered
from 1 after "cam_count"); a mode without an entry is answered "res=404".

Reads 1010202, 1010204, 1010205, 1010207, 1010208, 1010209, 1010210, 1010211;
writes 2010205, 2010208, 2010209 (the record with that token takes the
values) and 2010211 (a fixed address moves the camera to it).
"""

SEARCH = "1010201"
READS = {"1010202", "1010204", "1010205", "1010207", "1010208", "1010209", "1010210", "1010211"}
WRITES = {"2010205": ("video_encoders", "encoder_"), "2010208": ("audio_encoders", "encoder_"),
          "2010209": ("profiles", "profile_")}
NETWORK_WRITE = "2010211"
CODES = READS | set(WRITES) | {NETWORK_WRITE}
PROFILE_MEMBERS = [("videosource", "video_sources"), ("audiosource", "audio_sources"),
                   ("videoencoder", "video_encoders"), ("audioencoder", "audio_encoders"), ("ptz", "ptz")]


def find_camera(cameras, given):
    for camera in cameras:
        if camera.get("address") == given.get("cam_address") and str(camera.get("port")) == given.get("cam_port"):
            if camera.get("user") == given.get("cam_user") and camera.get("password") == given.get("cam_password"):
                return camera
            return None
    return None


def value_of(entry, suffix):
    for key, value in entry:
        if key == suffix:
            return value
    return ""


def numbered(prefix, entries, suffixes=None):
    """'<prefix>_count' and every entry's pairs as '<prefix><n>_<suffix>'."""
    pairs = [("%s_count" % prefix, str(len(entries)))]
    for n, entry in enumerate(entries, 1):
        for suffix, value in entry:
            if suffixes is None or suffix in suffixes:
                pairs.append(("%s%d_%s" % (prefix, n, suffix), value))
    return pairs


def read_pairs(camera, code):
    if code == "1010202":
        return [tuple(pair) for pair in camera.get("device", [])]
    if code == "1010211":
        return [tuple(pair) for pair in camera.get("network", [])]
    if code in ("1010204", "1010207"):
        return numbered("source", camera.get("video_sources" if code == "1010204" else "audio_sources", []))
    if code in ("1010205", "1010208"):
        return numbered("encoder", camera.get("video_encoders" if code == "1010205" else "audio_encoders", []))
    if code == "1010210":
        return numbered("profile", camera.get("profiles", []), {"token", "name"})
    counts = [("profile_count", str(len(camera.get("profiles", []))))]
    counts += [("%s_count" % key, str(len(camera.get(field, [])))) for key, field in PROFILE_MEMBERS]
    pairs = numbered("profile", camera.get("profiles", []))[1:]
    for key, field in PROFILE_MEMBERS:
        pairs += numbered(key, camera.get(field, []), {"token", "name"})[1:]
    return counts + pairs


def set_values(entry, values, prefix):
    for key, value in values:
        if key.startswith(prefix) and key != prefix + "token":
            suffix = key[len(prefix):]
            for pair in entry:
                if pair[0] == suffix:
                    pair[1] = value
                    break
            else:
                entry.append([suffix, value])


def write(camera, code, values):
    given = dict(values)
    if code == NETWORK_WRITE:
        set_values(camera.setdefault("network", []), values, "")
        if given.get("network_dhcp") == "0" and given.get("network_ip"):
            camera["address"] = given["network_ip"]
        return True
    field, prefix = WRITES[code]
    for entry in camera.get(field, []):
        if value_of(entry, "token") == given.get(prefix + "token"):
            set_values(entry, values, prefix)
            return True
    return False


def reply(cameras, code, pairs, answer):
    """The reply text to a camera request (the caller holds the lock)."""
    given = dict(pairs)
    camera = find_camera(cameras, given)
    if camera is None:
        return "res=404"
    if code in camera.get("replies", {}):
        return camera["replies"][code]
    if code in READS:
        return "&".join(["res=200"] + ["%s=%s" % pair for pair in read_pairs(camera, code)])
    if answer is not None and not answer.get("apply"):
        return "res=200"
    values = [tuple(pair) for pair in pairs if not pair[0].startswith("cam_") and pair[0] != "setup_code"]
    return "res=200" if write(camera, code, values) else "res=404"


def search_reply(searches, pairs):
    """The reply to a camera search: the cameras of the query's mode."""
    mode = dict(pairs).get("mode")
    if mode not in searches:
        return "res=404"
    return "&".join(["res=200"] + ["%s=%s" % pair for pair in numbered("cam", searches[mode])])
