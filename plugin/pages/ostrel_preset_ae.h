#pragma once
// The exposure panel of the camera-block modules: exposure mode, DSS limit,
// iris offset and peak, AGC gain, shutter, exposure, day and night, WDR/BLC
// and their levels. It talks to no device: a page embeds it (hiding its frame),
// shows a reply's values in it and reads them back into its query. The mode
// decides which lists are usable and what day and night and WDR/BLC offer.
// The Ostrel build's panel; it sits with the shared pages, whose preset page embeds it.

#include "platform/ui/dialog.h"

#include <QString>
#include <QStringList>

class QComboBox;

namespace setup {
class SetupReply;
}

namespace ostrel {

// The device keys of the panel's lists, as a host names them.
struct PresetAeKeys {
    const char* mode;
    const char* dssLimit;
    const char* irisOffset;
    const char* irisPeak;
    const char* gain;
    const char* shutter;
    const char* exposure;
    const char* dayNight;  // an entry's value
    const char* wdrBlc;    // an entry's value
    const char* wdrLevel;
    const char* blcLevel;
};

class CSetupDomePresetAE : public ui::Dialog {
public:
    static constexpr int kTemplateId = 3006;
    static constexpr int kIdFrame = 2308;
    static constexpr int kIdCaption = 3538;
    static constexpr int kIdMode = 2170;
    static constexpr int kIdDssLimit = 3545;
    static constexpr int kIdIrisOffset = 3540;
    static constexpr int kIdIrisPeak = 3546;
    static constexpr int kIdGain = 2286;
    static constexpr int kIdShutter = 3547;
    static constexpr int kIdExposure = 3542;
    static constexpr int kIdDayNight = 3549;
    static constexpr int kIdWdrBlc = 3544;
    static constexpr int kIdWdrLevel = 3548;
    static constexpr int kIdBlcLevel = 2270;
    // Values of the WDR/BLC entries.
    static constexpr int kWdrBlcOff = 0, kWdr = 1, kBlc = 2;

    explicit CSetupDomePresetAE(QWidget* parent = nullptr);

    // Disables the mode-bound lists, enables those of the selected mode and
    // rebuilds day and night (ending on its first entry) and WDR/BLC (keeping
    // WDR or BLC while the mode offers it). Leaves the levels alone.
    void OnSelchangeMode();
    // "Off": no level; "WDR": the WDR level; "BLC": the BLC level; none selected: no change.
    void OnSelchangeBlcMode();
    // An owner's own DSS limit entries, in place of the panel's.
    void SetDssLimits(const QStringList& entries);

    // Shows reply's values under keys: the mode and the rule, the positions,
    // day and night and WDR/BLC by value, the level rule, then the levels. A
    // value no entry carries shows none and goes back as it came.
    void ShowSettings(const setup::SetupReply& reply, const PresetAeKeys& keys);
    // The value each key sends: positions, and the entry values of day and night and WDR/BLC.
    QString Value(int id) const;

protected:
    // Enter and Escape the lists leave are the page's: a panel never closes itself.
    void OnOK() override {}
    void OnCancel() override {}
    bool OnInitDialog() override;

private:
    QComboBox* List(int id) const;
};

}  // namespace ostrel
