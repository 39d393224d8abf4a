// The "Pardeen" families' page: the two streams of channel 1 and the PC's time.

#include "multisetup/quick_setup_pages.h"

#include "platform/ui/controls.h"

#include <QComboBox>

namespace multisetup {

namespace {

// Offers a video stream, a JPEG stream and the setting of the clock, each behind a check box, and
// sends keys for the ticked streams only. OnInitDialog fills the lists and ticks both streams,
// UpdateEnabled greys out the lists of an unticked stream, and OnOK builds the query from what is
// ticked. The time does not enter the query: its tick and zone are kept in members that the caller
// reads after OK.
enum : int {
    kChannel = 2013,
    kVideo = 2014,
    kCodec = 2015,
    kResolution = 2007,
    kRateControl = 2009,
    kBitrate = 2010,
    kFramerate = 2012,
    kJpeg = 2016,
    kJpegResolution = 2017,
    kJpegFramerate = 2018,
    kQuality = 2019,
    kSetTime = 2025,
    kTimeZone = 2026,
};
// An index into TimeZones(), used as the starting selection; it has to move if entries are added
// before it.
constexpr int kGreenwich = 26;

ui::DialogTemplate PardeenTemplate() {
    using ui::Ctl;
    std::vector<ui::ControlSpec> controls{{-1, Ctl::Group, QStringLiteral("Channel")}};
    AddListRow(controls, {"Channel", kChannel});
    controls.push_back({-1, Ctl::Group, QStringLiteral("Setup")});
    controls.push_back({kVideo, Ctl::Check, QStringLiteral("Video (H.264 or MPEG4)")});
    // The first row names ListRow so that the bare braces after it can take the same type.
    for (const ListRow& row : {ListRow{"Codec", kCodec},
                               {"Resolution", kResolution},
                               {"Bitrate control", kRateControl},
                               {"Bitrate", kBitrate},
                               {"Framerate", kFramerate}})
        AddListRow(controls, row);
    controls.push_back({kJpeg, Ctl::Check, QStringLiteral("JPEG")});
    for (const ListRow& row :
         {ListRow{"Resolution", kJpegResolution}, {"Framerate", kJpegFramerate}, {"Quality", kQuality}})
        AddListRow(controls, row);
    controls.push_back({kSetTime, Ctl::Check, QStringLiteral("Set to current time")});
    AddListRow(controls, {"Time Zone", kTimeZone});
    AddPageButtons(controls);
    return {2003, QStringLiteral("Setup"), 0, 0, controls};
}

// Shared by the video and the JPEG list. The names are sent exactly as shown, since the second
// value is empty.
std::vector<Choice> Resolutions() {
    std::vector<Choice> sizes;
    for (const char* size : {"1080P", "SXGA", "XGA+", "960P", "720P", "576P", "480P", "4CIF", "2CIF", "CIF",
                             "QCIF", "VGA", "QVGA", "QQVGA"})
        sizes.push_back({QString::fromLatin1(size), QString()});
    return sizes;
}

}  // namespace

CMultiQuickSetupPD::CMultiQuickSetupPD(QWidget* parent) : QuickSetupPage(PardeenTemplate(), parent) {
    // The time check box needs no handler: it enables or disables nothing.
    Bind(kVideo, ui::kClicked, [this] { UpdateEnabled(); });
    Bind(kJpeg, ui::kClicked, [this] { UpdateEnabled(); });
}

bool CMultiQuickSetupPD::OnInitDialog() {
    FillChoices(kChannel, {{"Channel 1", "1"}}, 0);
    FillChoices(kCodec,
                {{"H.264 Main Profile", "H264MP"},
                 {"H.264 Baseline Profile", "H264BP"},
                 {"MPEG4 Advanced Simple Profile", "MPEG4ASP"},
                 {"MPEG4 Simple Profile", "MPEG4SP"}},
                0);
    FillChoices(kResolution, Resolutions(), 0);
    FillChoices(kRateControl, {{"VBR", "vbr"}, {"CBR", "cbr"}}, 0);
    // Index 20 counts down from 8000 in steps of 100, so the list starts on 6000.
    FillChoices(kBitrate, Numbers(8000, 100, 100), 20);
    FillChoices(kFramerate, Numbers(30, 1), 0);
    FillChoices(kJpegResolution, Resolutions(), 0);
    FillChoices(kJpegFramerate, Numbers(30, 1), 0);
    // Index 49 in a list that begins at 1 selects 50.
    FillChoices(kQuality, Numbers(1, 99), 49);
    std::vector<Choice> zones;
    // The order of TimeZones() matters beyond the display: OnOK keeps the index of the chosen
    // zone, not its text, and that number goes to the device.
    for (const QString& zone : TimeZones())
        zones.push_back({zone, QString()});
    FillChoices(kTimeZone, zones, kGreenwich);
    CheckDlgButton(kVideo, 1);
    CheckDlgButton(kJpeg, 1);
    CheckDlgButton(kSetTime, 0);
    // Called after the check boxes are set, because it reads them.
    UpdateEnabled();
    return true;
}

// Each tick governs its own group of lists; the channel and time zone lists stay enabled
// throughout.
void CMultiQuickSetupPD::UpdateEnabled() {
    const bool video = IsDlgButtonChecked(kVideo);
    for (int id : {kCodec, kResolution, kRateControl, kBitrate, kFramerate})
        EnableDlgItem(id, video);
    const bool jpeg = IsDlgButtonChecked(kJpeg);
    for (int id : {kJpegResolution, kJpegFramerate, kQuality})
        EnableDlgItem(id, jpeg);
}

void CMultiQuickSetupPD::OnOK() {
    const bool video = IsDlgButtonChecked(kVideo);
    const bool jpeg = IsDlgButtonChecked(kJpeg);
    setTime_ = IsDlgButtonChecked(kSetTime);
    timeZone_ = ui::GetCurSel(Item<QComboBox>(kTimeZone));
    // Ends as a cancel, so the caller starts no job when there is nothing to set.
    if (!video && !jpeg && !setTime_) {
        EndDialog(ui::kIdCancel);
        return;
    }
    // With only the time ticked the query ends here, as "app=set&ch=1".
    query_ = QStringLiteral("app=set&ch=%1").arg(Sent(kChannel));
    if (video) {
        // Video is stream 1 and JPEG stream 2 of channel 1, the one channel the list offers.
        const QString prefix = QStringLiteral("ch1_strm1");
        AddKey(prefix, "_codec", Sent(kCodec));
        AddKey(prefix, "_res", Sent(kResolution));
        AddKey(prefix, "_bitrate", Sent(kBitrate));
        AddKey(prefix, "_ratecontrol", Sent(kRateControl));
        AddKey(prefix, "_fps", Sent(kFramerate));
    }
    if (jpeg) {
        // JPEG has neither codec, bit rate nor rate control, but a quality from 1 to 99.
        const QString prefix = QStringLiteral("ch1_strm2");
        AddKey(prefix, "_res", Sent(kJpegResolution));
        AddKey(prefix, "_fps", Sent(kJpegFramerate));
        AddKey(prefix, "_quality", Sent(kQuality));
    }
    EndDialog(ui::kIdOk);
}

}  // namespace multisetup
