#pragma once
// The "Basic" tab of "Image": the imaging settings of the video source behind
// one profile, in nine groups (brightness, colour saturation, contrast,
// sharpness, white balance, focus, IR cut filter, wide dynamic range,
// exposure). A group is shown only when both the settings and the options
// carry it, and only shown groups are written back.

#include "plugin/dravent/fresh_merge.h"
#include "plugin/dravent/profile_choice_page.h"

#include <array>
#include <optional>
#include <string>

namespace dravent {

class OnvifImageSetup : public CProfileChoicePage {
    Q_OBJECT
public:
    static constexpr int kPageId = 9;
    static constexpr int kTemplateId = 1009;

    // Number edits and their range labels.
    struct Field {
        int edit;
        int label;
    };
    static constexpr Field kBrightness = {1034, 1036};
    static constexpr Field kColorSaturation = {1038, 1039};
    static constexpr Field kContrast = {1041, 1042};
    static constexpr Field kSharpness = {1044, 1045};
    static constexpr int kIdWhiteBalanceMode = 1047;
    static constexpr Field kCbGain = {1049, 1050};
    static constexpr Field kCrGain = {1052, 1053};
    static constexpr int kIdFocusMode = 1055;
    static constexpr Field kFocusSpeed = {1057, 1058};
    static constexpr Field kNearLimit = {1060, 1061};
    static constexpr Field kFarLimit = {1063, 1064};
    static constexpr int kIdIrCutFilter = 1066;
    static constexpr int kIdWdrMode = 1068;
    static constexpr Field kWdrLevel = {1070, 1071};
    static constexpr int kIdExposureMode = 1073;
    static constexpr int kIdExposurePriority = 1075;
    // The exposure window: bottom, top, right, left.
    static constexpr std::array<int, 4> kIdWindow = {1077, 1078, 1080, 1081};
    // MinExposureTime, MaxExposureTime, MinGain, MaxGain, MinIris, MaxIris, ExposureTime, Gain, Iris.
    static constexpr std::array<Field, 9> kExposureValues = {
        Field{1082, 1083}, Field{1085, 1086}, Field{1088, 1089}, Field{1091, 1092}, Field{1100, 1101},
        Field{1103, 1104}, Field{1106, 1107}, Field{1109, 1110}, Field{1112, 1113}};

    enum Group {
        kGroupBrightness,
        kGroupColorSaturation,
        kGroupContrast,
        kGroupSharpness,
        kGroupWhiteBalance,
        kGroupFocus,
        kGroupIrCutFilter,
        kGroupWideDynamicRange,
        kGroupExposure,
        kGroupCount
    };

    OnvifImageSetup(int pageId, setup::CMainDialog* owner);

    int SaveSetup() override;
    // What the page writes, unit by unit: a mode with the values it governs is one.
    static const std::vector<UnitMember<tt__ImagingSettings20>>& Units();
    // Whether the group was filled at the last showing.
    bool GroupShown(Group group) const { return shown_[group]; }

protected:
    bool HasPart(const tt__Profile& profile) const override {
        return profile.VideoSourceConfiguration.has_value();
    }
    void Forget() override;
    bool ShowProfile(const tt__Profile& profile) override;

private:
    // Enables the group's controls and sets its flag, or disables and clears.
    void ShowGroup(Group group, bool shown);
    bool ShowWhiteBalance();
    bool ShowFocus();
    bool ShowIrCutFilter();
    bool ShowWideDynamicRange();
    bool ShowExposure();
    void TakeExposure(tt__Exposure20& exposure) const;
    // The range label, the range, and the value when there is one.
    void ShowFloat(Field field, const tt__FloatRange& range, const std::optional<float>& value);
    // The edit's value into member, where the settings have one.
    void TakeFloat(Field field, std::optional<float>& member) const;

    std::string source_;
    std::optional<tt__ImagingSettings20> settings_;
    std::optional<tt__ImagingOptions20> options_;
    std::array<bool, kGroupCount> shown_{};
};

}  // namespace dravent
