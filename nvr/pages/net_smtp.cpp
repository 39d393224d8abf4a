/*
 * Lets the user view and change the recorder's mail settings. OnInitDialog makes the controls and
 * the receiver table, LoadSetup fills them from the recorder's values and sets what is enabled,
 * and ApplyControls checks the fields and puts them back under the same keys. The controls
 * themselves hold the edited state between load and apply; receivers live in table cells, found
 * through CellOfReceiver on creation, load and apply alike. The two check boxes form a chain: the
 * SMTP box decides first, and the server box has a say over the account fields only while SMTP is
 * on.
 */
#include "nvr/pages/net_smtp.h"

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

constexpr int kSmtpEnableString = 414;
constexpr int kSmtpUseServerString = 415;
constexpr int kSmtpReceiverString = 258;
constexpr int kSmtpBadReceiverString = 112;
constexpr int kSmtpBadSenderString = 113;
constexpr int kSmtpIntervalString = 114;
constexpr int kSmtpLimitString = 115;
// Both maximums serve the range checks in ApplyControls and the hints in paintEvent, so a change
// here reaches the two together.
constexpr int kSmtpMaxInterval = 86400;
constexpr int kSmtpMaxLimit = 100;

// "smtp_server_security" is the row, "smtp_auth_type" the row + 1.
const std::vector<std::string> kSmtpSecurityValues = {"0", "1", "2"};
// Row 0 stands for "1" here, so a loaded "0" matches no row: the list then shows no selection and
// the key is left alone on apply.
const std::vector<std::string> kSmtpAuthValues = {"1", "2"};

const QColor kSmtpFrameColor{130, 130, 130};
const QColor kSmtpLabelCellColor{172, 172, 172};
const QColor kSmtpAddressCellColor{223, 223, 223};
const QColor kSmtpCellTextColor{60, 60, 60};

struct ReceiverCell {
    int row, column;
};

// Receiver n (1..8): row (n - 1) / 2, column 1 for odd n, 3 for even n.
ReceiverCell CellOfReceiver(int n) {
    // Receiver 5 gives row 2, column 1 and receiver 6 gives row 2, column 3; columns 0 and 2 stay
    // free for the labels.
    return {(n - 1) / 2, n % 2 == 1 ? 1 : 3};
}

std::string ReceiverKey(int n) {
    return "smtp_receiver_list" + std::to_string(n);
}

// The test looks for an @ and nothing more, so "a@" passes. An empty text passes too, which lets a
// receiver slot or the sender be left blank.
bool IsMailAddress(const std::string& text) {
    return text.empty() || text.find('@') != std::string::npos;
}

}  // namespace

CNetSmtp::CNetSmtp() : CSubSetup(PageTemplate(kTemplateId)) {
    SetWriteCode(kReadCode + kWriteCodeOffset);
    SetReplyCheck(1);
}

bool CNetSmtp::OnInitDialog() {
    MakePageCheck(*this, kEnableId, TemplateRect(34, 30, 203, 8), kSmtpEnableString);
    MakePageEdit(*this, kSenderId, TemplateRect(149, 44, 175, 13), 63);
    // Five characters are enough for 86400 and three for 100. The digit filter still lets 0 or
    // 99999 be typed, so the range is tested in ApplyControls.
    MakePageEdit(*this, kIntervalId, TemplateRect(149, 60, 88, 13), 5, kEditCentred | kEditNumber);
    MakePageEdit(*this, kLimitId, TemplateRect(149, 76, 87, 13), 3, kEditCentred | kEditNumber);
    MakePageCheck(*this, kUseServerId, TemplateRect(46, 94, 203, 8), kSmtpUseServerString);
    MakePageEdit(*this, kServerId, TemplateRect(149, 107, 175, 13), 127);
    MakePageEdit(*this, kPortId, TemplateRect(149, 123, 87, 13), 0, kEditCentred | kEditNumber);
    // The items must stay in the order of kSmtpSecurityValues, as the row is the index into it:
    // StartTLS is row 1 and is written as "1".
    MakePageList(*this, kSecurityId, TemplateRect(149, 140, 175, 66), {L"None", L"StartTLS", L"SSL"});
    MakePageEdit(*this, kUserId, TemplateRect(149, 167, 175, 13), 31);
    MakePageEdit(*this, kPasswordId, TemplateRect(149, 183, 175, 13), 31, kEditPassword);
    MakePageList(*this, kAuthId, TemplateRect(149, 199, 175, 105), {L"AUTH LOGIN", L"AUTH PLAIN"});
    ShowListRow(*this, kSecurityId, 0);
    ShowListRow(*this, kAuthId, 0);
    // LoadSetup and EnableBySmtp use table_ without a null test, so the table has to exist before
    // a load or a click reaches them.
    MakeReceiverTable();
    Bind(kEnableId, ui::kClicked, [this] { EnableBySmtp(); });
    Bind(kUseServerId, ui::kClicked, [this] { EnableByServer(); });
    return false;
}

