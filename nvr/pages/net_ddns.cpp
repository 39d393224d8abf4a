/*
 * Moves a group of settings between the values CSubSetup holds by key and the controls of one
 * page. LoadSetup fills the controls from those values and then sets which of them are enabled;
 * ApplyControls takes the texts and rows back, once the two password edits agree. IsModified looks
 * only at the held values, so it tells nothing of an edit that ApplyControls has not yet taken
 * over. Each list has a constant table of values in row order, and the two must be changed
 * together.
 */
#include "nvr/pages/net_ddns.h"

#include <QPainter>

#include "nvr/core/dialog_units.h"
#include "nvr/core/painting.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/core/text.h"
#include "nvr/pages/page_controls.h"
#include "nvr/pages/page_look.h"

namespace nvr {

namespace {

constexpr int kDdnsEnableString = 419;
constexpr int kDdnsLocalString = 420;
constexpr int kDdnsMinutesString = 219;
constexpr int kDdnsHoursString = 220;
constexpr int kDdnsMismatchString = 104;
const QColor kDdnsNoteColor{114, 185, 240};

// Only the position travels ("ddns_server" 1 or 2); the names are for the user.
const std::vector<std::wstring> kDdnsServerNames = {L"DDNS service 1", L"DDNS service 2"};
// Indexed by list row, so row 0 stands for "1" and row 1 for "2". It needs one entry for each name
// above, or a chosen row would index past its end.
const std::vector<std::string> kDdnsServerValues = {"1", "2"};
// Seconds, in the order of the captions built in OnInitDialog: row 2 is shown as 1 hour and stands
// for "3600".
const std::vector<std::string> kDdnsIntervalValues = {"600", "1800", "3600", "21600", "86400"};

}  // namespace

CNetDdns::CNetDdns() : CSubSetup(PageTemplate(kTemplateId)) {
    // The write code is derived from the read code, so a page changes both by changing kReadCode.
    SetWriteCode(kReadCode + kWriteCodeOffset);
    SetReplyCheck(1);
}

bool CNetDdns::OnInitDialog() {
    MakePageCheck(*this, kEnableId, TemplateRect(34, 41, 203, 8), kDdnsEnableString);
    MakePageList(*this, kServerId, TemplateRect(149, 110, 223, 105), kDdnsServerNames);
    MakePageEdit(*this, kHostId, TemplateRect(149, 126, 223, 13), 127);
    MakePageEdit(*this, kUserId, TemplateRect(149, 143, 131, 13), 31);
    MakePageEdit(*this, kPasswordId, TemplateRect(149, 160, 131, 13), 31, kEditPassword);
    MakePageEdit(*this, kConfirmId, TemplateRect(149, 177, 131, 13), 31, kEditPassword);
    // The unit words come from the language strings, so the interval captions can be put together
    // only at run time.
    const std::wstring minutes = LangString(kDdnsMinutesString);
    const std::wstring hours = LangString(kDdnsHoursString);
    MakePageList(*this, kIntervalId, TemplateRect(149, 194, 131, 105),
                 {L"10 " + minutes, L"30 " + minutes, L"1 " + hours, L"6 " + hours, L"24 " + hours});
    MakePageCheck(*this, kLocalId, TemplateRect(46, 215, 392, 8), kDdnsLocalString);
    MakePageEdit(*this, kPublicIpId, TemplateRect(149, 230, 131, 13), 0, kEditReadOnly);
    // Gives both lists a row before the first load, which then replaces it.
    ShowListRow(*this, kServerId, 0);
    ShowListRow(*this, kIntervalId, 0);
    Bind(kEnableId, ui::kClicked, [this] { EnableByDdns(); });
    return false;
}

// Takes the state from the check box, not from "ddns_enable", so it works for a click that is not
// applied yet. The switch itself is not in the list: disabled with the rest, it could not be
// turned on again.
void CNetDdns::EnableByDdns() {
    EnableItems(*this,
                {kServerId, kHostId, kUserId, kPasswordId, kConfirmId, kIntervalId, kLocalId, kPublicIpId},
                IsDlgButtonChecked(kEnableId) != 0);
}

int CNetDdns::LoadSetup() {
    // A failed read leaves the controls as they were.
    if (!ReadSetup(kReadCode)) return 0;
    ShowListRow(*this, kServerId, RowOfValue(GetValue(std::string("ddns_server")), kDdnsServerValues));
    LoadText(*this, kHostId, "ddns_host");
    LoadText(*this, kUserId, "ddns_user");
    LoadText(*this, kPasswordId, "ddns_pwd");
    // The confirmation gets the loaded password too, so a user who touches neither edit passes the
    // comparison in ApplyControls.
    LoadText(*this, kConfirmId, "ddns_pwd");
    ShowListRow(*this, kIntervalId, RowOfValue(GetValue(std::string("ddns_interval")), kDdnsIntervalValues));
    LoadCheck(*this, kLocalId, "ddns_local");
    LoadText(*this, kPublicIpId, "ddns_publicip");
    LoadCheck(*this, kEnableId, "ddns_enable");
    // Must follow the load of the switch, since it reads the box that was just set.
    EnableByDdns();
    return 1;
}

int CNetDdns::ApplyControls() {
    // The passwords are compared before the first value is written, so a mismatch leaves every
    // value of the page as it was.
    const std::wstring password = GetCtrlTextW(*this, kPasswordId);
    const std::wstring confirm = GetCtrlTextW(*this, kConfirmId);
    // Both edits go into the text, parted by a newline, so a change in either one changes it: "ab"
    // and "ac" give "ab", newline, "ac".
    if (!CheckShown("ddns_pwd", ToNarrow(password + L"\n" + confirm), password == confirm,
                    kDdnsMismatchString))
        return 0;
    ApplyCheck(*this, kEnableId, "ddns_enable");
    ApplyListRow(*this, kServerId, "ddns_server", [](int row) { return kDdnsServerValues[row]; });
    ApplyText(*this, kHostId, "ddns_host");
    ApplyText(*this, kUserId, "ddns_user");
    // Only the first password edit is written; the confirmation has no key of its own. The public
    // address, a read-only edit, is not written either.
    ApplyText(*this, kPasswordId, "ddns_pwd");
    ApplyListRow(*this, kIntervalId, "ddns_interval", [](int row) { return kDdnsIntervalValues[row]; });
    ApplyCheck(*this, kLocalId, "ddns_local");
    return 1;
}

int CNetDdns::IsModified() {
    // Asked first, because switching DDNS off is itself a change, which the next test would hide.
    if (ValueChanged("ddns_enable")) return 1;
    // With the switch off before and after, an edited host name gives 0 here.
    if (!IsOnValue(GetValue(std::string("ddns_enable")))) return 0;
    return CSubSetup::IsModified();
}

void CNetDdns::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPageBackground(painter, rect());
    PaintPageGroup(painter, rect(), L"DDNS", 20, 420);
    const std::wstring note = LangString(221);
    DrawTextRows(&SecondBoldFont(), 1, painter, &note, 1, 100, 600, 20, kDdnsNoteColor, Qt::AlignLeft);
    const std::wstring lines[] = {LangString(222), LangString(223)};
    DrawTextRows(nullptr, 1, painter, lines, 2, 120, 600, 20, kLabelColor, Qt::AlignLeft);
    // The order is that of the controls from top to bottom: server, host, user, password,
    // confirmation, interval.
    const std::wstring labels[] = {LangString(224), LangString(225), LangString(56),
                                   LangString(57),  LangString(176), LangString(226)};
    DrawTextRows(nullptr, 1, painter, labels, 6, 180, 140, 27, kLabelColor, Qt::AlignRight);
    // Drawn apart from the six labels because the check box for the local address stands between
    // the interval list and this edit.
    const std::wstring publicLabel = LangString(227);
    DrawTextRows(nullptr, 1, painter, &publicLabel, 1, 374, 140, 27, kLabelColor, Qt::AlignRight);
}

