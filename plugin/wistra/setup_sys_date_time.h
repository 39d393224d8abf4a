#pragma once
// "Date & Time" under "System" ("/admin/time.html"): the device's clock,
// ticking here once a second from the time the last load read, its time
// zone and daylight-saving switch ("Adjust" sends those two alone), and how
// it keeps its time: by hand, from this computer, from an NTP or an rdate
// server.

#include "plugin/framework/device_clock.h"
#include "plugin/framework/option_tables.h"
#include "plugin/wistra/wistra_page.h"

#include <ctime>
#include <optional>

namespace wistra {

class CSetupSysDateTime : public CWistraPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1013;
    static constexpr int kIdDate = 1076;
    static constexpr int kIdTime = 1077;
    static constexpr int kIdZone = 1078;
    static constexpr int kIdAdjust = 1079;
    static constexpr int kIdDaylight = 1080;
    static constexpr int kIdManual = 1081;
    static constexpr int kIdComputer = 1082;
    static constexpr int kIdNtp = 1083;
    static constexpr int kIdRdate = 1084;
    static constexpr int kIdServer = 1085;
    static constexpr int kIdDatePicker = 1086;
    static constexpr int kIdTimePicker = 1087;
    static constexpr int kClockTimer = 130;

    CSetupSysDateTime(int pageId, setup::CMainDialog* owner);
    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;

    // The page clock: seconds since the epoch, counted as local time.
    std::time_t Clock() const { return clock_.Now().toSecsSinceEpoch(); }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnTimer(int id) override;

private:
    // The server box is for the NTP and rdate modes only.
    void ApplyServerRule();
    // "&tsync=..": the checked mode's part of the query.
    QString ModeFragment() const;
    void Adjust();
    // "&dt=..&tm=.." of "Set manually".
    QString ManualClockQuery() const;

    setup::AdvancingClock clock_;
    setup::ClockPickers* pickers_ = nullptr;
    bool clockReported_ = false;  // the last load's dt and tm gave every field of the clock
    // The last load's mode, dt and tm as the device sent them (nothing: no such key).
    int loadedMode_ = -1;
    std::optional<QString> loadedDate_, loadedTime_;
};

// The 39 time zones, west to east: label shown, value the device reads and writes.
setup::OptionTable TimeZoneOptions();
// The device's dt ("%u-%u-%u") and tm ("%u:%u:%u") over start: each field read
// and within its range replaces its own; the rest keep start's. whole, when
// given, tells whether all six came from date and time.
std::time_t DeviceClock(const QString& date, const QString& time, std::time_t start, bool* whole = nullptr);

}  // namespace wistra
