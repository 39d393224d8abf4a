/*
 * Edits three numbers of equal kind, so creating, loading, checking and applying are all loops
 * over kQosValues. Each entry ties a control to its setting key and its height on the page.
 * ApplyControls goes through the table twice, first to check and then to write, so the three
 * values are taken together or not at all.
 */
#include "nvr/pages/net_qos.h"

#include <QPainter>

#include "nvr/core/dialog_units.h"
#include "nvr/core/painting.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/pages/page_controls.h"
#include "nvr/pages/page_look.h"

namespace nvr {

namespace {

// One edit of the page: its control id, the setting it shows and its top edge.
struct QosValue {
    int id;
    const char* key;
    int y;  // template units
};

// A new entry gets its edit, load, check and write from the loops, but paintEvent has its own
// three labels and hints, in this same order, which must grow with it.
constexpr QosValue kQosValues[] = {
    {1085, "dscp_stream", 36},
    {1076, "dscp_event", 53},
    {1077, "dscp_management", 71},
};
constexpr int kQosRangeString = 110;
constexpr int kQosMaximum = 63;

}  // namespace

CNetQos::CNetQos() : CSubSetup(PageTemplate(kTemplateId)) {
    SetWriteCode(kReadCode + kWriteCodeOffset);
    SetReplyCheck(1);
}

bool CNetQos::OnInitDialog() {
    // Two digits can still spell 64 to 99, so ApplyControls has to check the range as well.
    for (const QosValue& value : kQosValues)
        MakePageEdit(*this, value.id, TemplateRect(149, value.y, 65, 13), 2, kEditCentred | kEditNumber);
    return false;
}

int CNetQos::LoadSetup() {
    if (!ReadSetup(kReadCode)) return 0;
    for (const QosValue& value : kQosValues)
        LoadText(*this, value.id, value.key);
    return 1;
}

int CNetQos::ApplyControls() {
    for (const QosValue& value : kQosValues) {
        const long long number = GetDlgItemInt(value.id);
        // Returns at the first bad value, before the second loop has begun: 70 in the last edit
        // leaves the first two settings unwritten too.
        if (!CheckShown(value.key, GetCtrlTextA(*this, value.id), number >= 0 && number <= kQosMaximum,
                        kQosRangeString))
            return 0;
    }
    for (const QosValue& value : kQosValues)
        ApplyText(*this, value.id, value.key);
    return 1;
}

void CNetQos::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPageBackground(painter, rect());
    PaintPageGroup(painter, rect(), L"DSCP", 20, 150);
    const std::wstring labels[] = {LangString(237), LangString(238), LangString(239)};
    DrawTextRows(nullptr, 1, painter, labels, 3, 60, 130, 27, kLabelColor, Qt::AlignRight);
    // The hints stand 28 pixels apart, with tops at 60, 88 and 116, and repeat kQosMaximum as
    // text.
    for (int row = 0; row < 3; ++row)
        DrawLabel(L"( 0 ~ 63 )", painter, Rect{340, 60 + 28 * row, 500, 80 + 28 * row}, nullptr,
                  Qt::AlignLeft);
}

std::vector<UnitDecl> CNetQos::Units() const {
    // One pattern for the prefix that the three keys share.
    return {EachKey({"dscp_*"})};
}

}  // namespace nvr
