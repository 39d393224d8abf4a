/*
 * Supplies the shared look and controls of the credential windows as free functions that keep no
 * state. A window calls the two Make functions while it is being set up and the two Paint
 * functions from its paint event, background first because it fills the whole client area. The
 * buttons carry the header's two ids, which the window's own message handler has to act on.
 */
#include "nvr/popups/credential_window.h"

#include <QLineEdit>
#include <QPainter>

#include "nvr/controls/text_button.h"
#include "nvr/core/multi_lang.h"
#include "nvr/core/painting.h"

namespace nvr {

namespace {

constexpr int kUserString = 56;
constexpr int kPasswordString = 57;
constexpr int kOkString = 55;
constexpr int kCancelString = 32;
constexpr std::array<int, 3> kCredentialButtonImages = {1098, 1098, 1097};

// QRect's right and bottom name the last pixel inside, while Rect takes the edge one past it:
// corners (10, 82) and (89, 99) become {10, 82, 90, 100}.
Rect AsRect(const QRect& r) {
    return Rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

}  // namespace

void PaintCredentialBackground(QPainter& painter, const QRect& client) {
    painter.fillRect(client, QColor(80, 80, 80));
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // The outline falls one pixel beyond the rectangle's size, so a 276 pixel wide client is drawn
    // as 275 to keep the right line at column 275, still visible.
    painter.drawRect(client.adjusted(0, 0, -1, -1));
}

void PaintCredentialLabels(QPainter& painter, const CMultiLang& lang, const QRect& userLabel,
                           const QRect& passwordLabel) {
    const int flags = Qt::AlignRight | Qt::AlignVCenter;
    DrawLabel(lang.GetString(kUserString) + L" :", painter, AsRect(userLabel), nullptr, flags);
    DrawLabel(lang.GetString(kPasswordString) + L" :", painter, AsRect(passwordLabel), nullptr, flags);
}

// The parent owns the edit; callers keep the pointer only to reach it.
QLineEdit* MakeCredentialEdit(QWidget* parent, int id, const QRect& place, int limit) {
    auto* edit = new QLineEdit(parent);
    ui::SetControlId(edit, id);
    edit->setGeometry(place);
    edit->setMaxLength(limit);
    return edit;
}

void MakeCredentialButtons(QWidget* parent, const CMultiLang& lang, int y) {
    MakeTextButton(parent, kCredentialOkId, QPoint(22, y), kCredentialButtonImages,
                   lang.GetString(kOkString));
    MakeTextButton(parent, kCredentialCancelId, QPoint(145, y), kCredentialButtonImages,
                   lang.GetString(kCancelString));
}

}  // namespace nvr
