/*
 * Edits a recorder's name and ports, where a change of the HTTP port also changes the address at
 * which the recorder is reached. The LAN port count given to the constructor decides, through
 * WebRangeShown, whether the web range is laid out, checked and painted; its controls exist either
 * way, so load and apply can use them without asking. MovesRecorder works from the held values and
 * so tells of a new port only after ApplyControls has taken it over.
 */
#include "nvr/pages/net_service.h"

#include <QAbstractButton>
#include <QPainter>

#include "nvr/core/base_main_dlg.h"
#include "nvr/core/dialog_units.h"
#include "nvr/core/painting.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/core/text.h"
#include "nvr/pages/page_controls.h"
#include "nvr/pages/page_look.h"

namespace nvr {

namespace {

constexpr int kServiceArpString = 412;
constexpr int kServicePortRangeString = 109;
constexpr int kServiceOddPortString = 111;
constexpr int kServiceWebFirst = 50000;
// Even, like each start port that passes, so it can itself be used.
constexpr int kServiceWebLast = 59984;

}  // namespace

CNetService::CNetService(int lanPortCount)
    : CSubSetup(PageTemplate(kTemplateId)), lanPortCount_(lanPortCount) {
    SetWriteCode(kReadCode + kWriteCodeOffset);
    SetReplyCheck(1);
}

bool CNetService::OnInitDialog() {
    MakePageEdit(*this, kHostNameId, TemplateRect(149, 35, 257, 13), 127, kEditCentred);
    MakePageEdit(*this, kHttpPortId, TemplateRect(149, 87, 84, 13), 5, kEditCentred | kEditNumber);
    MakePageEdit(*this, kWebStartId, TemplateRect(149, 139, 84, 13), 5, kEditCentred | kEditNumber);
    MakePageEdit(*this, kWebEndId, TemplateRect(149, 157, 84, 13), 5,
                 kEditCentred | kEditNumber | kEditReadOnly);
    QAbstractButton* arp = MakePageCheck(*this, kArpId, TemplateRect(51, 212, 203, 8), kServiceArpString);
    // The edits are hidden, not left out: LoadSetup and ApplyControls still reach them by id.
    if (!WebRangeShown()) {
        ShowDlgItem(kWebStartId, false);
        ShowDlgItem(kWebEndId, false);
        arp->setGeometry(90, 222, 300, 30);
    }
    // Hidden in both layouts, yet the box still takes "arp_enable" on a load and is read again on
    // an apply.
    arp->hide();
    return false;
}

int CNetService::LoadSetup() {
    if (!ReadSetup(kReadCode)) return 0;
    LoadText(*this, kHostNameId, "hostname");
    LoadText(*this, kHttpPortId, "http_port");
    LoadText(*this, kWebStartId, "web_start_port");
    // Loaded for show only; the end port is a read-only edit and is not applied.
    LoadText(*this, kWebEndId, "web_end_port");
    LoadCheck(*this, kArpId, "arp_enable");
    return 1;
}

int CNetService::ApplyControls() {
    // A hidden range is the recorder's own: the user could not mend it.
    if (WebRangeShown()) {
        const long long start = GetDlgItemInt(kWebStartId);
        const std::string shown = GetCtrlTextA(*this, kWebStartId);
        // The range is tested before the parity, so 49999, which fails both, is refused with the
        // range message. 50001 gets the odd-port message, and 50000 passes.
        if (!CheckShown("web_start_port", shown, start >= kServiceWebFirst && start <= kServiceWebLast,
                        kServicePortRangeString) ||
            !CheckShown("web_start_port", shown, start % 2 == 0, kServiceOddPortString))
            return 0;
    }
    ApplyText(*this, kHostNameId, "hostname");
    ApplyText(*this, kHttpPortId, "http_port");
    // Applied even when the range is hidden; the edit then holds what the last load put there.
    ApplyText(*this, kWebStartId, "web_start_port");
    ApplyCheck(*this, kArpId, "arp_enable");
    return 1;
}

int CNetService::IsModified() {
    return IsModifiedExcept({"rtp_end_port", "web_end_port"});
}

// End ports do not count in IsModified, so a difference in them alone sends nothing and still
// returns kReplyOk.
int CNetService::SaveSetup() {
    // Unchanged, nothing is sent: a write of the HTTP port moves the recorder's web server.
    if (!IsModified()) return kReplyOk;
    return CSubSetup::SaveSetup();
}

bool CNetService::MovesRecorder(std::string& host, int& port) const {
    // The dialog is tested here because its host is asked for below.
    if (!ValueChanged("http_port") || MainDialog() == nullptr) return false;
    // The port as now set, not the one loaded: after an edit from 80 to 8080 this is 8080.
    const int moved = IntOfValue(GetValue(std::string("http_port")));
    // A text that gives no usable port number reports no move; host and port are then left as the
    // caller passed them.
    if (moved <= 0 || moved > 65535) return false;
    host = MainDialog()->Host();
    port = moved;
    return true;
}

void CNetService::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPageBackground(painter, rect());
    const std::wstring hostLabel = LangString(240);
    PaintPageGroup(painter, rect(), hostLabel, 20, 90);
    DrawTextRows(nullptr, 1, painter, &hostLabel, 1, 56, 130, 27, kLabelColor, Qt::AlignRight);
    PaintPageGroup(painter, rect(), LangString(241), 105, 175);
    const std::wstring httpLabel = LangString(242);
    DrawTextRows(nullptr, 1, painter, &httpLabel, 1, 143, 130, 27, kLabelColor, Qt::AlignRight);
    // All that follows belongs to the web range, which shares the condition with the edits hidden
    // in OnInitDialog.
    if (!WebRangeShown()) return;
    PaintPageGroup(painter, rect(), LangString(243), 190, 290);
    const std::wstring rangeLabels[] = {LangString(244), LangString(245)};
    DrawTextRows(nullptr, 1, painter, rangeLabels, 2, 226, 130, 27, kLabelColor, Qt::AlignRight);
    std::string hint;
    // Made from the constants the check uses, so hint and check cannot drift apart: "( 50000 ~
    // 59984; ", then the language string and the closing bracket.
    FormatStringA(hint, "( %d ~ %d; ", kServiceWebFirst, kServiceWebLast);
    DrawLabel(ToWide(hint) + LangString(246) + L" )", painter, Rect{360, 226, 660, 246}, nullptr,
              Qt::AlignLeft);
}

std::vector<UnitDecl> CNetService::Units() const {
    // The end ports are in the group with the ports they follow, although IsModified leaves them
    // out. "rtp_end_port" has no control on this page.
    return {{"ports", {"http_port", "web_start_port", "web_end_port", "rtp_end_port"}},
            EachKey({"hostname", "arp_enable"})};
}

}  // namespace nvr
