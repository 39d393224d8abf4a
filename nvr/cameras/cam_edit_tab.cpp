/*
 * Gives the camera edit tabs their common ground: creation inside the edit window, access to its
 * camera account, shared painting, and drop-down lists of text values. ListTabItems and
 * TakeChosenItem work as a pair, both ignoring case, so showing a value and taking it back leaves
 * it unchanged.
 */
#include "nvr/cameras/cam_edit_tab.h"

#include <QComboBox>
#include <QPainter>

#include "nvr/cameras/cam_edit.h"
#include "nvr/core/painting.h"
#include "nvr/core/text.h"
#include "nvr/core/tokens.h"
#include "nvr/pages/page_controls.h"

namespace nvr {

namespace {

const QColor kCamTabBackground(0x64, 0x64, 0x64);
const QColor kCamTabPanelColor(0x82, 0x82, 0x82);

}  // namespace

// The owner is kept by reference and must outlive the tab's use of it.
CCamEditTab::CCamEditTab(int templateId, CCamEdit& owner)
    : CSubSetup(ui::DialogTemplate{templateId, QString(), kUnitsWide, kUnitsHigh, {}, 0}), owner_(owner) {
    SetReplyCheck(1);
}

void CCamEditTab::MakeIn(CCamEdit& owner) {
    // Main dialog and parent are set first, so both are in place when Create runs.
    SetMainDialog(&owner.MainDialog());
    setParent(&owner);
    ui::Dialog::Create();
}

const CameraAccount& CCamEditTab::Camera() const {
    return owner_.Camera();
}

void CCamEditTab::PaintTabBackground(QPainter& painter) const {
    painter.fillRect(rect(), kCamTabBackground);
}

QRect CCamEditTab::PaintTabGroup(QPainter& painter, int captionId, int top, int bottom) const {
    Rect frame{0, top, width(), bottom};
    DrawGroupCaption(painter, kCamTabPanelColor, LangString(captionId), frame);
    // QRect's corner constructor counts both corners as inside, hence the - 1: a right edge of 100
    // becomes column 99.
    return QRect(QPoint(frame.left, frame.top), QPoint(frame.right - 1, frame.bottom - 1));
}

void CCamEditTab::PaintTabLabel(QPainter& painter, int stringId, int y) const {
    DrawLabel(LangString(stringId) + L" : ", painter, Rect{30, y - 10, 230, y + 10}, nullptr, Qt::AlignRight);
}

void CCamEditTab::ListTabItems(int id, const std::vector<std::string>& items, const std::string& current) {
    auto* list = Item<QComboBox>(id);
    if (list == nullptr) return;
    list->clear();
    int row = -1;
    for (size_t i = 0; i < items.size(); ++i) {
        InsertComboStringA(items[i].c_str(), list, -1);
        // The first match wins when items differ only in case.
        if (row < 0 && EqualsNoCase(items[i], current)) row = static_cast<int>(i);
    }
    ShowListRow(*this, id, row);
}

bool CCamEditTab::ChosenItem(int id, std::string& text) const {
    return GetComboTextA(Item<QComboBox>(id), SelectedRow(*this, id), text);
}

void CCamEditTab::TakeChosenItem(int id, std::string& value) const {
    std::string chosen;
    // With "h264" stored and "H264" chosen, value stays "h264"; choosing "MJPEG" replaces it.
    if (ChosenItem(id, chosen) && !EqualsNoCase(chosen, value)) value = chosen;
}

}  // namespace nvr
