/*
 * Shows the recorder's stream totals and one row per channel, and keeps them current with a timer.
 * OnInitDialog creates the channel rows, and LoadSetup later fills as many as it finds, so the
 * rows have to exist before the first load. A good load starts the timer, and each tick it handles
 * calls Load again. refreshTimer_ holds the running timer's id, with 0 meaning stopped.
 */
#include "nvr/pages/cam_status.h"

#include <QPainter>

#include <array>
#include <cstdio>
#include <utility>
#include <vector>

#include "nvr/controls/text_list.h"
#include "nvr/core/base_main_dlg.h"
#include "nvr/core/dialog_units.h"
#include "nvr/core/text.h"
#include "nvr/pages/page_controls.h"
#include "nvr/pages/page_look.h"

namespace nvr {

namespace {

// Shared by all instances of the page and read when a timer starts, so a change does not affect a
// timer already running.
int statusRefreshMilliseconds = 1000;

struct StatusColumn {
    int caption;
    int width;
};
// Pairs of caption string and width. The order has to match the cells ShowTotals inserts.
constexpr StatusColumn kStatusTotalsColumns[] = {{167, 160}, {155, 160}, {157, 160}, {154, 160}};
// Columns 0 and 1 are the channel number and the connection mark; columns 2 to 7 follow the order
// of the details array in ShowChannel.
constexpr StatusColumn kStatusChannelColumns[] = {{60, 55},  {168, 65}, {151, 90}, {169, 70},
                                                  {155, 90}, {157, 90}, {152, 90}, {154, 90}};
constexpr int kStatusFirstDetailColumn = 2;
constexpr int kStatusLastDetailColumn = 7;
constexpr char kStatusNotAvailable[] = "N.A";

std::vector<std::pair<std::wstring, int>> StatusColumns(const CSubSetup& page, const StatusColumn* columns,
                                                        size_t count) {
    std::vector<std::pair<std::wstring, int>> captions;
    for (size_t i = 0; i < count; ++i)
        captions.emplace_back(page.LangString(columns[i].caption), columns[i].width);
    return captions;
}

// Channel 3 with "video_bps" gives "ch3_video_bps". Channels count from 1 here, list rows from 0.
std::string StatusChannelKey(int channel, const char* item) {
    char key[48];
    std::snprintf(key, sizeof key, "ch%d_%s", channel, item);
    return key;
}

}  // namespace

// For "250000" the rate is 2000000 bits, then 1953.125, then about 1.907 after two divisions,
// giving "1.9Mbps". The limit itself moves up a unit: "128" is 1024 bits and shows "1.0Kbps",
// while "127" shows "1016.0bps".
std::wstring FormatBitRate(const std::string& value) {
    static const wchar_t* const units[] = {L"bps", L"Kbps", L"Mbps", L"Gbps"};
    float rate = static_cast<float>(IntOfValue(value)) * 8.0f;
    size_t unit = 0;
    // The second condition stops at the last unit, so larger rates stay in Gbps and the index
    // stays inside the array.
    while (rate >= 1024.0f && unit + 1 < std::size(units)) {
        rate /= 1024.0f;
        ++unit;
    }
    wchar_t text[64];
    std::swprintf(text, std::size(text), L"%.1f%ls", static_cast<double>(rate), units[unit]);
    return text;
}

CCamStatus::CCamStatus() : CSubSetup(PageTemplate(kTemplateId)) {}

void CCamStatus::SetRefreshPeriodForTest(int milliseconds) {
    statusRefreshMilliseconds = milliseconds;
}

bool CCamStatus::OnInitDialog() {
    totals_ = new CTextLV(this);
    totals_->setGeometry(TemplateRect(20, 24, 441, 26));
    totals_->setSelectionMode(QAbstractItemView::SingleSelection);
    AttachControl(totals_, kTotalsListId);
    ListInsertColumns(totals_, StatusColumns(*this, kStatusTotalsColumns, std::size(kStatusTotalsColumns)));
    channels_ = new CTextLV(this);
    channels_->setGeometry(TemplateRect(20, 87, 441, 262));
    AttachControl(channels_, kChannelListId);
    ListInsertColumns(channels_,
                      StatusColumns(*this, kStatusChannelColumns, std::size(kStatusChannelColumns)));
    // Without a main dialog there are no channel rows, and LoadSetup then fills the totals alone.
    const int count = MainDialog() != nullptr ? MainDialog()->channelCount : 0;
    for (int channel = 1; channel <= count; ++channel) {
        wchar_t label[16];
        std::swprintf(label, std::size(label), L"%02d", channel);
        ListInsertRow(channels_, channel - 1, {label});
    }
    return false;
}

int CCamStatus::LoadSetup() {
    if (!ReadSetup(kReadCode)) return 0;
    ShowTotals();
    for (int channel = 1; channel <= channels_->GetItemCount(); ++channel)
        ShowChannel(channel);
    // Reloads from the timer come through here too; the test keeps them from setting the timer
    // again.
    if (refreshTimer_ == 0) {
        SetTimer(kRefreshTimer, statusRefreshMilliseconds);
        refreshTimer_ = kRefreshTimer;
    }
    return 1;
}

void CCamStatus::ShowTotals() {
    // The single row is rebuilt on every load, which keeps the totals list at one row.
    totals_->DeleteAllItems();
    ListInsertRow(totals_, 0,
                  {FormatBitRate(GetValue(std::string("total_bps"))),
                   FormatBitRate(GetValue(std::string("total_video_bps"))),
                   ToWide(GetValue(std::string("total_video_fps"))),
                   FormatBitRate(GetValue(std::string("total_audio_bps")))});
}

void CCamStatus::ShowChannel(int channel) {
    const int row = channel - 1;
    const bool connected = GetValue(StatusChannelKey(channel, "connection")) == "1";
    channels_->SetItemText(row, 1, connected ? "O" : "X");
    // Blanks the detail cells, since a camera that has gone would otherwise leave its last values
    // on show.
    if (!connected) {
        for (int column = kStatusFirstDetailColumn; column <= kStatusLastDetailColumn; ++column)
            channels_->SetItemText(row, column, QString());
        return;
    }
    const std::string& audioCodec = GetValue(StatusChannelKey(channel, "audio_codec"));
    // Entry 0 belongs to column 2, entry 5 to column 7. An empty audio codec stands for no audio,
    // so both the codec and its bit rate read "N.A" instead of a rate of zero.
    const std::wstring details[] = {
        ToWide(GetValue(StatusChannelKey(channel, "video_codec"))),
        ToWide(GetValue(StatusChannelKey(channel, "video_resolution"))),
        FormatBitRate(GetValue(StatusChannelKey(channel, "video_bps"))),
        ToWide(GetValue(StatusChannelKey(channel, "video_fps"))),
        audioCodec.empty() ? ToWide(kStatusNotAvailable) : ToWide(audioCodec),
        audioCodec.empty() ? ToWide(kStatusNotAvailable)
                           : FormatBitRate(GetValue(StatusChannelKey(channel, "audio_bps"))),
    };
    for (int column = kStatusFirstDetailColumn; column <= kStatusLastDetailColumn; ++column)
        channels_->SetItemText(row, column,
                               QString::fromStdWString(details[column - kStatusFirstDetailColumn]));
}

// Can be called repeatedly. Clearing refreshTimer_ lets a later successful load start the timer
// again.
void CCamStatus::StopRefresh() {
    if (refreshTimer_ != 0) KillTimer(refreshTimer_);
    refreshTimer_ = 0;
}

// A failed reload keeps what the lists show and says nothing.
void CCamStatus::OnTimer(int id) {
    // A tick that still arrives after StopRefresh finds refreshTimer_ at 0 and goes to the base
    // class instead of reloading.
    if (id == kRefreshTimer && refreshTimer_ != 0) {
        Load();
        return;
    }
    CSubSetup::OnTimer(id);
}

void CCamStatus::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPageBackground(painter, rect());
    PaintPageGroup(painter, rect(), LangString(170), 3, 90);
    PaintPageGroup(painter, rect(), LangString(171), 110, 580);
}

}  // namespace nvr
