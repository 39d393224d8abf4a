#pragma once
// The exposure panel of the 20x camera module: exposure mode, slow auto
// exposure, shutter, exposure, AGC gain, bright, slow shutter, high
// sensitivity, day and night and WDR/BLC. It talks to no device: the 20x dome's
// preset page and the module's own exposure page show a reply's values in it
// under their keys and read them back into their queries. The mode decides
// which lists are usable and what day and night and WDR/BLC offer.

#include "platform/ui/dialog.h"

#include <QString>

#include <span>
#include <utility>

class QComboBox;

namespace setup {
class SetupReply;
}

namespace ostrel {

// The device keys of the panel's lists, as a host names them.
struct PresetAe20xKeys {
    const char* mode;
    const char* slowAe;
    const char* shutter;   // an entry's value
    const char* exposure;  // an entry's value
    const char* gain;
    const char* bright;
    const char* slowShutter;
    const char* highSensitivity;
    const char* dayNight;  // an entry's value
    const char* wdrBlc;    // an entry's value
};

class CSetupDomePresetAE20x : public ui::Dialog {
public:
    static constexpr int kTemplateId = 3023;
    static constexpr int kIdFrame = 2308;
    static constexpr int kIdCaption = 3538;
    static constexpr int kIdMode = 2170;
    static constexpr int kIdSlowAe = 2325;
    static constexpr int kIdShutter = 3547;
    static constexpr int kIdExposure = 3542;
    static constexpr int kIdGain = 2286;
    static constexpr int kIdBright = 2287;
    static constexpr int kIdSlowShutter = 2288;
    static constexpr int kIdHighSensitivity = 2060;
    static constexpr int kIdDayNight = 3549;
    static constexpr int kIdWdrBlc = 3544;
    // Modes, by position.
    static constexpr int kAuto = 0, kManual = 1, kManualExposure = 2, kManualShutter = 3, kManualBright = 4;

    explicit CSetupDomePresetAE20x(QWidget* parent = nullptr);

    // Disables the seven mode-bound lists and enables those of the selected
    // mode (none without a mode); rebuilds WDR/BLC and day and night for the
    // mode, keeping the selected value where the mode offers it and choosing
    // the first entry otherwise. Those two stay usable in every mode.
    void OnSelchangeMode();

    // Shows reply's values under keys: the mode and its rule, then every list.
    // A value no entry carries shows no selection and goes back as it came; an
    // absent key reads as 0.
    void ShowSettings(const setup::SetupReply& reply, const PresetAe20xKeys& keys);
    // What a list sends: its position, or the entry's value for shutter,
    // exposure, day and night and WDR/BLC; the device's value while the user
    // picked nothing it did not show.
    QString Value(int id) const;
    // "key=value&" for each (key, list), in that order.
    QString Query(std::span<const std::pair<const char*, int>> keyed) const;

protected:
    // Enter and Escape the lists leave are the page's: a panel never closes itself.
    void OnOK() override {}
    void OnCancel() override {}
    bool OnInitDialog() override;

private:
    QComboBox* List(int id) const;
};

}  // namespace ostrel
