#include "nvr/cameras/cam_edit_tab.h"

#include <QPainter>

#include "nvr/cameras/cam_edit.h"
#include "nvr/core/painting.h"

namespace nvr {

namespace {

const QColor kCamTabBackground(0x64, 0x64, 0x64);
const QColor kCamTabPanelColor(0x82, 0x82, 0x82);

}  // namespace

CCamEditTab::CCamEditTab(int templateId, CCamEdit& owner)
    : CSubSetup(ui::DialogTemplate{templateId, QString(), kUnitsWide, kUnitsHigh, {}, 0}), owner_(owner) {
    SetReplyCheck(1);
}

void CCamEditTab::MakeIn(CCamEdit& owner) {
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
    return QRect(QPoint(frame.left, frame.top), QPoint(frame.right - 1, frame.bottom - 1));
}

}  // namespace nvr
