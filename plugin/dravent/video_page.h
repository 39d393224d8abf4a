#pragma once
// The "Basic" tab of "Video": codec, resolution, quality, frame rate,
// encoding interval, encoder profile and GOV length of one profile's video
// encoder, within the ranges its options give; the bit rate is shown only.
// Picking another codec shows its first resolution and profile and each
// range's minimum; picking the device's codec again shows the device's values.

#include "plugin/dravent/fresh_merge.h"
#include "plugin/dravent/profile_choice_page.h"

#include <optional>

namespace dravent {

class OnvifVideoSetup : public CProfileChoicePage {
    Q_OBJECT
public:
    static constexpr int kPageId = 4;
    static constexpr int kTemplateId = 1007;
    static constexpr int kIdCodec = 1031;
    static constexpr int kIdResolution = 1011;
    static constexpr int kIdQuality = 1021;
    static constexpr int kIdQualityRange = 1023;
    static constexpr int kIdFrameRate = 1017;
    static constexpr int kIdFrameRateRange = 1027;
    static constexpr int kIdBitrate = 1028;
    static constexpr int kIdInterval = 1032;
    static constexpr int kIdIntervalRange = 1033;
    static constexpr int kIdEncoderProfile = 1018;
    static constexpr int kIdGov = 1020;
    static constexpr int kIdGovRange = 1022;

    OnvifVideoSetup(int pageId, setup::CMainDialog* owner);

    int SaveSetup() override;
    // What the page writes, unit by unit.
    static const std::vector<UnitMember<tt__VideoEncoderConfiguration>>& Units();
    void OnCodecChanged();

protected:
    bool HasPart(const tt__Profile& profile) const override {
        return profile.VideoEncoderConfiguration.has_value();
    }
    void Forget() override;
    bool ShowProfile(const tt__Profile& profile) override;

private:
    // The chosen codec's tt__VideoEncoding, -1 without one.
    int Codec() const;
    const tt__VideoCodecOptions* CodecOptions(int codec) const;
    void FillResolutions(const tt__VideoCodecOptions& options, bool changed);
    void FillEncoderProfiles(int codec, const tt__VideoCodecOptions& options, bool changed);
    // An edit with its range label showing value (none: the minimum), or
    // greyed without a range. clampShown: the range takes the shown value
    // into it at once, else on focus loss.
    void ShowRange(int edit, int label, const char* format, const std::optional<tt__IntRange>& range,
                   std::optional<int> value, bool clampShown);
    // The new codec's parts; false when the session could not give one.
    bool SwitchCodec(tt__VideoEncoderConfiguration& configuration, int codec);
    // What the filled controls hold.
    void TakeControls(tt__VideoEncoderConfiguration& configuration, int codec) const;

    std::optional<tt__VideoEncoderConfiguration> configuration_;
    std::optional<tt__VideoEncoderConfigurationOptions> options_;
    // The quality text shown for the device's own codec, or none after a codec switch.
    std::optional<QString> qualityShown_;
    // The frame rate as the edit showed it at load (brought into the range): while it stands, the device's
    // goes back.
    std::optional<QString> frameRateShown_;
};

}  // namespace dravent
