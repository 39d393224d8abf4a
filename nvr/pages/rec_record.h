#pragma once
// Record page (template 1106): per channel the weekly recording plan (no
// recording, continuous, event), the pre-event and post-event times and the
// audio switch.

#include <string>

#include "nvr/pages/rec_schedule_page.h"

namespace nvr {

class CRecRecord : public CRecSchedulePage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1106;
    static constexpr int kReadCode = 1020200;
    static constexpr int kPreTimeId = 1096;
    static constexpr int kPostTimeId = 1097;
    static constexpr int kAudioId = 1094;
    static constexpr int kMaxChannels = 32;
    static constexpr int kMaxPreTime = 10;
    static constexpr int kMaxPostTime = 60;

    CRecRecord();

protected:
    void paintEvent(QPaintEvent* event) override;
    // The recorder's channel count, at most 32.
    int ChannelCount() const override;
    ScheduleLegend Legend() const override;
    void MakeExtraControls() override;
    void ReadChannel(int n, ChannelPlan& plan) const override;
    void WriteChannel(int n, const ChannelPlan& plan) override;
    void ShowExtras(const ChannelPlan& plan) override;
    bool StoreExtras(ChannelPlan& plan) override;

private:
    // What the time edits showed for the channel shown (cut to their two digits).
    std::string shownPreText_;
    std::string shownPostText_;
};

}  // namespace nvr
