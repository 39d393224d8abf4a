/*
 * Shows and saves white balance and exposure settings, and sends a calibration command apart from
 * the normal save. One device key, ae_pr, is spread over two radio buttons and a source list:
 * ShowPriority splits its value among them and MakeSetupQuery joins them again. The source list's
 * row order, set in OnInitDialog, has to match kSourceValues, because both directions translate by
 * row number.
 */
#include "plugin/wistra/setup_video_ae_awb.h"

#include "platform/ui/controls.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/number_lists.h"
#include "plugin/framework/option_tables.h"

#include <QComboBox>

namespace wistra {

namespace {

using ui::Ctl;
// The two radio buttons need neighbouring ids, since ShowPriority passes them to CheckRadioButton
// as the first and last of a range. ui::kGroup marks the first of them as the start of the group.
ui::DialogTemplate AeAwbTemplate() {
    return ui::DialogTemplate{
        CSetupVideoEMIR2AEAWB::kTemplateId,
        QString(),
        0,
        0,
        {
            {-1, Ctl::Group, QStringLiteral("White Balance Control")},
            {-1, Ctl::Static, QStringLiteral("White balance mode")},
            {CSetupVideoEMIR2AEAWB::kIdWhiteBalance, Ctl::Combo},
            {-1, Ctl::Static, QStringLiteral("White balance range")},
            {CSetupVideoEMIR2AEAWB::kIdRange, Ctl::Combo},
            {-1, Ctl::Static, QStringLiteral("Calibration")},
            {CSetupVideoEMIR2AEAWB::kIdCalibration, Ctl::Button, QStringLiteral("Set user calibration")},
            {-1, Ctl::Group, QStringLiteral("Auto Exposure Control")},
            {CSetupVideoEMIR2AEAWB::kIdLowShutter, Ctl::Check, QStringLiteral("Enable low shutter")},
            {CSetupVideoEMIR2AEAWB::kIdSelectUsing,
             Ctl::Radio,
             QStringLiteral("Select using"),
             {},
             ui::kGroup},
            {CSetupVideoEMIR2AEAWB::kIdFlickerFree, Ctl::Radio, QStringLiteral("Flicker free")},
            {CSetupVideoEMIR2AEAWB::kIdSource, Ctl::Combo},
        },
    };
}

// The exposure source list's rows, by position.
constexpr const char* kSourceValues[] = {"ap", "sp"};

}  // namespace

CSetupVideoEMIR2AEAWB::CSetupVideoEMIR2AEAWB(int pageId, setup::CMainDialog* owner)
    : CWistraPage(pageId, AeAwbTemplate(), owner, "ae_awb") {
    // Calibration sends its own request on the click, so it has no key among the groups below and
    // no part in MakeSetupQuery.
    Bind(kIdCalibration, ui::kClicked, [this] { Calibrate(); });
    // The white balance mode goes with its range; the exposure settings apart.
    KeepGroups({
        {{QStringLiteral("wb"), QStringLiteral("wb_range")},
         QStringLiteral("White Balance Control"),
         {kIdWhiteBalance, kIdRange}},
        {{QStringLiteral("ae_ls")}, QStringLiteral("Enable low shutter"), {kIdLowShutter}},
        {{QStringLiteral("ae_pr")},
         QStringLiteral("Select using"),
         {kIdSelectUsing, kIdFlickerFree, kIdSource}},
    });
}

bool CSetupVideoEMIR2AEAWB::OnInitDialog() {
    CWistraPage::OnInitDialog();
    setup::FillOptionList(Item<QComboBox>(kIdWhiteBalance), setup::wistra::WhiteBalanceOptions());
    setup::FillOptionList(Item<QComboBox>(kIdRange), setup::wistra::WideModeOptions());
    // Row 0, "Electronic shutter", stands for "ap" and row 1, "DC-IRIS", for "sp", as in
    // kSourceValues. Reordering one without the other would save the wrong source.
    auto* source = Item<QComboBox>(kIdSource);
    ui::AddString(source, QStringLiteral("Electronic shutter"));
    ui::AddString(source, QStringLiteral("DC-IRIS"));
    // ShowPriority leaves the list's selection alone when the device reports "ff", so this first
    // choice is what the user finds on switching to "Select using".
    ui::SetCurSel(source, 0);
    return true;
}

bool CSetupVideoEMIR2AEAWB::OnCommand(int id, int code) {
    // The test looks at the radio button's state and not at the id clicked, so one line serves
    // both radio buttons. It stands before the base call, so the list is already updated when
    // bound handlers run.
    if (code == ui::kClicked) EnableDlgItem(kIdSource, IsDlgButtonChecked(kIdSelectUsing) == 1);
    return CWistraPage::OnCommand(id, code);
}

int CSetupVideoEMIR2AEAWB::LoadSetup() {
    setup::SetupReply reply;
    if (!LoadPage(reply)) return 0;
    setup::ShowDeviceOption(Item<QComboBox>(kIdWhiteBalance), NumberText(reply, "wb"));
    ShowTextOption(kIdRange, reply, "wb_range");
    ShowCheck(kIdLowShutter, reply.Text("ae_ls"));
    ShowPriority(reply);
    return 1;
}

// "ff" checks "Flicker free" and turns the list off; any other value checks "Select using". "sp",
// for example, gives row 1 and an enabled list. An unknown value keeps row at -1, leaves the
// list's enabled state as it was and is passed on to ShowTextChoice together with the reply.
void CSetupVideoEMIR2AEAWB::ShowPriority(const setup::SetupReply& reply) {
    const QString priority = reply.Text("ae_pr");
    if (priority == u"ff") {
        CheckRadioButton(kIdSelectUsing, kIdFlickerFree, kIdFlickerFree);
        EnableDlgItem(kIdSource, false);
        return;
    }
    CheckRadioButton(kIdSelectUsing, kIdFlickerFree, kIdSelectUsing);
    int row = -1;
    // The bound 2 is the length of kSourceValues and has to grow with it.
    for (int i = 0; i < 2; ++i)
        if (priority == QLatin1String(kSourceValues[i])) row = i;
    if (row >= 0) EnableDlgItem(kIdSource, true);
    ShowTextChoice(Item<QComboBox>(kIdSource), row, reply, "ae_pr");
}

bool CSetupVideoEMIR2AEAWB::MakeSetupQuery(QString& query) {
    // Both text choices are checked before query is written, so a false return leaves it
    // unchanged.
    const std::optional<QString> range = TextOptionValue(kIdRange, QStringLiteral("White balance range"));
    if (!range) return false;
    // "ff" holds unless "Select using" is checked; the source list is then consulted, and with
    // "DC-IRIS" picked ae_pr becomes "sp".
    QString priority = QStringLiteral("ff");
    if (IsDlgButtonChecked(kIdSelectUsing) == 1) {
        const std::optional<QString> source =
            TextChoiceValue(Item<QComboBox>(kIdSource), QStringLiteral("Select using"),
                            [](int row) { return QString::fromLatin1(kSourceValues[row == 0 ? 0 : 1]); });
        if (!source) return false;
        priority = *source;
    }
    query =
        AccountSetQuery({{QStringLiteral("wb"), setup::DeviceOptionValue(Item<QComboBox>(kIdWhiteBalance))},
                         {QStringLiteral("wb_range"), *range},
                         {QStringLiteral("ae_ls"), CheckText(kIdLowShutter)},
                         {QStringLiteral("ae_pr"), priority}});
    return true;
}

// Posts the single pair wb=9 and reads no control, so edits on the page are neither sent nor lost.
// The message comes up in either case, only its text differs.
void CSetupVideoEMIR2AEAWB::Calibrate() {
    // Only a request that reached the device and was taken counts.
    const bool done = PostToDevice(AccountSetQuery({{QStringLiteral("wb"), QStringLiteral("9")}}));
    Owner()->ShowPopupMessage(
        done ? QStringLiteral("Successful set user calibration") : QStringLiteral("Error calibration."), 1);
}

}  // namespace wistra
