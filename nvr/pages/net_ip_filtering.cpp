/*
 * Edits a numbered list of addresses in a table, next to a policy list and a switch. Table row n
 * belongs to the key "ipfilter_ip" followed by n, while row 0 holds the titles, so loops over
 * addresses run from 1. OnInitDialog has to run before a load or an apply, because it creates the
 * table they use through table_. The policy row also decides the title over the addresses, which
 * is renewed on a load and on each new choice.
 */
#include "nvr/pages/net_ip_filtering.h"

#include <QPainter>

#include "nvr/controls/table.h"
#include "nvr/core/dialog_units.h"
#include "nvr/core/painting.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/core/text.h"
#include "nvr/pages/page_controls.h"
#include "nvr/pages/page_look.h"

namespace nvr {

namespace {

constexpr int kFilterEnableString = 413;
constexpr int kFilterBadAddressString = 108;
constexpr int kFilterNumberTitleString = 37;
constexpr int kFilterAddressTitleString = 161;
constexpr int kFilterAllowTitleString = 233;
constexpr int kFilterDenyTitleString = 234;
// Policy rows: allow "2", deny "1".
const std::vector<std::string> kFilterPolicyValues = {"2", "1"};

const QColor kFilterFrameColor{130, 130, 130};
const QColor kFilterHeaderColor{172, 172, 172};
const QColor kFilterCellColor{223, 223, 223};
const QColor kFilterCellTextColor{60, 60, 60};

// The number has no leading zero: row 1 gives "ipfilter_ip1", although the table shows it as "01".
std::string FilterKey(int row) {
    return "ipfilter_ip" + std::to_string(row);
}

// 1..3 decimal digits of at most 255, or -1.
int FilterField(const std::string& field) {
    // Three digits make at most 999, so the sum below cannot overflow. Leading zeros pass: "007"
    // is 7.
    if (field.empty() || field.size() > 3) return -1;
    int value = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return -1;
        // "192" grows as 1, 19, 192.
        value = value * 10 + (c - '0');
    }
    return value <= 255 ? value : -1;
}

}  // namespace

bool IsFilterAddress(const std::string& text) {
    int fields[4];
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        // The first three fields end at the next dot and the fourth takes all that is left. A
        // fifth field therefore fails as a non-digit: in "1.2.3.4.5" the last piece is "4.5".
        const size_t end = i < 3 ? text.find('.', start) : text.size();
        if (end == std::string::npos) return false;
        fields[i] = FilterField(text.substr(start, end - start));
        if (fields[i] < 0) return false;
        // After a closing dot, as in "1.2.3.", this equals the text's length; substr allows that
        // and gives an empty field, which is refused.
        start = end + 1;
    }
    return fields[0] != 0 && fields[3] != 0 && fields[3] != 255;
}

CNetIPFiltering::CNetIPFiltering() : CSubSetup(PageTemplate(kTemplateId)) {
    SetWriteCode(kReadCode + kWriteCodeOffset);
    SetReplyCheck(1);
}

bool CNetIPFiltering::OnInitDialog() {
    MakePageCheck(*this, kEnableId, TemplateRect(34, 41, 203, 8), kFilterEnableString);
    // The captions must stand in the order of kFilterPolicyValues, allow first, as both are used
    // by row.
    MakePageList(*this, kPolicyId, TemplateRect(149, 61, 131, 105), {LangString(229), LangString(230)});
    ShowListRow(*this, kPolicyId, 0);
    // Comes before the bindings, whose handlers use table_.
    MakeTable();
    Bind(kEnableId, ui::kClicked, [this] { EnableByFilter(); });
    Bind(kPolicyId, ui::kSelChange, [this] { TitleByPolicy(); });
    return false;
}

