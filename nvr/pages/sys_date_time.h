#pragma once
// Date / Time page (template 1040): the recorder's clock, time zone,
// daylight-saving rule, clock synchronisation (manual, this computer or NTP)
// and display formats. While shown, a one-second clock advances the
// recorder's time as last read and shows it beside this computer's; the
// manual picker follows the recorder's clock until the user sets another time.
// The mode, date and time are one unit; a clock the user did not set is not
// written, so the recorder's runs on as it is.
// A delivered write counts as saved, and the page loads again after it.

#include <QDateTime>

#include <cstdint>

#include "nvr/core/sub_setup.h"

namespace nvr {

class CSysDateTime : public CSubSetup {
    Q_OBJECT
public:
    std::vector<UnitDecl> Units() const override;
    static constexpr int kTemplateId = 1040;
    static constexpr int kReadCode = 1050300;
    static constexpr int kClockTimer = 100;
    static constexpr int kNtpServerId = 1012;
    static constexpr int kComputerTimeId = 1013;
    static constexpr int kRecorderTimeId = 1014;
    static constexpr int kDstOffsetId = 1015;
    static constexpr int kDstStartTimeId = 1016;
    static constexpr int kDstEndTimeId = 1017;
    static constexpr int kZoneId = 1043;
    static constexpr int kDstEnableId = 1044;
    static constexpr int kSyncComputerId = 1045;
    static constexpr int kSyncNtpId = 1046;
    static constexpr int kSyncManualId = 1047;
    static constexpr int kDstUserId = 1048;
    static constexpr int kPickerId = 1049;
    static constexpr int kIntervalId = 1050;
    static constexpr int kDateFormatId = 1051;
    static constexpr int kTimeFormatId = 1052;
    static constexpr int kZoneCount = 75;

    CSysDateTime();

    int LoadSetup() override;
    int SaveSetup() override;
    int ApplyControls() override;
    // Any value but "tm" changed; or, synchronised with this computer, the
    // recorder more than 10 seconds off this computer's time.
    int IsModified() override;

    // The period of the clock (tests slow it down and tick by hand).
    static void SetTickForTest(int milliseconds);

protected:
    std::wstring UnitText(const std::string& unit, const TokenTable& fresh) const override;
    // The clock the user set stays shown as set (marked) over a conflict.
    bool ShowsMergeByLoad() const override { return !clockMarked_; }
    // A clock the user did not set goes unsent; one set meets the recorder's mode as a unit.
    bool TakeFreshValues(const TokenTable& fresh) override;
    bool KeyEdited(size_t index) const override;
    bool OnInitDialog() override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void OnTimer(int id) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void MakeDaylightSavingRows();
    void MakeSyncControls();
    void MakeFormatLists();
    void ApplyDaylightSavingRule();
    void ShowSyncMode(int radioId);
    void LoadListRow(int id, const char* key, int row);
    void LoadDaylightSavingLists();
    void LoadClock();
    void LoadSyncMode();
    void OnFormatChanged();
    void ShowClocks();
    // Until the user edits it, the picker shows the recorder's clock as it advances (always: also
    // over an edit).
    void FollowRecorderClock(bool always = false);
    // The picker holds another time than the page last put there.
    bool PickerEdited() const;
    // dt and tm as loaded: the clock is not the user's to send (1).
    int KeepRecorderClock();
    std::wstring ClockText(int64_t wallSeconds) const;

    int64_t recorderClock_ = 0;
    int dateFormat_ = 0;
    int timeFormat_ = 0;
    QDateTime pickerShown_;
    // The save under way sends the clock the page holds (set by the user, or this computer's).
    bool clockSet_ = false;
    // The clock the user set met another client's at the last save: its caption is marked.
    bool clockMarked_ = false;
    // The last load gave a clock the calendar has (else "dt" / "tm" go back as loaded).
    bool clockLoaded_ = false;
};

}  // namespace nvr
