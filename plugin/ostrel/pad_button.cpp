/*
 * Draws a flat button from a set of three pictures, and paints as an ordinary push button until a
 * set has loaded.
 */
#include "plugin/ostrel/pad_button.h"

#include "platform/ui/resources.h"

#include <QPainter>

namespace ostrel {

CPadButton::CPadButton(QWidget* parent) : QPushButton(parent) {
    setFlat(true);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
}

bool CPadButton::SetPictures(int firstId) {
    std::array<QPixmap, 3> pictures;
    for (int i = 0; i < 3; ++i) {
        pictures[i] = ui::LoadPixmap(QStringLiteral("ostrel"), firstId + i);
        if (pictures[i].isNull()) return false;
    }
    // Reached only when all three loaded; a failed call keeps the earlier set.
    pictures_ = pictures;
    update();
    return true;
}

int CPadButton::ShownPicture() const {
    // Pressed is tested first, as a held button is usually under the mouse too.
    if (isDown()) return 1;
    return underMouse() ? 2 : 0;
}

void CPadButton::paintEvent(QPaintEvent* event) {
    if (!HasPictures()) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, pictures_[ShownPicture()]);
}

}  // namespace ostrel
