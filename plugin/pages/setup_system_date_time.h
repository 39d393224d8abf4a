#pragma once
// The "Date / Time" page under "System": the device's clock running beside
// the computer's, the time zone and daylight-saving rules, how the device
// sets its time (by hand, from this computer, by NTP) and how it shows dates
// and times.

#include "plugin/framework/device_clock.h"
#include "plugin/framework/setup_interface.h"

#include <QDateTime>

#include <array>
#include <optional>
#include <utility>

namespace setup {

// "%Y-%m-%d" style formats by the index of the date (0-2) or time (0-1) format list;
// "%p" gives AM and PM in English.
QString FormatDeviceDate(const QDateTime& time, int dateFormat);
QString FormatDeviceTime(const QDateTime& time, int timeFormat);

class CSetupSystemDateTime : public CSetupInterface {
public:
    static constexpr int kTemplateId = 2024;
    static constexpr int kIdTimeZone = 2048;
    static constexpr int kIdDstAuto = 2049;
    static constexpr int kIdNtpServer = 2029;
    static constexpr int kIdNtpInterval = 2096;
    static constexpr int kIdDeviceDate = 2046;
    static constexpr int kIdDeviceTime = 2047;
    static constexpr int kIdComputerDate = 2050;
    static constexpr int kIdComputerTime = 2051;
    static constexpr int kIdDatePicker = 2097;
    static constexpr int kIdTimePicker = 2098;
    static constexpr int kIdStartMonth = 2201;
    static constexpr int kIdStartWeek = 2202;
    static constexpr int kIdStartDay = 2234;
    static constexpr int kIdStartHour = 2235;
    static constexpr int kIdStartMinute = 2236;
    static constexpr int kIdEndMonth = 2203;
    static constexpr int kIdEndWeek = 2204;
    static constexpr int kIdEndDay = 2237;
    static constexpr int kIdEndHour = 2238;
    static constexpr int kIdEndMinute = 2239;
    static constexpr int kIdDifference = 2240;
    static constexpr int kIdDstUser = 2107;
    static constexpr int kIdManual = 2092;    // tsyncmode 0
    static constexpr int kIdComputer = 2093;  // 1
    static constexpr int kIdNtp = 2094;       // 2
    static constexpr int kIdDateFormat = 2293;
    static constexpr int kIdTimeFormat = 2294;
    static constexpr int kClockTimer = 100;
    // The controls of the user's daylight-saving rule.
    static constexpr std::array<int, 11> kRuleIds = {
        kIdStartMonth, kIdStartWeek,   kIdStartDay, kIdEndMonth,  kIdEndWeek,   kIdEndDay,
        kIdStartHour,  kIdStartMinute, kIdEndHour,  kIdEndMinute, kIdDifference};

    CSetupSystemDateTime(int pageId, CMainDialog* owner);

    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;

    QDateTime DeviceClock() const { return deviceClock_.Now(); }

protected:
    bool OnInitDialog() override;
    void OnTimer(int id) override;

private:
    void FillLists();
    void LoadRule(const SetupReply& reply);
    void LoadFormats(const SetupReply& reply);
    // 2107 follows 2049; the rule's controls follow both.
    void EnableRule();
    void ApplyDateFormat(int index);
    void ApplyTimeFormat(int index);
    QString RuleQuery() const;
    QString SyncQuery() const;
    // What the pickers follow: the device's clock when the last load read it,
    // else this computer's.
    QDateTime PickersClock() const;
    // "&dt=..&tm=.." of "set by hand".
    QString ManualClockQuery() const;

    AdvancingClock deviceClock_;
    ClockPickers* pickers_ = nullptr;
    bool clockReported_ = false;  // the last load's dt and tm read as a time
    // The last load's mode, dt and tm as the device sent them (nothing: no such key).
    int loadedMode_ = -1;
    std::optional<QString> loadedDate_, loadedTime_;
    // dst_stm and dst_etm as the device sent them, and the boxes' time they gave.
    std::array<std::pair<QString, QString>, 2> loadedRuleTimes_;
    int dateFormat_ = 0;
    int timeFormat_ = 0;
};

}  // namespace setup
