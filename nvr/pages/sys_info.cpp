/*
 * Shows two values read from the recorder, each in a read-only edit beside a painted label.
 * OnInitDialog creates the edits, LoadSetup fills them by control id after a successful read, and
 * paintEvent draws the background, the group frame and the labels, which are not controls.
 */
#include "nvr/pages/sys_info.h"

#include <QLineEdit>
#include <QPainter>

#include "nvr/core/dialog_units.h"
#include "nvr/core/painting.h"
#include "nvr/core/text.h"
#include "nvr/pages/page_look.h"

namespace nvr {

namespace {

constexpr int kInfoGroupString = 261;
constexpr int kModelLabelString = 330;
constexpr int kFirmwareLabelString = 331;

// The page is the edit's Qt parent and so deletes it; nothing here keeps the pointer. Attaching it
// under id is what lets LoadSetup reach it later.
void MakeReadOnlyEdit(CSubSetup& page, int id, const QRect& place) {
    auto* edit = new QLineEdit(&page);
    edit->setGeometry(place);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignCenter);
    page.AttachControl(edit, id);
}

}  // namespace

CSysInfo::CSysInfo()
    : CSubSetup(ui::DialogTemplate{kTemplateId, QString(), kPageUnitsWide, kPageUnitsHigh, {}, 0}) {}

bool CSysInfo::OnInitDialog() {
    MakeReadOnlyEdit(*this, kModelEditId, TemplateRect(149, 40, 128, 13));
    MakeReadOnlyEdit(*this, kFirmwareEditId, TemplateRect(149, 56, 128, 13));
    return false;
}

int CSysInfo::LoadSetup() {
    if (!ReadSetup(kReadCode)) return 0;
    SetCtrlTextA(GetValue(std::string("model")), *this, kModelEditId);
    SetCtrlTextA(GetValue(std::string("firmware")), *this, kFirmwareEditId);
    return 1;
}

void CSysInfo::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPageBackground(painter, rect());
    PaintPageGroup(painter, rect(), LangString(kInfoGroupString), 20, 130);
    const std::wstring labels[] = {LangString(kModelLabelString), LangString(kFirmwareLabelString)};
    DrawTextRows(nullptr, 0, painter, labels, 2, 65, 140, 27, kLabelColor, Qt::AlignRight);
}

}  // namespace nvr
