/*
 * Shows and edits the recorder's automatic camera registration settings: a main switch, an account
 * and an optional location filter. LoadSetup reads the stored values into controls made by
 * OnInitDialog, and ApplyControls puts them back into the page's values. The two check boxes drive
 * EnableByEasyInstall and ShowLocation, which LoadSetup also calls so that the page matches what
 * it loaded. Labels are painted, not child controls, so paintEvent follows the field positions and
 * the locationFilter_ state that ShowLocation sets.
 */
#include "nvr/cameras/easy_install.h"

#include <QPainter>

#include "nvr/core/painting.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/pages/page_controls.h"
#include "nvr/pages/page_look.h"

namespace nvr {

namespace {

constexpr int kEasyInstallGroupString = 172;
const QColor kEasyInstallNoteColor{114, 185, 240};
// Where the account labels may start: the inner edge of the page's panel.
constexpr int kEasyInstallLabelsLeft = 30;

}  // namespace

CDlgEasyInstall::CDlgEasyInstall() : CSubSetup(PageTemplate(kTemplateId)) {
    SetWriteCode(kReadCode + kWriteCodeOffset);
    SetReplyCheck(1);
}

bool CDlgEasyInstall::OnInitDialog() {
    MakePageCheck(*this, kEnableId, QRect(70, 55, 300, 20), 380);
    MakePageEdit(*this, kUserId, QRect(170, 110, 150, 20), 31);
    MakePageEdit(*this, kPasswordId, QRect(170, 137, 150, 20), 31, kEditPassword);
    MakePageCheck(*this, kLocationEnableId, QRect(70, 170, 300, 20), 466);
    MakePageEdit(*this, kLocationId, QRect(200, 195, 150, 20), 40);
    Bind(kEnableId, ui::kClicked, [this] { EnableByEasyInstall(); });
    Bind(kLocationEnableId, ui::kClicked,
         [this] { ShowLocation(IsDlgButtonChecked(kLocationEnableId) != 0); });
    return false;
}

// The location field is not in this list: ShowLocation alone governs it, from the filter box.
void CDlgEasyInstall::EnableByEasyInstall() {
    EnableItems(*this, {kUserId, kPasswordId, kLocationEnableId}, IsDlgButtonChecked(kEnableId) != 0);
}

void CDlgEasyInstall::ShowLocation(bool on) {
    EnableDlgItem(kLocationId, on);
    GetDlgItem(kLocationId)->setVisible(on);
    // paintEvent draws the location label only while this is set, so the repaint must follow the
    // change.
    locationFilter_ = on ? 1 : 0;
    update();
}

int CDlgEasyInstall::LoadSetup() {
    if (!ReadSetup(kReadCode)) return 0;
    LoadCheck(*this, kEnableId, "enable");
    const bool enabled = IsDlgButtonChecked(kEnableId) != 0;
    // Reads the box, so it must come after LoadCheck has set it.
    EnableByEasyInstall();
    LoadText(*this, kUserId, "user");
    LoadText(*this, kPasswordId, "password");
    // A stored enable of 0 with location_enable 1 shows the filter unticked; ApplyControls relies
    // on this same rule.
    const bool filter = enabled && IsOnValue(GetValue(std::string("location_enable")));
    CheckDlgButton(kLocationEnableId, filter ? 1 : 0);
    ShowLocation(filter);
    // Filled even when hidden, because ApplyControls writes the field back either way and would
    // otherwise store a stale or empty text.
    LoadText(*this, kLocationId, "location");
    return 1;
}

int CDlgEasyInstall::ApplyControls() {
    // The filter box shows its value only while easy install is on; left as
    // shown, a filter greyed by a switched-off install keeps the recorder's value.
    const bool filter = IsDlgButtonChecked(kLocationEnableId) != 0;
    // Worked out before ApplyCheck stores the new switch, since the box was filled from the old
    // one. A loaded enable of 0 with location_enable 1 gives an unticked box, which compares as
    // unchanged and leaves the stored 1 alone.
    const bool filterAsLoaded = filter == (IsOnValue(GetValue(std::string("enable"))) &&
                                           IsOnValue(GetValue(std::string("location_enable"))));
    ApplyCheck(*this, kEnableId, "enable");
    ApplyText(*this, kUserId, "user");
    ApplyText(*this, kPasswordId, "password");
    if (!filterAsLoaded) SetValue(std::string("location_enable"), std::string(filter ? "1" : "0"));
    ApplyText(*this, kLocationId, "location");
    return 1;
}

void CDlgEasyInstall::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPageBackground(painter, rect());
    PaintPageGroup(painter, rect(), LangString(kEasyInstallGroupString), 20, 300);
    const std::wstring account = L"- " + LangString(173) + L" :";
    DrawTextRows(nullptr, 1, painter, &account, 1, 90, 300, 20, kLabelColor, Qt::AlignLeft);
    const std::wstring user = LangString(56);
    const std::wstring password = LangString(57);
    // Each label on the line of its field (rows are 20 high).
    const auto besideField = [this](int id, int fallback) {
        const QWidget* field = GetDlgItem(id);
        // Centres a 20-high label: a field at 110 that is 24 high gives 112.
        return field != nullptr ? field->y() + (field->height() - 20) / 2 : fallback;
    };
    // Right-aligned up to their fields, with the panel's width to their left: a long translation
    // grows leftwards instead of being drawn small.
    const auto labelRow = [&besideField](int id, int fallback, int right) {
        const int top = besideField(id, fallback);
        return Rect{kEasyInstallLabelsLeft, top, right, top + 20};
    };
    DrawLabel(user, painter, labelRow(kUserId, 120, 160), nullptr, Qt::AlignRight);
    DrawLabel(password, painter, labelRow(kPasswordId, 147, 160), nullptr, Qt::AlignRight);
    if (locationFilter_) {
        const std::wstring location = LangString(467);
        DrawLabel(location, painter, labelRow(kLocationId, 205, 170), nullptr, Qt::AlignRight);
    }
    const std::wstring note = LangString(41);
    DrawTextRows(&SecondBoldFont(), 1, painter, &note, 1, 220, 600, 20, kEasyInstallNoteColor, Qt::AlignLeft);
    const std::wstring lines[] = {LangString(174), LangString(175)};
    DrawTextRows(nullptr, 1, painter, lines, 2, 240, 600, 20, kLabelColor, Qt::AlignLeft);
}

// Covers the five keys that LoadSetup fills and ApplyControls writes; the account pair and the
// filter pair each stay in one unit.
std::vector<UnitDecl> CDlgEasyInstall::Units() const {
    return {{"account", {"user", "password"}},
            {"location", {"location_enable", "location"}},
            EachKey({"enable"})};
}

}  // namespace nvr