void CNetSmtp::MakeReceiverTable() {
    table_ = new CTable(this);
    const int width = TemplateX(kPageUnitsWide);
    table_->Create(QRect(40, 434, width - 80, 544 - 434), this, 4, 4, kGroupPanelColor, kSmtpFrameColor,
                   kLabelColor, kTableId);
    table_->SetColumnWidth(0, 100);
    table_->SetColumnWidth(1, 220);
    table_->SetColumnWidth(2, 100);
    const std::wstring label = LangString(kSmtpReceiverString);
    for (int n = 1; n <= kReceivers; ++n) {
        const ReceiverCell cell = CellOfReceiver(n);
        std::string number;
        FormatStringA(number, " %d", n);
        // The label cell gets no edit flag, while the address cell to its right does; the limit of
        // 63 characters is the same as the sender's.
        table_->SetCell(cell.row, cell.column - 1, label + ToWide(number), SmallFont(), 0,
                        kSmtpLabelCellColor, kSmtpFrameColor, kSmtpCellTextColor, kCellCentre);
        table_->SetCell(cell.row, cell.column, std::wstring(), SmallFont(), kCellEdit, kSmtpAddressCellColor,
                        kSmtpFrameColor, kSmtpCellTextColor, kCellCentre);
        table_->SetEditLimit(cell.row, cell.column, 63);
    }
}

void CNetSmtp::EnableBySmtp() {
    const bool on = IsDlgButtonChecked(kEnableId) != 0;
    EnableItems(*this, {kSenderId, kIntervalId, kLimitId, kUseServerId}, on);
    table_->setEnabled(on);
    // With SMTP off the account fields are disabled whatever the server box says. Its tick is not
    // touched, so switching SMTP on again restores their state through EnableByServer.
    if (on)
        EnableByServer();
    else
        EnableItems(*this, {kServerId, kPortId, kSecurityId, kUserId, kPasswordId, kAuthId}, false);
}

void CNetSmtp::EnableByServer() {
    EnableItems(*this, {kServerId, kPortId, kSecurityId, kUserId, kPasswordId, kAuthId},
                IsDlgButtonChecked(kUseServerId) != 0);
}

int CNetSmtp::LoadSetup() {
    if (!ReadSetup(kReadCode)) return 0;
    LoadCheck(*this, kUseServerId, "smtp_use_server");
    LoadText(*this, kServerId, "smtp_server");
    LoadText(*this, kPortId, "smtp_server_port");
    LoadText(*this, kSenderId, "smtp_sender");
    LoadText(*this, kIntervalId, "smtp_interval");
    LoadText(*this, kLimitId, "smtp_limit");
    LoadText(*this, kUserId, "smtp_user");
    LoadText(*this, kPasswordId, "smtp_pass");
    // RowOfValue compares text, and the two value lists start at different numbers: "2" selects
    // row 1 for the account type but row 2 for the security.
    ShowListRow(*this, kAuthId, RowOfValue(GetValue(std::string("smtp_auth_type")), kSmtpAuthValues));
    ShowListRow(*this, kSecurityId,
                RowOfValue(GetValue(std::string("smtp_server_security")), kSmtpSecurityValues));
    for (int n = 1; n <= kReceivers; ++n) {
        const ReceiverCell cell = CellOfReceiver(n);
        table_->SetText(cell.row, cell.column, GetValue(ReceiverKey(n)).c_str());
    }
    LoadCheck(*this, kEnableId, "smtp_enable");
    // EnableBySmtp reads both check boxes, so it has to run after the two are loaded.
    EnableBySmtp();
    return 1;
}

