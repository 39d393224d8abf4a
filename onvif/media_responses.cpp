// The media service's responses.

#include "onvif/responses.h"
#include "onvif/soap.h"
#include "onvif/xml_fields.h"

namespace onvif {

namespace {

// Turns the XML replies of the media service into response structures. Each public reader first
// checks that the content is the reply it expects, then passes the elements inside to the private
// readers, which fill one configuration or profile each. Reply wrappers are looked up in the media
// namespace kTrt, their contents in the schema namespace kTt. A reader returns false when the
// reply has another name or lacks a part it requires. Encoder configurations also keep elements
// and attributes that have no field, so that they can be written back.
const char* const kTrt = ns::kMedia;

tt__MulticastConfiguration ReadMulticast(pugi::xml_node node) {
    tt__MulticastConfiguration m;
    m.Address = ReadIPAddress(Child(node, kTt, "Address"));
    m.Port = Int(Child(node, kTt, "Port"));
    m.TTL = Int(Child(node, kTt, "TTL"));
    m.AutoStart = Bool(Child(node, kTt, "AutoStart"));
    // The names must match the fields read above. A name missing here would be kept a second time
    // in Any, and one listed without being read would be lost.
    KeepOtherElements(node, {"Address", "Port", "TTL", "AutoStart"}, m.Any);
    return m;
}

// The members every configuration starts with.
template <typename Configuration>
void ReadConfigurationBase(pugi::xml_node node, Configuration& c) {
    c.token = AttributeText(node, "token");
    // A name is any text: it goes back with the spaces the device keeps.
    c.Name = NarrowAsSent(Child(node, kTt, "Name"));
    c.UseCount = Int(Child(node, kTt, "UseCount"));
}

tt__VideoRateControl ReadRateControl(pugi::xml_node node) {
    tt__VideoRateControl r;
    r.FrameRateLimit = Int(Child(node, kTt, "FrameRateLimit"));
    r.EncodingInterval = Int(Child(node, kTt, "EncodingInterval"));
    r.BitrateLimit = Int(Child(node, kTt, "BitrateLimit"));
    KeepOtherElements(node, {"FrameRateLimit", "EncodingInterval", "BitrateLimit"}, r.Any);
    return r;
}

tt__VideoEncoderConfiguration ReadVideoEncoder(pugi::xml_node node) {
    tt__VideoEncoderConfiguration c;
    ReadConfigurationBase(node, c);
    // The text is kept beside the value: an encoding outside the table becomes -1, and
    // EncodingText still says which it was.
    c.Encoding =
        ReadEnum<tt__VideoEncoding>(Child(node, kTt, "Encoding"), kVideoEncodingNames, &c.EncodingText);
    // Created only if the element is there, so an absent resolution stays distinct from one of 0 x
    // 0. The same holds for the rate control and codec parts below.
    if (pugi::xml_node resolution = Child(node, kTt, "Resolution")) {
        tt__VideoResolution& r = c.Resolution.emplace();
        r.Width = Int(Child(resolution, kTt, "Width"));
        r.Height = Int(Child(resolution, kTt, "Height"));
    }
    c.Quality = Float(Child(node, kTt, "Quality"));
    if (pugi::xml_node rate = Child(node, kTt, "RateControl")) c.RateControl = ReadRateControl(rate);
    // The codec parts are read by their presence and not by Encoding, so a device that sends both
    // MPEG4 and H264 gets both kept.
    if (pugi::xml_node mpeg4 = Child(node, kTt, "MPEG4")) {
        tt__Mpeg4Configuration& m = c.MPEG4.emplace();
        m.GovLength = Int(Child(mpeg4, kTt, "GovLength"));
        m.Mpeg4Profile = ReadEnum<tt__Mpeg4Profile>(Child(mpeg4, kTt, "Mpeg4Profile"), kMpeg4ProfileNames,
                                                    &m.Mpeg4ProfileText);
    }
    if (pugi::xml_node h264 = Child(node, kTt, "H264")) {
        tt__H264Configuration& h = c.H264.emplace();
        h.GovLength = Int(Child(h264, kTt, "GovLength"));
        h.H264Profile =
            ReadEnum<tt__H264Profile>(Child(h264, kTt, "H264Profile"), kH264ProfileNames, &h.H264ProfileText);
    }
    // Multicast is a plain member, so it is read without a presence test and an absent element
    // cannot be told apart afterwards.
    c.Multicast = ReadMulticast(Child(node, kTt, "Multicast"));
    // Stays text, for example "PT60S", so the device gets its own spelling back.
    c.SessionTimeout = Narrow(Child(node, kTt, "SessionTimeout"));
    // Must list each element read above, including those of ReadConfigurationBase. A new field
    // needs its name added here too.
    KeepOtherElements(node,
                      {"Name", "UseCount", "Encoding", "Resolution", "Quality", "RateControl", "MPEG4",
                       "H264", "Multicast", "SessionTimeout"},
                      c.Any);
    // The token is the one attribute with a field of its own; it is left out here to avoid keeping
    // it twice.
    KeepOtherAttributes(node, {"token"}, c.AnyAttribute);
    return c;
}

// Bitrate and SampleRate are plain numbers in this type, so no optional parts are involved; the
// rules for kept elements are those of the video encoder.
tt__AudioEncoderConfiguration ReadAudioEncoder(pugi::xml_node node) {
    tt__AudioEncoderConfiguration c;
    ReadConfigurationBase(node, c);
    c.Encoding =
        ReadEnum<tt__AudioEncoding>(Child(node, kTt, "Encoding"), kAudioEncodingNames, &c.EncodingText);
    c.Bitrate = Int(Child(node, kTt, "Bitrate"));
    c.SampleRate = Int(Child(node, kTt, "SampleRate"));
    c.Multicast = ReadMulticast(Child(node, kTt, "Multicast"));
    c.SessionTimeout = Narrow(Child(node, kTt, "SessionTimeout"));
    KeepOtherElements(
        node, {"Name", "UseCount", "Encoding", "Bitrate", "SampleRate", "Multicast", "SessionTimeout"},
        c.Any);
    KeepOtherAttributes(node, {"token"}, c.AnyAttribute);
    return c;
}

// Reads only the fields it has and keeps no other elements, so unlike an encoder configuration the
// result is not a full copy of what the device sent.
tt__VideoSourceConfiguration ReadVideoSource(pugi::xml_node node) {
    tt__VideoSourceConfiguration c;
    ReadConfigurationBase(node, c);
    c.SourceToken = NarrowAsSent(Child(node, kTt, "SourceToken"));
    pugi::xml_node bounds = Child(node, kTt, "Bounds");
    // In pugixml a missing node or attribute yields an empty string here, so a reply without
    // Bounds needs no test of its own.
    c.Bounds.x = ToInt(bounds.attribute("x").value());
    c.Bounds.y = ToInt(bounds.attribute("y").value());
    c.Bounds.width = ToInt(bounds.attribute("width").value());
    c.Bounds.height = ToInt(bounds.attribute("height").value());
    return c;
}

tt__AudioSourceConfiguration ReadAudioSource(pugi::xml_node node) {
    tt__AudioSourceConfiguration c;
    ReadConfigurationBase(node, c);
    c.SourceToken = NarrowAsSent(Child(node, kTt, "SourceToken"));
    return c;
}

// For configurations of which only token, name and use count matter; their other contents are
// dropped.
tt__NamedConfiguration ReadNamed(pugi::xml_node node) {
    tt__NamedConfiguration c;
    ReadConfigurationBase(node, c);
    return c;
}

tt__Profile ReadProfile(pugi::xml_node node) {
    tt__Profile p;
    p.token = AttributeText(node, "token");
    // Set only when the attribute exists, which keeps "not stated" apart from false.
    if (pugi::xml_attribute fixed = node.attribute("fixed")) p.fixed = Bool(fixed.value());
    p.Name = NarrowAsSent(Child(node, kTt, "Name"));
    // Each line ties an element name to its reader and to the optional member it fills. A profile
    // need not have any of these configurations.
    ReadOptional(node, "VideoSourceConfiguration", ReadVideoSource, p.VideoSourceConfiguration);
    ReadOptional(node, "AudioSourceConfiguration", ReadAudioSource, p.AudioSourceConfiguration);
    ReadOptional(node, "VideoEncoderConfiguration", ReadVideoEncoder, p.VideoEncoderConfiguration);
    ReadOptional(node, "AudioEncoderConfiguration", ReadAudioEncoder, p.AudioEncoderConfiguration);
    ReadOptional(node, "VideoAnalyticsConfiguration", ReadNamed, p.VideoAnalyticsConfiguration);
    ReadOptional(node, "PTZConfiguration", ReadPtzConfigurationElement, p.PTZConfiguration);
    ReadOptional(node, "MetadataConfiguration", ReadNamed, p.MetadataConfiguration);
    return p;
}

// Works on the common base, so JPEG, MPEG-4 and H.264 share it. A range the codec does not have,
// such as GovLengthRange for JPEG, is simply not found.
void ReadCodecOptions(pugi::xml_node node, tt__VideoCodecOptions& o) {
    for (pugi::xml_node r : Children(node, kTt, "ResolutionsAvailable")) {
        tt__VideoResolution& resolution = o.ResolutionsAvailable.emplace_back();
        resolution.Width = Int(Child(r, kTt, "Width"));
        resolution.Height = Int(Child(r, kTt, "Height"));
    }
    o.GovLengthRange = OptionalIntRange(node, kTt, "GovLengthRange");
    o.FrameRateRange = OptionalIntRange(node, kTt, "FrameRateRange");
    o.EncodingIntervalRange = OptionalIntRange(node, kTt, "EncodingIntervalRange");
}

// Configurations listed under the name Configurations.
template <typename Response, typename T>
bool ReadList(pugi::xml_node content, const char* responseName, T (*reader)(pugi::xml_node), Response& out) {
    // Only a wrong reply name is a failure. A reply with no Configurations is valid and leaves the
    // list empty.
    if (!Is(content, kTrt, responseName)) return false;
    for (pugi::xml_node node : Children(content, kTrt, "Configurations"))
        out.Configurations.push_back(reader(node));
    return true;
}

}  // namespace

bool ReadProfiles(pugi::xml_node content, _trt__GetProfilesResponse& out) {
    if (!Is(content, kTrt, "GetProfilesResponse")) return false;
    for (pugi::xml_node node : Children(content, kTrt, "Profiles")) {
        // Tested before adding, so the list never passes the limit: of 300 profiles the first 256
        // are read, and the result is still true.
        if (out.Profiles.size() >= kMaxProfiles) break;
        out.Profiles.push_back(ReadProfile(node));
    }
    return true;
}

bool ReadCreateProfile(pugi::xml_node content, _trt__CreateProfileResponse& out) {
    if (!Is(content, kTrt, "CreateProfileResponse")) return false;
    pugi::xml_node profile = Child(content, kTrt, "Profile");
    // A reply without a profile, or with one lacking a token, is refused, because later calls can
    // address the profile only by that token.
    if (!profile) return false;
    out.Profile = ReadProfile(profile);
    return !out.Profile.token.empty();
}

bool ReadStreamUri(pugi::xml_node content, _trt__GetStreamUriResponse& out) {
    if (!Is(content, kTrt, "GetStreamUriResponse")) return false;
    pugi::xml_node uri = Child(content, kTrt, "MediaUri");
    if (!uri) return false;
    out.MediaUri.Uri = Narrow(Child(uri, kTt, "Uri"));
    out.MediaUri.InvalidAfterConnect = Bool(Child(uri, kTt, "InvalidAfterConnect"));
    out.MediaUri.InvalidAfterReboot = Bool(Child(uri, kTt, "InvalidAfterReboot"));
    out.MediaUri.Timeout = Narrow(Child(uri, kTt, "Timeout"));
    // The address is the point of the reply, so an empty one counts as failure; the flags and
    // timeout are not checked.
    return !out.MediaUri.Uri.empty();
}

bool ReadVideoSourceConfigurations(pugi::xml_node content, _trt__GetVideoSourceConfigurationsResponse& out) {
    return ReadList(content, "GetVideoSourceConfigurationsResponse", ReadVideoSource, out);
}

bool ReadAudioSourceConfigurations(pugi::xml_node content, _trt__GetAudioSourceConfigurationsResponse& out) {
    return ReadList(content, "GetAudioSourceConfigurationsResponse", ReadAudioSource, out);
}

bool ReadVideoEncoderConfigurations(pugi::xml_node content,
                                    _trt__GetVideoEncoderConfigurationsResponse& out) {
    return ReadList(content, "GetVideoEncoderConfigurationsResponse", ReadVideoEncoder, out);
}

bool ReadAudioEncoderConfigurations(pugi::xml_node content,
                                    _trt__GetAudioEncoderConfigurationsResponse& out) {
    return ReadList(content, "GetAudioEncoderConfigurationsResponse", ReadAudioEncoder, out);
}

// Expects a single Configuration element and fails without it, where the list readers accept none.
// The token inside is not checked.
bool ReadVideoEncoderConfiguration(pugi::xml_node content, _trt__GetVideoEncoderConfigurationResponse& out) {
    if (!Is(content, kTrt, "GetVideoEncoderConfigurationResponse")) return false;
    pugi::xml_node node = Child(content, kTrt, "Configuration");
    if (!node) return false;
    out.Configuration = ReadVideoEncoder(node);
    return true;
}

bool ReadAudioEncoderConfiguration(pugi::xml_node content, _trt__GetAudioEncoderConfigurationResponse& out) {
    if (!Is(content, kTrt, "GetAudioEncoderConfigurationResponse")) return false;
    pugi::xml_node node = Child(content, kTrt, "Configuration");
    if (!node) return false;
    out.Configuration = ReadAudioEncoder(node);
    return true;
}

bool ReadVideoEncoderOptions(pugi::xml_node content, _trt__GetVideoEncoderConfigurationOptionsResponse& out) {
    if (!Is(content, kTrt, "GetVideoEncoderConfigurationOptionsResponse")) return false;
    pugi::xml_node node = Child(content, kTrt, "Options");
    if (!node) return false;
    tt__VideoEncoderConfigurationOptions& o = out.Options;
    o.QualityRange = OptionalIntRange(node, kTt, "QualityRange");
    // emplace returns the new options object, which binds to the base reference ReadCodecOptions
    // takes. A codec the device does not offer stays unset.
    if (pugi::xml_node jpeg = Child(node, kTt, "JPEG")) ReadCodecOptions(jpeg, o.JPEG.emplace());
    if (pugi::xml_node mpeg4 = Child(node, kTt, "MPEG4")) {
        ReadCodecOptions(mpeg4, o.MPEG4.emplace());
        // Read outside ReadCodecOptions because the list's type differs by codec and is not in the
        // base. It has to follow emplace, which creates the object.
        o.MPEG4->Mpeg4ProfilesSupported =
            ReadEnumList<tt__Mpeg4Profile>(mpeg4, kTt, "Mpeg4ProfilesSupported", kMpeg4ProfileNames);
    }
    if (pugi::xml_node h264 = Child(node, kTt, "H264")) {
        ReadCodecOptions(h264, o.H264.emplace());
        o.H264->H264ProfilesSupported =
            ReadEnumList<tt__H264Profile>(h264, kTt, "H264ProfilesSupported", kH264ProfileNames);
    }
    return true;
}

bool ReadAudioEncoderOptions(pugi::xml_node content, _trt__GetAudioEncoderConfigurationOptionsResponse& out) {
    if (!Is(content, kTrt, "GetAudioEncoderConfigurationOptionsResponse")) return false;
    pugi::xml_node node = Child(content, kTrt, "Options");
    if (!node) return false;
    // Two levels share the name Options: the outer one, in kTrt, wraps the reply, and each inner
    // one, in kTt, describes one encoding. Three inner elements give three entries, in the reply's
    // order.
    for (pugi::xml_node option : Children(node, kTt, "Options")) {
        tt__AudioEncoderConfigurationOption& o = out.Options.Options.emplace_back();
        // No text is kept here, unlike in ReadAudioEncoder, so an unknown encoding is seen only as
        // -1.
        o.Encoding = ReadEnum<tt__AudioEncoding>(Child(option, kTt, "Encoding"), kAudioEncodingNames);
        for (const char* name : {"BitrateList", "SampleRateList"}) {
            pugi::xml_node list = Child(option, kTt, name);
            if (!list) continue;
            // The first letter selects the target: 'B' for BitrateList, otherwise SampleRateList.
            // Another name in the loop would need a better test. A list element without Items
            // still creates an empty list, so it differs from an absent one.
            tt__IntList& items = (name[0] == 'B' ? o.BitrateList : o.SampleRateList).emplace();
            for (pugi::xml_node item : Children(list, kTt, "Items"))
                items.Items.push_back(Int(item));
        }
    }
    return true;
}

}  // namespace onvif
