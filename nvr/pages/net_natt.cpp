/*
 * Offers an automatic or a manual port behind one switch. A load sets the radio pair from the mode
 * and keeps that mode in loadedAuto_, which decides whether the automatic port and its label
 * appear; clicking the radio buttons does not change this. EnableByNatt works from the controls
 * alone and runs after a load and after each click. IsModified goes from switch to mode to port
 * and stops where the later values no longer matter.
 */
#include "nvr/pages/net_natt.h"

#include <QPainter>

#include "nvr/core/dialog_units.h"
#include "nvr/core/painting.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/pages/page_controls.h"
#include "nvr/pages/page_look.h"

namespace nvr {

namespace {

constexpr int kNattEnableString = 421;
constexpr int kNattAutoString = 422;
constexpr int kNattManualString = 423;
constexpr int kNattPortRangeString = 109;
constexpr int kNattPortLabelString = 143;
constexpr int kNattFirstPort = 1024;
constexpr int kNattLastPort = 65535;

}  // namespace

CNetNatt::CNetNatt() : CSubSetup(PageTemplate(kTemplateId)) {
    SetWriteCode(kReadCode + kWriteCodeOffset);
    SetReplyCheck(1);
}

bool CNetNatt::OnInitDialog() {
    MakePageCheck(*this, kEnableId, TemplateRect(34, 41, 203, 8), kNattEnableString);
    MakePageRadioPair(*this, kAutoId, TemplateRect(39, 58, 266, 8), kNattAutoString, kManualId,
                      TemplateRect(39, 85, 266, 8), kNattManualString);
    MakePageEdit(*this, kAutoPortId, TemplateRect(149, 69, 67, 13), 0,
                 kEditCentred | kEditNumber | kEditReadOnly);
    MakePageEdit(*this, kPortId, TemplateRect(149, 98, 67, 13), 5, kEditCentred | kEditNumber);
    // Disabled once and for all: EnableByNatt does not touch this edit.
    EnableDlgItem(kAutoPortId, false);
    // A start value inside 1024..65535, so the port check in ApplyControls would pass on it before
    // a load.
    SetDlgItemText(kPortId, QStringLiteral("10000"));
    // Agrees with loadedAuto_, which starts as 1, and with the manual port being disabled below.
    CheckDlgButton(kAutoId, 1);
    EnableDlgItem(kPortId, false);
    Bind(kEnableId, ui::kClicked, [this] { EnableByNatt(); });
    // Both radio buttons are bound, as a click on either can change whether the manual port is
    // open.
    Bind(kAutoId, ui::kClicked, [this] { EnableByNatt(); });
    Bind(kManualId, ui::kClicked, [this] { EnableByNatt(); });
    return false;
}

void CNetNatt::EnableByNatt() {
    const bool on = IsDlgButtonChecked(kEnableId) != 0;
    EnableItems(*this, {kAutoId, kManualId}, on);
    // The manual port needs both the switch and the manual mode. With the switch off, the mode
    // keeps its mark but the port is closed.
    EnableDlgItem(kPortId, on && IsDlgButtonChecked(kManualId) != 0);
}

int CNetNatt::LoadSetup() {
    if (!ReadSetup(kReadCode)) return 0;
    LoadCheck(*this, kEnableId, "natt_enable");
    // "1" automatic, "0" manual; any other mode checks neither and goes back as loaded.
    const std::string& mode = GetValue(std::string("natt_auto"));
    CheckDlgButton(kAutoId, mode == "1" ? 1 : 0);
    CheckDlgButton(kManualId, mode == "0" ? 1 : 0);
    EnableByNatt();
    // Not the same test as for the buttons: a mode of "2" checks neither, yet counts as not
    // manual, so the automatic port shows.
    loadedAuto_ = IntOfValue(mode);
    LoadText(*this, kAutoPortId, "natt_auto_port");
    LoadText(*this, kPortId, "natt_port");
    ShowDlgItem(kAutoPortId, loadedAuto_ != 0);
    // The label beside the automatic port is painted, not a control, so it needs a repaint to
    // follow loadedAuto_.
    update();
    return 1;
}

int CNetNatt::ApplyControls() {
    const long long port = GetDlgItemInt(kPortId);
    // Runs before anything is written, so a refused port leaves all values alone.
    if (!CheckShown("natt_port", GetCtrlTextA(*this, kPortId),
                    port >= kNattFirstPort && port <= kNattLastPort, kNattPortRangeString))
        return 0;
    ApplyCheck(*this, kEnableId, "natt_enable");
    // The automatic button alone carries the mode, manual being its opposite. With neither
    // checked, the value is left as it is.
    if (IsDlgButtonChecked(kAutoId) || IsDlgButtonChecked(kManualId)) ApplyCheck(*this, kAutoId, "natt_auto");
    ApplyText(*this, kPortId, "natt_port");
    return 1;
}

int CNetNatt::IsModified() {
    if (ValueChanged("natt_enable")) return 1;
    if (!IsOnValue(GetValue(std::string("natt_enable")))) return 0;
    if (ValueChanged("natt_auto")) return 1;
    // In automatic mode a port edited from 10000 to 20000 gives 0, and so does any mode other than
    // "0".
    if (GetValue(std::string("natt_auto")) != "0") return 0;
    return ValueChanged("natt_port") ? 1 : 0;
}

void CNetNatt::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPageBackground(painter, rect());
    PaintPageGroup(painter, rect(), LangString(235), 20, 200);
    const std::wstring portLabel = LangString(kNattPortLabelString);
    // The same condition as for showing the edit in LoadSetup; the two must stay alike, or a label
    // would stand without its edit.
    if (loadedAuto_ != 0)
        DrawTextRows(nullptr, 2, painter, &portLabel, 1, 113, 100, 27, kLabelColor, Qt::AlignRight);
    DrawTextRows(nullptr, 2, painter, &portLabel, 1, 160, 100, 27, kLabelColor, Qt::AlignRight);
    // Repeats kNattFirstPort and kNattLastPort as text, so a new range has to be entered here too.
    DrawLabel(L"( 1024 ~ 65535 )", painter, Rect{340, 160, 500, 180}, nullptr, Qt::AlignLeft);
}

std::vector<UnitDecl> CNetNatt::Units() const {
    return {{"natt_port", {"natt_auto", "natt_auto_port", "natt_port"}}, EachKey({"natt_enable"})};
}

}  // namespace nvr