void CNetIPFiltering::MakeTable() {
    table_ = new CTable(this);
    const int width = TemplateX(kPageUnitsWide);
    // One row more than there are addresses, for the titles. The width leaves 80 pixels free on
    // either side, and the bottom edge is at 440.
    table_->Create(QRect(80, 142, width - 160, 440 - 142), this, kAddressRows + 1, 2, kGroupPanelColor,
                   kFilterFrameColor, kLabelColor, kTableId);
    table_->SetColumnWidth(0, 70);
    const auto cell = [this](int row, int column, const std::wstring& text, int flags,
                             const QColor& background) {
        table_->SetCell(row, column, text, SmallFont(), flags, background, kFilterFrameColor,
                        kFilterCellTextColor, kCellCentre);
    };
    cell(0, 0, LangString(kFilterNumberTitleString), 0, kFilterHeaderColor);
    cell(0, 1, LangString(kFilterAddressTitleString), 0, kFilterHeaderColor);
    for (int row = 1; row <= kAddressRows; ++row) {
        std::string number;
        FormatStringA(number, "%02d", row);
        cell(row, 0, ToWide(number), 0, kFilterCellColor);
        // Only the address cells get the edit flag; titles and numbers stay fixed.
        cell(row, 1, std::wstring(), kCellEdit, kFilterCellColor);
        table_->SetEditLimit(row, 1, 15);
    }
}

void CNetIPFiltering::TitleByPolicy() {
    const int row = SelectedRow(*this, kPolicyId);
    // With no row chosen, neither test holds and the neutral title is used.
    const int title = row == 0   ? kFilterAllowTitleString
                      : row == 1 ? kFilterDenyTitleString
                                 : kFilterAddressTitleString;
    table_->SetText(0, 1, LangString(title));
}

// Table and policy list follow the check box as it stands, applied or not.
void CNetIPFiltering::EnableByFilter() {
    const bool on = IsDlgButtonChecked(kEnableId) != 0;
    table_->setEnabled(on);
    EnableDlgItem(kPolicyId, on);
}

int CNetIPFiltering::LoadSetup() {
    if (!ReadSetup(kReadCode)) return 0;
    ShowListRow(*this, kPolicyId, RowOfValue(GetValue(std::string("ipfilter_policy")), kFilterPolicyValues));
    // Reads the selected row, so it must come after the policy is shown.
    TitleByPolicy();
    for (int row = 1; row <= kAddressRows; ++row)
        table_->SetText(row, 1, GetValue(FilterKey(row)).c_str());
    LoadCheck(*this, kEnableId, "ipfilter_enable");
    EnableByFilter();
    return 1;
}

int CNetIPFiltering::ApplyControls() {
    for (int row = 1; row <= kAddressRows; ++row) {
        // An empty cell is a free row and passes. Rows are not moved up, so a gap between two
        // addresses stays.
        const std::string text = table_->GetTextA(row, 1);
        if (!CheckShown(FilterKey(row), text, text.empty() || IsFilterAddress(text), kFilterBadAddressString))
            return 0;
        // Written row by row while checking: a bad address in row 4 leaves rows 1 to 3 written,
        // and the switch and the policy untouched.
        SetValue(FilterKey(row), text);
    }
    ApplyCheck(*this, kEnableId, "ipfilter_enable");
    ApplyListRow(*this, kPolicyId, "ipfilter_policy", [](int row) { return kFilterPolicyValues[row]; });
    return 1;
}

void CNetIPFiltering::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPageBackground(painter, rect());
    PaintPageGroup(painter, rect(), LangString(231), 20, 460);
    // The table shows its own titles, so the policy label is the only one drawn here.
    const std::wstring policyLabel = LangString(232);
    DrawTextRows(nullptr, 1, painter, &policyLabel, 1, 100, 130, 27, kLabelColor, Qt::AlignRight);
}

std::vector<UnitDecl> CNetIPFiltering::Units() const {
    return {EachKey({"ipfilter_enable", "ipfilter_policy", "ipfilter_ip#"})};
}

}  // namespace nvr
