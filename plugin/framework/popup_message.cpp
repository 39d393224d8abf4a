#include "plugin/framework/popup_message.h"

#include "platform/ui/live_wait.h"
#include "platform/ui/resources.h"

#include <QPainter>

#include <ctime>

namespace setup {

CPopupMessage::CPopupMessage()
    : text_(QStringLiteral("Loading...")), pictureModule_(QStringLiteral("pardeen")), pictureId_(2042) {}

CPopupMessage::~CPopupMessage() {
    KillTimer(kTimerId);
}

bool CPopupMessage::CreatePopup(const QRect& rect, QWidget* owner) {
    setParent(owner, Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setGeometry(QRect(owner ? owner->mapToGlobal(rect.topLeft()) : rect.topLeft(), rect.size()));
    hideTime_ = 0;
    SetTimer(kTimerId, 1000);
    shown_ = isVisible() ? 1 : 0;
    return true;
}

void CPopupMessage::ShowFor(int seconds) {
    shown_ = 1;
    hideTime_ = static_cast<std::int64_t>(std::time(nullptr)) + seconds;
    if (QWidget* owner = parentWidget()) move(owner->frameGeometry().center() - rect().center());
    show();
    // No events are let through here: a click or key the user gave while the
    // thread was busy reaches the wait that follows (a save's read), which takes
    // it as giving that wait up, not in the middle of the save.
    repaint();
}

void CPopupMessage::HideNow() {
    shown_ = 0;
    hide();
}

void CPopupMessage::SetText(const QString& text) {
    text_ = text;
    update();
}

void CPopupMessage::SetPicture(const QString& module, int id) {
    pictureModule_ = module;
    pictureId_ = id;
    picture_ = QPixmap();
    update();
}

void CPopupMessage::OnTimer(int id) {
    if (id != kTimerId) return;
    // "Saving..." and "Loading..." stay up for as long as their window waits on the device.
    if (ui::WaitInHand(parentWidget())) return;
    if (shown_ && static_cast<std::int64_t>(std::time(nullptr)) > hideTime_) HideNow();
}

void CPopupMessage::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) picture_ = ui::LoadPixmap(pictureModule_, pictureId_);
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.drawPixmap(10, 20, picture_);
    QRect text = rect();
    text.setLeft(text.left() + picture_.width() + 10);
    text.setRight(text.right() - 20);
    painter.setPen(Qt::black);
    painter.drawText(text, Qt::AlignCenter | Qt::TextSingleLine, text_);
}

}  // namespace setup
