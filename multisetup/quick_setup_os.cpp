// The "Ostrel" family's page: one stream of channel 1.

#include "multisetup/quick_setup_pages.h"

#include "platform/ui/controls.h"

#include <QComboBox>

namespace multisetup {

namespace {

enum : int { kStream = 2006, kResolution, kProfile, kRateControl, kBitrate, kQuality, kFramerate };
constexpr int kMjpegStream = 2;

ui::DialogTemplate OstrelTemplate() {
    return PageTemplate(2002, QStringLiteral("Video Setup"), QStringLiteral(" Video "),
                        {{"Stream", kStream},
                         {"Resolution", kResolution},
                         {"Proflie", kProfile},
                         {"Bitrate control", kRateControl},
                         {"Bitrate", kBitrate},
                         {"Quality", kQuality},
                         {"Frame rate", kFramerate}});
}

}  // namespace

CMultiQuickSetupOS::CMultiQuickSetupOS(QWidget* parent) : QuickSetupPage(OstrelTemplate(), parent) {
    Bind(kStream, ui::kSelChange, [this] { UpdateEnabled(); });
    Bind(kRateControl, ui::kSelChange, [this] { UpdateEnabled(); });
}

bool CMultiQuickSetupOS::OnInitDialog() {
    FillChoices(kStream,
                {{"Stream 1 - H.264", "1"},
                 {"Stream 2 - MJPEG", "2"},
                 {"Stream 3 - H.264", "3"},
                 {"Stream 4 - H.264", "4"}},
                0);
    FillChoices(kResolution,
                {{"1600x1200", ""},
                 {"1280x1024", ""},
                 {"1152x865", ""},
                 {"1280x720", ""},
                 {"720x576", ""},
                 {"720x480", ""},
                 {"640x480", ""},
                 {"320x240", ""}},
                4);
    FillChoices(kProfile, {{"Baseline", "H264BP"}, {"Main", "H264MP"}, {"HIgh", "H264HP"}}, 0);
    FillChoices(kRateControl, {{"VBR", "vbr"}, {"CBR", "cbr"}}, 0);
    FillChoices(kBitrate, Numbers(6000, 100, 100), 0);
    FillChoices(kQuality,
                {{"Very High", "30"}, {"High", "32"}, {"Middle", "35"}, {"Low", "40"}, {"Very Low", "45"}},
                0);
    FillChoices(kFramerate,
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
    UpdateEnabled();
    return true;
}

// MJPEG has no profile, rate control or quality; variable bit rate has no
// quality, constant bit rate no bit rate.
void CMultiQuickSetupOS::UpdateEnabled() {
    const bool mjpeg = Sent(kStream).toInt() == kMjpegStream;
    const bool constant = ui::GetCurSel(Item<QComboBox>(kRateControl)) == 1;
    EnableDlgItem(kProfile, !mjpeg);
    EnableDlgItem(kRateControl, !mjpeg);
    EnableDlgItem(kQuality, !mjpeg && constant);
    EnableDlgItem(kBitrate, mjpeg || !constant);
}

void CMultiQuickSetupOS::OnOK() {
    const int stream = Sent(kStream).toInt();
    const QString prefix = QStringLiteral("ch%1_strm%2").arg(1).arg(stream);
    const QString rateControl =
        ui::GetCurSel(Item<QComboBox>(kRateControl)) == 1 ? QStringLiteral("cbr") : QStringLiteral("vbr");
    query_ = QStringLiteral("app=set&ch=%1&strm=%2").arg(1).arg(stream);
    if (stream == kMjpegStream) {
        AddKey(prefix, "_res", Sent(kResolution));
        AddKey(prefix, "_bitrate", Sent(kBitrate));
        AddKey(prefix, "_fps", Sent(kFramerate));
    } else {
        AddKey(prefix, "_pf", Sent(kProfile));
        AddKey(prefix, "_res", Sent(kResolution));
        AddKey(prefix, "_bitrate", Sent(kBitrate));
        AddKey(prefix, "_ratecontrol", rateControl);
        AddKey(prefix, "_fps", Sent(kFramerate));
        AddKey(prefix, "_quality", Sent(kQuality));
    }
    EndDialog(ui::kIdOk);
}

}  // namespace multisetup
