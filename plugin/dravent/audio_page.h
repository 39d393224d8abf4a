#pragma once
// The "Basic" tab of "Audio": codec, bit rate and sample rate of one
// profile's audio encoder, each chosen from what the device offers for the
// codec. A list that shows no row (a device value the options do not offer,
// or a group disabled) sends the value the device gave.

#include "plugin/dravent/fresh_merge.h"
#include "plugin/dravent/profile_choice_page.h"

#include <optional>

namespace dravent {

class OnvifAudioSetup : public CProfileChoicePage {
    Q_OBJECT
public:
    static constexpr int kPageId = 8;
    static constexpr int kTemplateId = 1008;
    static constexpr int kIdCodec = 1031;
    static constexpr int kIdCodecLabel = 1081;
    static constexpr int kIdBitrate = 1028;
    static constexpr int kIdBitrateLabel = 1082;
    static constexpr int kIdBitrateUnit = 1083;
    static constexpr int kIdSampleRate = 1029;
    static constexpr int kIdSampleRateLabel = 1084;
    static constexpr int kIdSampleRateUnit = 1085;

    OnvifAudioSetup(int pageId, setup::CMainDialog* owner);

    int SaveSetup() override;
    // What the page writes, unit by unit.
    static const std::vector<UnitMember<tt__AudioEncoderConfiguration>>& Units();
    void OnCodecChanged();

protected:
    bool HasPart(const tt__Profile& profile) const override {
        return profile.AudioEncoderConfiguration.has_value();
    }
    void Forget() override;
    bool ShowProfile(const tt__Profile& profile) override;
    void ShowNoProfile() override;

private:
    void EnableCodec(bool on);
    void EnableBitrate(bool on);
    void EnableSampleRate(bool on);
    // Rebuilds a rate list from items; selects the first row when the codec
    // changed, else the row of current (none when it is not offered).
    void FillRates(int id, const std::vector<int>& items, int current);
    // The selected codec's value, -1 without a selection.
    int Codec() const;

    std::optional<tt__AudioEncoderConfiguration> configuration_;
    std::optional<tt__AudioEncoderConfigurationOptions> options_;
};

}  // namespace dravent
