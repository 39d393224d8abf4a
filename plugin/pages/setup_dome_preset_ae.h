#pragma once
// The exposure panel of a dome preset (and of the VA models' auto-exposure
// page): mode, iris, gain, shutter, brightness, slow shutter, BLC, WDR, night
// shot and the night-shot period. The mode decides which lists hold real
// values; a host fills the panel from its reply's ae_ keys and reads it back
// into its query.

#include "platform/ui/dialog.h"

#include <QString>
#include <QStringList>

#include <array>

class QComboBox;

namespace setup {

class SetupReply;

// The thirteen exposure values as the device names them (ae_mode ... ae_wdr).
struct AeSettings {
    int mode = 0, iris = 0, gain = 0, shutter = 0, bright = 0, blc = 0, slowShutter = 0, nightShot = 0;
    int startHour = 0, startMin = 0, endHour = 0, endMin = 0, wdr = 0;
};
// The ae_ keys of reply; an absent key reads as 0.
AeSettings ReadAeSettings(const SetupReply& reply);
inline constexpr int kAeValues = 13;

class CSetupDomePresetAE : public ui::Dialog {
public:
    static constexpr int kTemplateId = 3503;
    static constexpr int kIdMode = 2170;
    static constexpr int kIdGain = 2532;
    static constexpr int kIdBright = 2535;
    static constexpr int kIdSlowShutter = 2536;
    static constexpr int kIdWdr = 2537;
    static constexpr int kIdIris = 2538;
    static constexpr int kIdShutter = 2539;
    static constexpr int kIdBlc = 2540;
    static constexpr int kIdNightShot = 2541;
    static constexpr int kIdStartHour = 2542;
    static constexpr int kIdStartMinute = 2543;
    static constexpr int kIdEndHour = 2237;
    static constexpr int kIdEndMinute = 2238;
    static constexpr int kIdStartHalf = 2546;  // "AM" or "PM" beside the start time
    static constexpr int kIdEndHalf = 2547;
    static constexpr int kIdPresetLabel = 2548;  // the preset page names its preset here
    static constexpr int kIdCaption = 2559;
    static constexpr int kIdFrame = 2630;
    static constexpr int kNightShotTime = 4;
    static constexpr int kShutterPrioStep = 6;  // "1/125"

    explicit CSetupDomePresetAE(QWidget* parent);

    // The positions the real-value fills select; only a host load sets them.
    int rememberedIris = 0;
    int rememberedGain = 0;
    int rememberedShutter = 0;
    int rememberedBright = 0;

    // The mode decides the fills and which lists are enabled.
    void OnSelchangeMode();
    // The four time boxes are enabled exactly while "Time" is chosen.
    void OnSelchangeNightShot();

    // The host procedure on reply's ae_ keys: remembers the positions, runs
    // the mode rule, selects every list (a position of 255 or more as position
    // 0; one the list lacks as none) and shows the times. Each value then goes
    // back in the device's own text while its control reads as the load left
    // it (a 255 or a "2.5" stays as it came).
    void ShowSettings(const SetupReply& reply, bool twelveHour);
    // 24-hour: the numbers, labels hidden. 12-hour: an hour of 13 or more as
    // hour - 12 beside "PM", a lower one as it is beside "AM".
    void ShowAeTimes(int startHour, int startMin, int endHour, int endMin, bool twelveHour);
    // Whether the times are shown in 12-hour form (as the last load decided).
    bool TwelveHour() const;
    // "ae_mode=..&ae_iris=..&...&ae_wdr=..": list positions (the gain's too) and
    // the boxes' numbers; an hour below 12 beside "PM" is read as hour + 12.
    AeSettings Read() const;
    QString Query() const;
    // The keys Query() sends, in its order.
    static QStringList Keys();

protected:
    // Enter and Escape the lists leave are the page's: a panel never closes itself.
    void OnOK() override {}
    void OnCancel() override {}
    bool OnInitDialog() override;

private:
    using AeTexts = std::array<QString, kAeValues>;
    void ShowValues(const AeSettings& settings, bool twelveHour);
    // Read() as the query's texts, in query order.
    AeTexts Texts() const;
    QComboBox* List(int id) const;
    void EnableTimes(bool enable);
    int ReadHour(int boxId, int halfId) const;

    AeTexts loaded_;  // the device's texts of the last load
    AeTexts shown_;   // Texts() right after it
};

}  // namespace setup
