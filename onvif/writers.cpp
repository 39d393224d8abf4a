/*
 * Turns the in-memory encoder and imaging settings back into XML under a parent node given by the
 * caller. Each public writer appends one element, fills it through the small helpers, and puts the
 * kept unmodelled elements after the modelled ones. Children are appended as they are written, so
 * the order of the calls is the order of the elements in the message. A value that cannot be
 * written is reported to the WriteCheck while writing goes on, so the finished tree is only
 * meaningful together with that check.
 */
#include "onvif/writers.h"

#include <string>

namespace onvif {

namespace {

// token attribute, Name and UseCount.
template <typename Configuration>
pugi::xml_node AddConfigurationBase(pugi::xml_node parent, const char* name, const Configuration& c) {
    // A pugi::xml_node is only a handle, so the copy returned at the end refers to the same
    // element and the caller goes on filling it.
    pugi::xml_node node = parent.append_child(name);
    // pugixml copies the string it is given, so the temporary made by ToUtf8 may die at the end of
    // the line.
    node.append_attribute("token") = ToUtf8(c.token.c_str()).c_str();
    // Appended without looking for duplicates, so AnyAttribute must not hold a token of its own.
    RestoreAttributes(node, c.AnyAttribute);
    AddText(node, "tt:Name", c.Name);
    AddInt(node, "tt:UseCount", c.UseCount);
    return node;
}

void AddMulticast(pugi::xml_node parent, const tt__MulticastConfiguration& m, WriteCheck& check) {
    pugi::xml_node node = parent.append_child("tt:Multicast");
    AddIPAddress(node, "tt:Address", m.Address, check);
    AddInt(node, "tt:Port", m.Port);
    AddInt(node, "tt:TTL", m.TTL);
    AddBool(node, "tt:AutoStart", m.AutoStart);
    RestoreElements(node, m.Any, check);
}

void AddRectangle(pugi::xml_node parent, const tt__Rectangle& r) {
    pugi::xml_node node = parent.append_child("tt:Window");
    // Pointers to the optionals let the loop tell an unset edge from one set to 0: the unset one
    // gets no attribute, where a 0 would turn a missing bound into a real coordinate.
    const std::pair<const char*, const std::optional<float>*> edges[] = {
        {"bottom", &r.bottom}, {"top", &r.top}, {"right", &r.right}, {"left", &r.left}};
    for (const auto& [name, value] : edges)
        if (value->has_value()) node.append_attribute(name) = FloatText(**value).c_str();
}

void AddExposure(pugi::xml_node parent, const tt__Exposure20& e, WriteCheck& check) {
    pugi::xml_node node = parent.append_child("tt:Exposure");
    // Mode is written in every case, the parts below only if they hold a value. ModeText serves a
    // mode that the names table lacks: with Mode at -1 the kept text is sent in its place.
    AddEnum(node, "tt:Mode", e.Mode, kAutoManualNames, e.ModeText, check);
    if (e.Priority) AddEnum(node, "tt:Priority", *e.Priority, kExposurePriorityNames, e.PriorityText, check);
    if (e.Window) AddRectangle(node, *e.Window);
    AddOptionalFloat(node, "tt:MinExposureTime", e.MinExposureTime);
    AddOptionalFloat(node, "tt:MaxExposureTime", e.MaxExposureTime);
    AddOptionalFloat(node, "tt:MinGain", e.MinGain);
    AddOptionalFloat(node, "tt:MaxGain", e.MaxGain);
    AddOptionalFloat(node, "tt:MinIris", e.MinIris);
    AddOptionalFloat(node, "tt:MaxIris", e.MaxIris);
    AddOptionalFloat(node, "tt:ExposureTime", e.ExposureTime);
    AddOptionalFloat(node, "tt:Gain", e.Gain);
    AddOptionalFloat(node, "tt:Iris", e.Iris);
    RestoreElements(node, e.Any, check);
}

void AddFocus(pugi::xml_node parent, const tt__FocusConfiguration20& f, WriteCheck& check) {
    pugi::xml_node node = parent.append_child("tt:Focus");
    RestoreAttributes(node, f.AnyAttribute);
    AddEnum(node, "tt:AutoFocusMode", f.AutoFocusMode, kAutoManualNames, f.AutoFocusModeText, check);
    AddOptionalFloat(node, "tt:DefaultSpeed", f.DefaultSpeed);
    AddOptionalFloat(node, "tt:NearLimit", f.NearLimit);
    AddOptionalFloat(node, "tt:FarLimit", f.FarLimit);
    RestoreElements(node, f.Any, check);
}

// Mode and an optional float, as backlight compensation and wide dynamic range have.
template <typename Part, size_t N>
void AddModeAndLevel(pugi::xml_node parent, const char* name, const Part& part, Names<N> modes,
                     WriteCheck& check) {
    // Fits any Part with Mode, ModeText, Level and Any. The names table comes from the caller,
    // since its order has to match the values of that part's Mode.
    pugi::xml_node node = parent.append_child(name);
    AddEnum(node, "tt:Mode", part.Mode, modes, part.ModeText, check);
    AddOptionalFloat(node, "tt:Level", part.Level);
    RestoreElements(node, part.Any, check);
}

void AddWhiteBalance(pugi::xml_node parent, const tt__WhiteBalance20& w, WriteCheck& check) {
    pugi::xml_node node = parent.append_child("tt:WhiteBalance");
    AddEnum(node, "tt:Mode", w.Mode, kAutoManualNames, w.ModeText, check);
    AddOptionalFloat(node, "tt:CrGain", w.CrGain);
    AddOptionalFloat(node, "tt:CbGain", w.CbGain);
    RestoreElements(node, w.Any, check);
}

}  // namespace

void AddVideoEncoderConfiguration(pugi::xml_node parent, const char* name,
                                  const tt__VideoEncoderConfiguration& c, WriteCheck& check) {
    pugi::xml_node node = AddConfigurationBase(parent, name, c);
    AddEnum(node, "tt:Encoding", c.Encoding, kVideoEncodingNames, c.EncodingText, check);
    // The failure is only recorded: the element is still written, as 0 by 0, and the two
    // conditions below keep an empty Resolution from being dereferenced.
    if (!c.Resolution) check.Fail("The configuration has no resolution");
    pugi::xml_node resolution = node.append_child("tt:Resolution");
    AddInt(resolution, "tt:Width", c.Resolution ? c.Resolution->Width : 0);
    AddInt(resolution, "tt:Height", c.Resolution ? c.Resolution->Height : 0);
    AddFloat(node, "tt:Quality", c.Quality);
    if (c.RateControl) {
        pugi::xml_node rate = node.append_child("tt:RateControl");
        AddInt(rate, "tt:FrameRateLimit", c.RateControl->FrameRateLimit);
        AddInt(rate, "tt:EncodingInterval", c.RateControl->EncodingInterval);
        AddInt(rate, "tt:BitrateLimit", c.RateControl->BitrateLimit);
        RestoreElements(rate, c.RateControl->Any, check);
    }
    // Both codec sections depend on their own presence and not on Encoding, so a configuration set
    // to one codec still carries the other's settings back if it holds them.
    if (c.MPEG4) {
        pugi::xml_node mpeg4 = node.append_child("tt:MPEG4");
        AddInt(mpeg4, "tt:GovLength", c.MPEG4->GovLength);
        AddEnum(mpeg4, "tt:Mpeg4Profile", c.MPEG4->Mpeg4Profile, kMpeg4ProfileNames,
                c.MPEG4->Mpeg4ProfileText, check);
    }
    if (c.H264) {
        pugi::xml_node h264 = node.append_child("tt:H264");
        AddInt(h264, "tt:GovLength", c.H264->GovLength);
        AddEnum(h264, "tt:H264Profile", c.H264->H264Profile, kH264ProfileNames, c.H264->H264ProfileText,
                check);
    }
    AddMulticast(node, c.Multicast, check);
    AddText(node, "tt:SessionTimeout", c.SessionTimeout);
    RestoreElements(node, c.Any, check);
}

void AddAudioEncoderConfiguration(pugi::xml_node parent, const char* name,
                                  const tt__AudioEncoderConfiguration& c, WriteCheck& check) {
    pugi::xml_node node = AddConfigurationBase(parent, name, c);
    // No member is optional here, so unlike the video writer this one has no missing part to
    // report; the check can fail through an enum, the multicast address type or a kept element.
    AddEnum(node, "tt:Encoding", c.Encoding, kAudioEncodingNames, c.EncodingText, check);
    AddInt(node, "tt:Bitrate", c.Bitrate);
    AddInt(node, "tt:SampleRate", c.SampleRate);
    AddMulticast(node, c.Multicast, check);
    AddText(node, "tt:SessionTimeout", c.SessionTimeout);
    RestoreElements(node, c.Any, check);
}

void AddImagingSettings(pugi::xml_node parent, const char* name, const tt__ImagingSettings20& s,
                        WriteCheck& check) {
    pugi::xml_node node = parent.append_child(name);
    if (s.BacklightCompensation)
        AddModeAndLevel(node, "tt:BacklightCompensation", *s.BacklightCompensation, kOffOnNames, check);
    AddOptionalFloat(node, "tt:Brightness", s.Brightness);
    AddOptionalFloat(node, "tt:ColorSaturation", s.ColorSaturation);
    AddOptionalFloat(node, "tt:Contrast", s.Contrast);
    if (s.Exposure) AddExposure(node, *s.Exposure, check);
    if (s.Focus) AddFocus(node, *s.Focus, check);
    if (s.IrCutFilter)
        AddEnum(node, "tt:IrCutFilter", *s.IrCutFilter, kIrCutFilterNames, s.IrCutFilterText, check);
    AddOptionalFloat(node, "tt:Sharpness", s.Sharpness);
    if (s.WideDynamicRange)
        AddModeAndLevel(node, "tt:WideDynamicRange", *s.WideDynamicRange, kOffOnNames, check);
    if (s.WhiteBalance) AddWhiteBalance(node, *s.WhiteBalance, check);
    // Has to come before the number texts are put back, as that step walks the children of the
    // element and reaches only what has been appended by then.
    RestoreElements(node, s.Any, check);
    // A number the user left goes back as the device wrote it ("50.123456", not the float read from it).
    RestoreNumberTexts(node, s.FloatTexts);
}

}  // namespace onvif
