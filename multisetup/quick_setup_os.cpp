// The "Ostrel" family's page: one stream of channel 1.

#include "multisetup/quick_setup_pages.h"

#include "platform/ui/controls.h"

#include <QComboBox>

namespace multisetup {

namespace {

// Offers the settings of one stream and turns them into a query whose keys carry the channel and
// stream number. OnInitDialog fills the lists with a default in each, and UpdateEnabled then greys
// out those that do not apply to the chosen stream and rate control, again after each change of
// either. OnOK picks the set of keys by the stream alone. Greying out does not clear a selection,
// so Sent still returns a value for a disabled list.
enum : int {
    kOstrelStream = 2006,
    kOstrelResolution,
    kOstrelProfile,
    kOstrelRateControl,
    kOstrelBitrate,
    kOstrelQuality,
    kOstrelFramerate
};
// Compared with the sent value of the stream list, not with its index: "Stream 2 - MJPEG" is at
// index 1 and sends "2".
constexpr int kMjpegStream = 2;

ui::DialogTemplate OstrelTemplate() {
    return PageTemplate(2002, QStringLiteral("Video Setup"), QStringLiteral(" Video "),
                        {{"Stream", kOstrelStream},
                         {"Resolution", kOstrelResolution},
                         {"Proflie", kOstrelProfile},
                         {"Bitrate control", kOstrelRateControl},
                         {"Bitrate", kOstrelBitrate},
                         {"Quality", kOstrelQuality},
                         {"Frame rate", kOstrelFramerate}});
}

}  // namespace

CMultiQuickSetupOS::CMultiQuickSetupOS(QWidget* parent) : QuickSetupPage(OstrelTemplate(), parent) {
    // These two lists are the inputs of UpdateEnabled; the others change nothing on the page.
    Bind(kOstrelStream, ui::kSelChange, [this] { UpdateEnabled(); });
    Bind(kOstrelRateControl, ui::kSelChange, [this] { UpdateEnabled(); });
}

bool CMultiQuickSetupOS::OnInitDialog() {
    FillChoices(kOstrelStream,
                {{"Stream 1 - H.264", "1"},
                 {"Stream 2 - MJPEG", "2"},
                 {"Stream 3 - H.264", "3"},
                 {"Stream 4 - H.264", "4"}},
                0);
    // The last argument is an index: 4 selects "720x576", so adding a size above it would move the
    // default.
    FillChoices(kOstrelResolution,
                {{"1600x1200", ""},
                 {"1280x1024", ""},
                 {"1152x865", ""},
                 {"1280x720", ""},
                 {"720x576", ""},
                 {"720x480", ""},
                 {"640x480", ""},
                 {"320x240", ""}},
                4);
    FillChoices(kOstrelProfile, {{"Baseline", "H264BP"}, {"Main", "H264MP"}, {"HIgh", "H264HP"}}, 0);
    FillChoices(kOstrelRateControl, {{"VBR", "vbr"}, {"CBR", "cbr"}}, 0);
    // 6000 down to 100 in steps of 100, 60 entries, starting on 6000.
    FillChoices(kOstrelBitrate, Numbers(6000, 100, 100), 0);
    FillChoices(kOstrelQuality,
                {{"Very High", "30"}, {"High", "32"}, {"Middle", "35"}, {"Low", "40"}, {"Very Low", "45"}},
                0);
    FillChoices(kOstrelFramerate,
                {{"30", ""},
                 {"24", ""},
                 {"20", ""},
                 {"15", ""},
                 {"10", ""},
                 {"5", ""},
                 {"4", ""},
                 {"3", ""},
                 {"2", ""},
                 {"1", ""}},
                0);
    // Has to follow the filling, because it reads the selections of the stream and rate control
    // lists.
    UpdateEnabled();
    return true;
}

// MJPEG has no profile, rate control or quality; variable bit rate has no
// quality, constant bit rate no bit rate.
void CMultiQuickSetupOS::UpdateEnabled() {
    const bool mjpeg = Sent(kOstrelStream).toInt() == kMjpegStream;
    // Index 1 is "CBR" in the order OnInitDialog fills the list; OnOK relies on the same position.
    const bool constant = ui::GetCurSel(Item<QComboBox>(kOstrelRateControl)) == 1;
    EnableDlgItem(kOstrelProfile, !mjpeg);
    EnableDlgItem(kOstrelRateControl, !mjpeg);
    EnableDlgItem(kOstrelQuality, !mjpeg && constant);
    // An H.264 stream has the bit rate enabled with VBR and the quality with CBR, never both. For
    // MJPEG the bit rate is enabled whatever the greyed rate control list still shows.
    EnableDlgItem(kOstrelBitrate, mjpeg || !constant);
}

void CMultiQuickSetupOS::OnOK() {
    const int stream = Sent(kOstrelStream).toInt();
    // Channel 1 and stream 3 give the prefix "ch1_strm3", so the resolution key becomes
    // "ch1_strm3_res".
    const QString prefix = QStringLiteral("ch%1_strm%2").arg(1).arg(stream);
    const QString rateControl = ui::GetCurSel(Item<QComboBox>(kOstrelRateControl)) == 1
                                    ? QStringLiteral("cbr")
                                    : QStringLiteral("vbr");
    query_ = QStringLiteral("app=set&ch=%1&strm=%2").arg(1).arg(stream);
    // The MJPEG query leaves out profile, rate control and quality.
    if (stream == kMjpegStream) {
        AddKey(prefix, "_res", Sent(kOstrelResolution));
        AddKey(prefix, "_bitrate", Sent(kOstrelBitrate));
        AddKey(prefix, "_fps", Sent(kOstrelFramerate));
    } else {
        // Bit rate and quality both go out here, although one of the two lists is greyed out.
        AddKey(prefix, "_pf", Sent(kOstrelProfile));
        AddKey(prefix, "_res", Sent(kOstrelResolution));
        AddKey(prefix, "_bitrate", Sent(kOstrelBitrate));
        AddKey(prefix, "_ratecontrol", rateControl);
        AddKey(prefix, "_fps", Sent(kOstrelFramerate));
        AddKey(prefix, "_quality", Sent(kOstrelQuality));
    }
    EndDialog(ui::kIdOk);
}

}  // namespace multisetup