int CNetSmtp::ApplyControls() {
    for (int n = 1; n <= kReceivers; ++n) {
        const ReceiverCell cell = CellOfReceiver(n);
        const std::string receiver = table_->GetTextA(cell.row, cell.column);
        // The test's result goes to CheckShown together with the key and the shown text; it is
        // CheckShown's answer that ends the apply.
        if (!CheckShown(ReceiverKey(n), receiver, IsMailAddress(receiver), kSmtpBadReceiverString)) return 0;
        SetValue(ReceiverKey(n), receiver);
    }
    // The remaining checks all run before the first write below, so a refused sender, interval or
    // limit leaves those keys as they were.
    const std::string sender = GetCtrlTextA(*this, kSenderId);
    if (!CheckShown("smtp_sender", sender, IsMailAddress(sender), kSmtpBadSenderString)) return 0;
    const long long interval = GetDlgItemInt(kIntervalId);
    if (!CheckShown("smtp_interval", GetCtrlTextA(*this, kIntervalId),
                    interval >= 1 && interval <= kSmtpMaxInterval, kSmtpIntervalString))
        return 0;
    const long long limit = GetDlgItemInt(kLimitId);
    if (!CheckShown("smtp_limit", GetCtrlTextA(*this, kLimitId), limit >= 1 && limit <= kSmtpMaxLimit,
                    kSmtpLimitString))
        return 0;
    ApplyCheck(*this, kEnableId, "smtp_enable");
    ApplyCheck(*this, kUseServerId, "smtp_use_server");
    ApplyText(*this, kServerId, "smtp_server");
    ApplyText(*this, kPortId, "smtp_server_port");
    ApplyText(*this, kSenderId, "smtp_sender");
    ApplyText(*this, kIntervalId, "smtp_interval");
    ApplyText(*this, kLimitId, "smtp_limit");
    ApplyText(*this, kUserId, "smtp_user");
    ApplyText(*this, kPasswordId, "smtp_pass");
    // The selected row indexes the value vector directly, so the list must not have more rows than
    // the vector has values.
    ApplyListRow(*this, kAuthId, "smtp_auth_type", [](int row) { return kSmtpAuthValues[row]; });
    ApplyListRow(*this, kSecurityId, "smtp_server_security",
                 [](int row) { return kSmtpSecurityValues[row]; });
    return 1;
}

void CNetSmtp::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPageBackground(painter, rect());
    PaintPageGroup(painter, rect(), LangString(250), 20, 372);
    const std::wstring rateLabels[] = {LangString(251), LangString(252), LangString(254)};
    // The tops 101 and 127 return in the two range hints below; a label and its hint have to move
    // together.
    const int rateRows[] = {75, 101, 127};
    for (int i = 0; i < 3; ++i)
        DrawTextRows(nullptr, 1, painter, &rateLabels[i], 1, rateRows[i], 130, 27, kLabelColor,
                     Qt::AlignRight);
    std::string hint;
    // Gives "( 1 ~ 86400 ) ", followed by string 253.
    FormatStringA(hint, "( %d ~ %d ) ", 1, kSmtpMaxInterval);
    DrawLabel(ToWide(hint) + LangString(253), painter, Rect{506, 101, 670, 121}, nullptr, Qt::AlignLeft);
    FormatStringA(hint, "( %d ~ %d )", 1, kSmtpMaxLimit);
    DrawLabelA(hint, painter, Rect{506, 127, 670, 147}, nullptr, Qt::AlignLeft);
    // Each pair is a language string and its top in pixels. The tops have to follow the places
    // OnInitDialog gives the fields in dialog units, including the wider gap before the user name.
    const std::pair<int, int> serverLabels[] = {{255, 179}, {143, 205}, {441, 231},
                                                {56, 272},  {57, 298},  {256, 324}};
    for (const auto& [id, y] : serverLabels) {
        const std::wstring label = LangString(id);
        DrawTextRows(nullptr, 2, painter, &label, 1, y, 110, 27, kLabelColor, Qt::AlignRight);
    }
    PaintPageGroup(painter, rect(), LangString(257), 392, 560);
}

std::vector<UnitDecl> CNetSmtp::Units() const {
    // A fixed receiver slot is a key of its own.
    return {{"smtp_server",
             {"smtp_server", "smtp_server_port", "smtp_server_security", "smtp_auth_type", "smtp_user",
              "smtp_pass", "smtp_use_server"}},
            EachKey({"smtp_enable", "smtp_sender", "smtp_interval", "smtp_limit", "smtp_receiver_list#"})};
}

}  // namespace nvr
