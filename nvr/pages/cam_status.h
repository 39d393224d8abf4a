#pragma once
// Camera Status page (template 1108): the recorder's stream totals and, per
// channel, whether a camera is connected and what it streams. Read-only:
// nothing is written and the page never counts as modified. Once a load
// succeeded the page reloads itself every second until StopRefresh, which
// the main dialog calls when it leaves the page or closes.

#include <string>

#include "nvr/core/sub_setup.h"

namespace nvr {

class CTextLV;

// A recorder's byte rate as a bit rate: value x 8 (single precision) divided
// by 1024 while at least 1024, "%.1f" with "bps", "Kbps", "Mbps" or "Gbps".
std::wstring FormatBitRate(const std::string& value);

class CCamStatus : public CSubSetup {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1108;
    static constexpr int kReadCode = 1010300;
    static constexpr int kTotalsListId = 1099;
    static constexpr int kChannelListId = 1025;
    static constexpr int kRefreshTimer = 100;

    CCamStatus();

    // The totals row and every channel's row; 0 (lists unchanged) when the
    // read failed. A good load starts the refresh when it is not running.
    int LoadSetup() override;
    int ApplyControls() override { return 1; }
    int IsModified() override { return 0; }
    // Stops the refresh when it runs.
    virtual void StopRefresh();
    bool Refreshing() const { return refreshTimer_ != 0; }

    // The refresh period in milliseconds (1000); tests lengthen it and tick by hand.
    static void SetRefreshPeriodForTest(int milliseconds);

protected:
    bool OnInitDialog() override;
    void OnTimer(int id) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowTotals();
    void ShowChannel(int channel);

    CTextLV* totals_ = nullptr;
    CTextLV* channels_ = nullptr;
    int refreshTimer_ = 0;
};

}  // namespace nvr
