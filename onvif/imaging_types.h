/*
 * Plain data passed between the response readers, the callers and the code that writes settings
 * back. There are two families: the settings types hold current values, and the options types hold
 * the ranges and modes a device accepts. An unset optional means the element was absent, which
 * differs from a value of 0. Settings pair an enum with the device's own text and gather unknown
 * elements in Any, whereas options have neither.
 */
#pragma once
// Imaging service (_timg__) types; see onvif_types.h. The settings are written
// back as they were read, so they keep every member the device sent.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "onvif/schema_basics.h"

// Both ends default to 0, so a range is wrapped in optional wherever it may be missing.
struct tt__FloatRange {
    float Min = 0;
    float Max = 0;
};

struct tt__BacklightCompensation20 {
    // The default is just a starting value; unlike Level it cannot show that the device sent
    // nothing.
    tt__BacklightCompensationMode Mode = tt__BacklightCompensationMode__OFF;
    // The mode as the device wrote it, so that a value outside the enumeration is not lost.
    std::string ModeText;
    std::optional<float> Level;
    tt__AnyElements Any;
};

// Each edge is optional in the schema.
struct tt__Rectangle {
    std::optional<float> bottom;
    std::optional<float> top;
    std::optional<float> right;
    std::optional<float> left;
};

struct tt__Exposure20 {
    tt__ExposureMode Mode = tt__ExposureMode__AUTO;
    std::string ModeText;
    // Unset when the device sent no Priority; PriorityText is then empty too.
    std::optional<tt__ExposurePriority> Priority;
    std::string PriorityText;
    // Set whenever the element was present, even if its four edges are unset.
    std::optional<tt__Rectangle> Window;
    std::optional<float> MinExposureTime;
    std::optional<float> MaxExposureTime;
    std::optional<float> MinGain;
    std::optional<float> MaxGain;
    std::optional<float> MinIris;
    std::optional<float> MaxIris;
    // ExposureTime, Gain and Iris are the fixed values; the Min and Max members above are limits.
    // They are held side by side, whatever Mode is.
    std::optional<float> ExposureTime;
    std::optional<float> Gain;
    std::optional<float> Iris;
    tt__AnyElements Any;
};

struct tt__FocusConfiguration20 {
    tt__AutoFocusMode AutoFocusMode = tt__AutoFocusMode__AUTO;
    std::string AutoFocusModeText;
    std::optional<float> DefaultSpeed;
    std::optional<float> NearLimit;
    std::optional<float> FarLimit;
    tt__AnyElements Any;  // Extension among them
    // The one settings type here that also keeps unknown attributes.
    tt__AnyAttributes AnyAttribute;
};

struct tt__WideDynamicRange20 {
    tt__WideDynamicMode Mode = tt__WideDynamicMode__OFF;
    std::string ModeText;
    std::optional<float> Level;
    tt__AnyElements Any;
};

struct tt__WhiteBalance20 {
    tt__WhiteBalanceMode Mode = tt__WhiteBalanceMode__AUTO;
    std::string ModeText;
    // Named YrGain and YbGain in the matching options type.
    std::optional<float> CrGain;
    std::optional<float> CbGain;
    tt__AnyElements Any;  // Extension among them
};

// To change one setting, read this, alter that member and send the whole struct back; building a
// fresh one would lose Any and FloatTexts.
struct tt__ImagingSettings20 {
    std::optional<tt__BacklightCompensation20> BacklightCompensation;
    std::optional<float> Brightness;
    std::optional<float> ColorSaturation;
    std::optional<float> Contrast;
    std::optional<tt__Exposure20> Exposure;
    std::optional<tt__FocusConfiguration20> Focus;
    std::optional<tt__IrCutFilterMode> IrCutFilter;
    // Stands beside the enum instead of in a nested struct, because the filter is a single element
    // without members.
    std::string IrCutFilterText;
    std::optional<float> Sharpness;
    std::optional<tt__WideDynamicRange20> WideDynamicRange;
    std::optional<tt__WhiteBalance20> WhiteBalance;
    tt__AnyElements Any;  // Extension among them
    // The device's text of each number it sent, by path ("Exposure/Gain", "Exposure/Window@top"):
    // a value sent back unchanged goes in that text, not as the float read from it.
    std::map<std::string, std::string> FloatTexts;
};

struct _timg__GetImagingSettingsResponse {
    tt__ImagingSettings20 ImagingSettings;
};

// Option lists hold -1 for a value outside the enumeration.
struct tt__WhiteBalanceOptions20 {
    // One entry per mode the device listed; empty when it listed none.
    std::vector<tt__WhiteBalanceMode> Mode;
    std::optional<tt__FloatRange> YrGain;
    std::optional<tt__FloatRange> YbGain;
};

struct tt__FocusOptions20 {
    std::vector<tt__AutoFocusMode> AutoFocusModes;
    std::optional<tt__FloatRange> DefaultSpeed;
    std::optional<tt__FloatRange> NearLimit;
    std::optional<tt__FloatRange> FarLimit;
};

struct tt__WideDynamicRangeOptions20 {
    std::vector<tt__WideDynamicMode> Mode;
    std::optional<tt__FloatRange> Level;
};

struct tt__ExposureOptions20 {
    std::vector<tt__ExposureMode> Mode;
    std::vector<tt__ExposurePriority> Priority;
    // The range in which the lower limit itself may be set; MaxExposureTime is the same for the
    // upper limit.
    std::optional<tt__FloatRange> MinExposureTime;
    std::optional<tt__FloatRange> MaxExposureTime;
    std::optional<tt__FloatRange> MinGain;
    std::optional<tt__FloatRange> MaxGain;
    std::optional<tt__FloatRange> MinIris;
    std::optional<tt__FloatRange> MaxIris;
    std::optional<tt__FloatRange> ExposureTime;
    std::optional<tt__FloatRange> Gain;
    std::optional<tt__FloatRange> Iris;
};

// Has no BacklightCompensation member, though the settings do, so the limits for its Level cannot
// be looked up here.
struct tt__ImagingOptions20 {
    std::optional<tt__FloatRange> Brightness;
    std::optional<tt__FloatRange> ColorSaturation;
    std::optional<tt__FloatRange> Contrast;
    std::optional<tt__ExposureOptions20> Exposure;
    std::optional<tt__FocusOptions20> Focus;
    std::vector<tt__IrCutFilterMode> IrCutFilterModes;
    std::optional<tt__FloatRange> Sharpness;
    std::optional<tt__WideDynamicRangeOptions20> WideDynamicRange;
    std::optional<tt__WhiteBalanceOptions20> WhiteBalance;
};

struct _timg__GetOptionsResponse {
    tt__ImagingOptions20 ImagingOptions;
};
