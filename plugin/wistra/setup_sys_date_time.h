#pragma once
// "Date & Time" under "System" ("/admin/time.html"): the device's clock,
// ticking here once a second from the time the last load read, its time
// zone and daylight-saving switch ("Adjust" sends those two alone), and how
// it keeps its time: by hand, from this computer, from an NTP or an rdate
// server.

#include "plugin/framework/option_tables.h"
#include "plugin/wistra/wistra_page.h"

#include <ctime>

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
    std::time_t Clock() const { return clock_; }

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

    std::time_t clock_ = 0;
};

// The 39 time zones, west to east: label shown, value the device reads and writes.
setup::OptionTable TimeZoneOptions();
// The device's dt ("%u-%u-%u") and tm ("%u:%u:%u") over start: each field read
// and within its range replaces its own; the rest keep start's.
std::time_t DeviceClock(const QString& date, const QString& time, std::time_t start);

}  // namespace wistra