std::vector<UnitDecl> CNetDdns::Units() const {
    // The two unit names are not setting keys; the keys are those in the inner lists.
    return {{"ddns_account", {"ddns_server", "ddns_host", "ddns_user", "ddns_pwd"}},
            {"ddns_address", {"ddns_local", "ddns_publicip"}},
            EachKey({"ddns_enable", "ddns_interval"})};
}

std::wstring CNetDdns::SettingText(const std::string& key, const std::string& value) const {
    // By the captions the page shows; a password unshown, a server by its row.
    static const std::pair<const char*, int> kCaptions[] = {
        {"ddns_server", 224},   {"ddns_host", 225},     {"ddns_user", 56},    {"ddns_pwd", 57},
        {"ddns_interval", 226}, {"ddns_publicip", 227}, {"ddns_enable", 419}, {"ddns_local", 420}};
    for (const auto& [shown, caption] : kCaptions) {
        // The left side is a std::string, so this compares the characters and not the pointers.
        if (key != shown) continue;
        // Leaves before the value is added, so the text holds the caption alone.
        if (key == "ddns_pwd") return LangString(caption);
        const int row = IntOfValue(value);
        // The value counts from 1 and the names from 0: "2" gives the second name. A value outside
        // the list, such as "3", falls through and is shown as it is.
        if (key == "ddns_server" && row >= 1 && row <= static_cast<int>(kDdnsServerNames.size()))
            return LangString(caption) + L" " + kDdnsServerNames[static_cast<size_t>(row - 1)];
        return LangString(caption) + L" " + ToWide(value);
    }
    return CSubSetup::SettingText(key, value);
}

}  // namespace nvr
