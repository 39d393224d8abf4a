/*
 * Keeps the account of one server that is told of events, with the fields below the switch enabled
 * only while it is checked. The type differs from the other fields: its setting is the text of a
 * list row, not a number. LoadSetup finds the row by that text and remembers it in loadedTypeRow_,
 * and ApplyControls writes the type only if the row is another one by then.
 */
#include "nvr/pages/net_notification.h"

#include <QComboBox>
#include <QPainter>

#include "nvr/core/dialog_units.h"
#include "nvr/core/painting.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/core/text.h"
#include "nvr/pages/page_controls.h"
#include "nvr/pages/page_look.h"

namespace nvr {

namespace {

constexpr int kNotificationEnableString = 462;
// Captions and setting values in one: ApplyControls writes the row's text, so rewording an entry
// changes what is written. The order counts as well, since the first row with a matching beginning
// wins: a setting of just "HTTP" selects "HTTP POST".
const std::vector<std::wstring> kNotificationTypes = {L"HTTP POST", L"HTTP GET", L"TCP", L"UDP"};

}  // namespace

CNetNotificationServer::CNetNotificationServer() : CSubSetup(PageTemplate(kTemplateId)) {
    SetWriteCode(kReadCode + kWriteCodeOffset);
    SetReplyCheck(1);
}

bool CNetNotificationServer::OnInitDialog() {
    MakePageCheck(*this, kEnableId, TemplateRect(34, 41, 203, 8), kNotificationEnableString);
    MakePageList(*this, kTypeId, TemplateRect(149, 55, 135, 105), kNotificationTypes);
    MakePageEdit(*this, kUrlId, TemplateRect(149, 76, 135, 13), 127);
    MakePageEdit(*this, kPortId, TemplateRect(149, 97, 135, 13), 5, kEditCentred | kEditNumber);
    MakePageEdit(*this, kUserId, TemplateRect(149, 118, 135, 13), 31, kEditCentred);
    MakePageEdit(*this, kPasswordId, TemplateRect(149, 139, 135, 13), 31, kEditCentred | kEditPassword);
    // A row to start with; a load replaces it.
    ShowListRow(*this, kTypeId, 0);
    Bind(kEnableId, ui::kClicked, [this] { EnableByServer(); });
    return false;
}

void CNetNotificationServer::EnableByServer() {
    // The switch is left out of the list so that it can still be clicked while the others are
    // disabled.
    EnableItems(*this, {kTypeId, kUrlId, kPortId, kUserId, kPasswordId}, IsDlgButtonChecked(kEnableId) != 0);
}

int CNetNotificationServer::LoadSetup() {
    if (!ReadSetup(kReadCode)) return 0;
    // Clears the row first. A type that matches no row then leaves none selected, and not the one
    // from an earlier load.
    ShowListRow(*this, kTypeId, -1);
    SelectComboStringA(Item<QComboBox>(kTypeId), GetValue(std::string("noti_server_type")).c_str());
    // Taken after the search, so it is the row that stands for the loaded text, or -1 for an
    // unknown type.
    loadedTypeRow_ = SelectedRow(*this, kTypeId);
    LoadText(*this, kUrlId, "noti_server_url");
    LoadText(*this, kPortId, "noti_server_port");
    LoadText(*this, kUserId, "noti_server_user");
    LoadText(*this, kPasswordId, "noti_server_pass");
    LoadCheck(*this, kEnableId, "noti_server_enable");
    // Follows the load of the switch, whose box it reads.
    EnableByServer();
    return 1;
}

int CNetNotificationServer::ApplyControls() {
    ApplyCheck(*this, kEnableId, "noti_server_enable");
    // Keeps the loaded spelling when the user chose nothing new: "http post" selects row 0 and
    // stays in small letters, not rewritten as "HTTP POST". An unknown type also survives, as both
    // rows are then -1. Going to another row and back counts as no choice.
    if (SelectedRow(*this, kTypeId) != loadedTypeRow_)
        ApplyListRow(*this, kTypeId, "noti_server_type",
                     [](int row) { return ToNarrow(kNotificationTypes[row]); });
    ApplyText(*this, kUrlId, "noti_server_url");
    ApplyText(*this, kPortId, "noti_server_port");
    ApplyText(*this, kUserId, "noti_server_user");
    ApplyText(*this, kPasswordId, "noti_server_pass");
    return 1;
}

void CNetNotificationServer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPageBackground(painter, rect());
    PaintPageGroup(painter, rect(), LangString(461), 20, 304);
    // Five labels: this size, the ids, the loop and the count passed to DrawTextRows have to
    // agree.
    std::wstring labels[5];
    // In the order of the controls: type, URL, port, user, password.
    const int ids[] = {463, 228, 143, 56, 57};
    for (int i = 0; i < 5; ++i)
        labels[i] = L" - " + LangString(ids[i]);
    DrawTextRows(nullptr, 1, painter, labels, 5, 90, 300, 34, kLabelColor, Qt::AlignLeft);
}

std::vector<UnitDecl> CNetNotificationServer::Units() const {
    return {
        {"noti_server",
         {"noti_server_type", "noti_server_url", "noti_server_port", "noti_server_user", "noti_server_pass"}},
        EachKey({"noti_server_enable"})};
}

}  // namespace nvr
