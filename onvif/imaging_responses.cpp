// The imaging service's responses.

#include "onvif/responses.h"
#include "onvif/soap.h"
#include "onvif/xml_fields.h"

namespace onvif {

namespace {

// The response element and its direct child are looked up in this namespace, the members inside
// them in kTt.
const char* const kTimg = ns::kImaging;

// An attribute that is absent gives nullopt, which keeps an edge the device did not send apart
// from an edge of 0.
std::optional<float> OptionalFloatAttribute(pugi::xml_node node, const char* name) {
    if (!node.attribute(name)) return std::nullopt;
    return ToFloat(node.attribute(name).value());
}

tt__BacklightCompensation20 ReadBacklight(pugi::xml_node node) {
    tt__BacklightCompensation20 b;
    // Mode is not optional in the struct, so it is read without a presence test; a missing element
    // arrives here as pugixml's empty node. The text goes to ModeText beside the enum value.
    b.Mode = ReadEnum<tt__BacklightCompensationMode>(Child(node, kTt, "Mode"), kOffOnNames, &b.ModeText);
    b.Level = OptionalFloat(node, kTt, "Level");
    // The names listed are the ones read into fields above. A field added to this reader needs its
    // name here as well, so that the element is not held both in its field and in Any.
    KeepOtherElements(node, {"Mode", "Level"}, b.Any);
    return b;
}

// Reads the exposure settings. Mode is required by the struct, while the other members stay unset
// when the device leaves them out, so a later write can tell "not sent" from a value.
tt__Exposure20 ReadExposure(pugi::xml_node node) {
    tt__Exposure20 e;
    e.Mode = ReadEnum<tt__ExposureMode>(Child(node, kTt, "Mode"), kAutoManualNames, &e.ModeText);
    // Priority is optional, so its presence is tested first; otherwise a missing element would
    // still put some enum value into the optional.
    if (pugi::xml_node priority = Child(node, kTt, "Priority"))
        e.Priority = ReadEnum<tt__ExposurePriority>(priority, kExposurePriorityNames, &e.PriorityText);
    // A Window element sets the optional even when it carries none of the four attributes; each
    // edge is then unset by itself.
    if (pugi::xml_node window = Child(node, kTt, "Window")) {
        e.Window =
            tt__Rectangle{OptionalFloatAttribute(window, "bottom"), OptionalFloatAttribute(window, "top"),
                          OptionalFloatAttribute(window, "right"), OptionalFloatAttribute(window, "left")};
    }
    // The limits and the fixed values are read alike whatever Mode says, so nothing is dropped
    // because the current mode does not use it.
    e.MinExposureTime = OptionalFloat(node, kTt, "MinExposureTime");
    e.MaxExposureTime = OptionalFloat(node, kTt, "MaxExposureTime");
    e.MinGain = OptionalFloat(node, kTt, "MinGain");
    e.MaxGain = OptionalFloat(node, kTt, "MaxGain");
    e.MinIris = OptionalFloat(node, kTt, "MinIris");
    e.MaxIris = OptionalFloat(node, kTt, "MaxIris");
    e.ExposureTime = OptionalFloat(node, kTt, "ExposureTime");
    e.Gain = OptionalFloat(node, kTt, "Gain");
    e.Iris = OptionalFloat(node, kTt, "Iris");
    // Twelve names for the twelve members read above; keep the two in step.
    KeepOtherElements(node,
                      {"Mode", "Priority", "Window", "MinExposureTime", "MaxExposureTime", "MinGain",
                       "MaxGain", "MinIris", "MaxIris", "ExposureTime", "Gain", "Iris"},
                      e.Any);
    return e;
}

tt__FocusConfiguration20 ReadFocus(pugi::xml_node node) {
    tt__FocusConfiguration20 f;
    // The element is called AutoFocusMode here but AutoFocusModes in the options, so the two
    // readers cannot share the name.
    f.AutoFocusMode = ReadEnum<tt__AutoFocusMode>(Child(node, kTt, "AutoFocusMode"), kAutoManualNames,
                                                  &f.AutoFocusModeText);
    f.DefaultSpeed = OptionalFloat(node, kTt, "DefaultSpeed");
    f.NearLimit = OptionalFloat(node, kTt, "NearLimit");
    f.FarLimit = OptionalFloat(node, kTt, "FarLimit");
    KeepOtherElements(node, {"AutoFocusMode", "DefaultSpeed", "NearLimit", "FarLimit"}, f.Any);
    // No attribute of this element has a field of its own, hence the empty list of names to leave
    // out.
    KeepOtherAttributes(node, {}, f.AnyAttribute);
    return f;
}

// Has the same shape as the backlight reader, with its own enum type over the shared off/on names.
tt__WideDynamicRange20 ReadWideDynamicRange(pugi::xml_node node) {
    tt__WideDynamicRange20 w;
    w.Mode = ReadEnum<tt__WideDynamicMode>(Child(node, kTt, "Mode"), kOffOnNames, &w.ModeText);
    w.Level = OptionalFloat(node, kTt, "Level");
    KeepOtherElements(node, {"Mode", "Level"}, w.Any);
    return w;
}

tt__WhiteBalance20 ReadWhiteBalance(pugi::xml_node node) {
    tt__WhiteBalance20 w;
    w.Mode = ReadEnum<tt__WhiteBalanceMode>(Child(node, kTt, "Mode"), kAutoManualNames, &w.ModeText);
    // The settings name these gains CrGain and CbGain, while the options below call the ranges
    // YrGain and YbGain. The names are matched as text, so they must not be made uniform.
    w.CrGain = OptionalFloat(node, kTt, "CrGain");
    w.CbGain = OptionalFloat(node, kTt, "CbGain");
    KeepOtherElements(node, {"Mode", "CrGain", "CbGain"}, w.Any);
    return w;
}

// The options describe what may be set and have no Any or text fields, so this reader and the ones
// after it keep neither unknown elements nor the original wording.
tt__ExposureOptions20 ReadExposureOptions(pugi::xml_node node) {
    tt__ExposureOptions20 e;
    // The node passed is the parent, since Mode can occur several times, once per supported mode.
    e.Mode = ReadEnumList<tt__ExposureMode>(node, kTt, "Mode", kAutoManualNames);
    e.Priority = ReadEnumList<tt__ExposurePriority>(node, kTt, "Priority", kExposurePriorityNames);
    // Each limit has a range of its own: MinExposureTime here is the span allowed for the lower
    // limit, not the lower end of a span.
    e.MinExposureTime = OptionalFloatRange(node, kTt, "MinExposureTime");
    e.MaxExposureTime = OptionalFloatRange(node, kTt, "MaxExposureTime");
    e.MinGain = OptionalFloatRange(node, kTt, "MinGain");
    e.MaxGain = OptionalFloatRange(node, kTt, "MaxGain");
    e.MinIris = OptionalFloatRange(node, kTt, "MinIris");
    e.MaxIris = OptionalFloatRange(node, kTt, "MaxIris");
    e.ExposureTime = OptionalFloatRange(node, kTt, "ExposureTime");
    e.Gain = OptionalFloatRange(node, kTt, "Gain");
    e.Iris = OptionalFloatRange(node, kTt, "Iris");
    return e;
}

tt__FocusOptions20 ReadFocusOptions(pugi::xml_node node) {
    tt__FocusOptions20 f;
    f.AutoFocusModes = ReadEnumList<tt__AutoFocusMode>(node, kTt, "AutoFocusModes", kAutoManualNames);
    f.DefaultSpeed = OptionalFloatRange(node, kTt, "DefaultSpeed");
    f.NearLimit = OptionalFloatRange(node, kTt, "NearLimit");
    f.FarLimit = OptionalFloatRange(node, kTt, "FarLimit");
    return f;
}

tt__WideDynamicRangeOptions20 ReadWideDynamicRangeOptions(pugi::xml_node node) {
    tt__WideDynamicRangeOptions20 w;
    // Uses the same name table as ReadWideDynamicRange, so a mode listed here compares directly
    // with the one in the settings.
    w.Mode = ReadEnumList<tt__WideDynamicMode>(node, kTt, "Mode", kOffOnNames);
    w.Level = OptionalFloatRange(node, kTt, "Level");
    return w;
}

tt__WhiteBalanceOptions20 ReadWhiteBalanceOptions(pugi::xml_node node) {
    tt__WhiteBalanceOptions20 w;
    w.Mode = ReadEnumList<tt__WhiteBalanceMode>(node, kTt, "Mode", kAutoManualNames);
    w.YrGain = OptionalFloatRange(node, kTt, "YrGain");
    w.YbGain = OptionalFloatRange(node, kTt, "YbGain");
    return w;
}

}  // namespace

// Fills out from the response element. Returns false, with out untouched, when content is another
// element or holds no ImagingSettings; missing members below that are not an error.
bool ReadImagingSettings(pugi::xml_node content, _timg__GetImagingSettingsResponse& out) {
    if (!Is(content, kTimg, "GetImagingSettingsResponse")) return false;
    pugi::xml_node node = Child(content, kTimg, "ImagingSettings");
    if (!node) return false;
    tt__ImagingSettings20& s = out.ImagingSettings;
    // Given the whole settings node, because the texts are keyed by path and cover numbers in
    // nested elements such as Exposure/Gain.
    KeepNumberTexts(node, s.FloatTexts);
    // The nested groups go through ReadOptional with their own reader, which sees the group's
    // element as its node.
    ReadOptional(node, "BacklightCompensation", ReadBacklight, s.BacklightCompensation);
    s.Brightness = OptionalFloat(node, kTt, "Brightness");
    s.ColorSaturation = OptionalFloat(node, kTt, "ColorSaturation");
    s.Contrast = OptionalFloat(node, kTt, "Contrast");
    ReadOptional(node, "Exposure", ReadExposure, s.Exposure);
    ReadOptional(node, "Focus", ReadFocus, s.Focus);
    // Tested for presence like Priority above, so a device without the filter leaves IrCutFilter
    // unset instead of reporting a mode.
    if (pugi::xml_node filter = Child(node, kTt, "IrCutFilter"))
        s.IrCutFilter = ReadEnum<tt__IrCutFilterMode>(filter, kIrCutFilterNames, &s.IrCutFilterText);
    s.Sharpness = OptionalFloat(node, kTt, "Sharpness");
    ReadOptional(node, "WideDynamicRange", ReadWideDynamicRange, s.WideDynamicRange);
    ReadOptional(node, "WhiteBalance", ReadWhiteBalance, s.WhiteBalance);
    // Covers just the direct children of ImagingSettings; the nested readers do the same for their
    // own level.
    KeepOtherElements(node,
                      {"BacklightCompensation", "Brightness", "ColorSaturation", "Contrast", "Exposure",
                       "Focus", "IrCutFilter", "Sharpness", "WideDynamicRange", "WhiteBalance"},
                      s.Any);
    return true;
}

// Works like ReadImagingSettings, with the same two reasons for returning false, but keeps no
// number texts because options are not written back.
bool ReadImagingOptions(pugi::xml_node content, _timg__GetOptionsResponse& out) {
    if (!Is(content, kTimg, "GetOptionsResponse")) return false;
    pugi::xml_node node = Child(content, kTimg, "ImagingOptions");
    if (!node) return false;
    tt__ImagingOptions20& o = out.ImagingOptions;
    o.Brightness = OptionalFloatRange(node, kTt, "Brightness");
    o.ColorSaturation = OptionalFloatRange(node, kTt, "ColorSaturation");
    o.Contrast = OptionalFloatRange(node, kTt, "Contrast");
    ReadOptional(node, "Exposure", ReadExposureOptions, o.Exposure);
    ReadOptional(node, "Focus", ReadFocusOptions, o.Focus);
    // A device that lists no modes yields an empty vector, so this needs no optional.
    o.IrCutFilterModes = ReadEnumList<tt__IrCutFilterMode>(node, kTt, "IrCutFilterModes", kIrCutFilterNames);
    o.Sharpness = OptionalFloatRange(node, kTt, "Sharpness");
    ReadOptional(node, "WideDynamicRange", ReadWideDynamicRangeOptions, o.WideDynamicRange);
    ReadOptional(node, "WhiteBalance", ReadWhiteBalanceOptions, o.WhiteBalance);
    return true;
}

}  // namespace onvif
