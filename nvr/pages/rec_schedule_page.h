#pragma once
// What the record and archive pages share: per camera channel a weekly plan
// of 7 days x 24 hours, one channel shown at a time in a CSchedule chosen by
// the channel list, every channel kept in memory and written at once on
// apply, and the copy of the shown channel to all channels.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "nvr/controls/schedule.h"
#include "nvr/core/sub_setup.h"

class QPainter;

namespace nvr {

inline constexpr int kScheduleCells = kScheduleDays * kScheduleHours;

// One channel's values; the archive page uses only the cells.
struct ChannelPlan {
    std::array<std::uint8_t, kScheduleCells> cells{};  // day-major: day * 24 + hour
    int preTime = 0;
    int postTime = 0;
    int audio = 0;

    bool operator==(const ChannelPlan&) const = default;
};

// "ch<n>_<suffix>", the keys of channel n (from 1).
std::string ChannelKey(int n, const char* suffix);
// "ch<n>_schedule" into cells: character - '0' per cell; a value shorter than
// 168 characters keeps the cells (false).
bool ReadScheduleValue(const std::string& value, std::array<std::uint8_t, kScheduleCells>& cells);
// The 168 digits '0' + cell.
std::string ScheduleValue(const std::array<std::uint8_t, kScheduleCells>& cells);

class CRecSchedulePage : public CSubSetup {
    Q_OBJECT
public:
    std::vector<UnitDecl> Units() const override;
    static constexpr int kChannelListId = 1095;
    static constexpr int kCopyId = 1;

    int LoadSetup() override;
    // Stores the shown channel (0 when that fails) and writes every channel's keys.
    int ApplyControls() override;
    // The base's save; once it gave 200 the current plans are the loaded ones.
    int SaveSetup() override;
    int IsModified() override;

protected:
    CRecSchedulePage(int templateId, int readCode, int maxChannels, int copyButtonY);

    bool OnInitDialog() override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;

    // The channels the page handles.
    virtual int ChannelCount() const = 0;
    virtual ScheduleLegend Legend() const = 0;
    // The record page's own controls, made after the schedule.
    virtual void MakeExtraControls() {}
    // Channel n's (from 1) keys into plan.
    virtual void ReadChannel(int n, ChannelPlan& plan) const;
    virtual void WriteChannel(int n, const ChannelPlan& plan);
    // The shown channel's controls other than the schedule.
    virtual void ShowExtras(const ChannelPlan&) {}
    // Checks them into plan: false (after a message) when a value is out of range.
    virtual bool StoreExtras(ChannelPlan&) { return true; }

    // Copies the controls into the shown channel: false, storing nothing, on a bad value.
    bool StoreShownChannel();
    void ShowChannel(int index);
    // The page background and the schedule's group.
    void PaintScheduleGroup(QPainter& painter);

    std::vector<ChannelPlan> current_;
    std::vector<ChannelPlan> loaded_;
    int shown_ = 0;

private:
    void OnChannelPicked();
    void CopyToAll();

    int readCode_;
    int copyButtonY_;
    CSchedule* schedule_ = nullptr;
};

}  // namespace nvr
