/*
 * Colours a check box or radio button it does not own and sizes it to its text. The colours are
 * kept here, so they can be set before a button is attached; Attach and both setters end in Apply,
 * which writes the whole style sheet anew. The pointer turns null when Qt destroys the button, and
 * from then on the calls do nothing to it.
 */
#include "nvr/controls/color_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QRadioButton>
#include <QStyle>

#include <algorithm>

#include "nvr/core/painting.h"
#include "platform/ui/window.h"

namespace nvr {

CColorButton::CColorButton() : background_(QApplication::palette().color(QPalette::Button)) {}

void CColorButton::Attach(QAbstractButton* button) {
    button_ = button;
    Apply();
}

// An unknown id and a control of another kind both fail the casts, and the button attached before
// then stays.
bool CColorButton::SubclassDlgItem(int id, const ui::WndBase& parent) {
    QWidget* control = parent.GetDlgItem(id);
    auto* button = qobject_cast<QAbstractButton*>(control);
    if (button == nullptr || !(qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)))
        return false;
    Attach(button);
    return true;
}

void CColorButton::SetTextColor(const QColor& colour) {
    text_ = colour;
    Apply();
}

void CColorButton::SetBkColor(const QColor& colour) {
    background_ = colour;
    Apply();
}

void CColorButton::FitToText() {
    if (!button_) return;
    const QFont& font = RegularFont();
    button_->setFont(font);
    // The pages' small units give a row lower than the mark and a line of the text: it grows about its
    // middle, or the circle's bottom and the descenders are cut.
    const bool radio = qobject_cast<QRadioButton*>(button_) != nullptr;
    const int mark = button_->style()->pixelMetric(
        radio ? QStyle::PM_ExclusiveIndicatorHeight : QStyle::PM_IndicatorHeight, nullptr, button_);
    // With a height of 12, a mark of 13 and a text line of 17 the new height is 17, and the top
    // moves up by (17 - 12) / 2 = 2, leaving 3 for the bottom.
    const int height = std::max({button_->height(), mark, QFontMetrics(font).height()});
    button_->setGeometry(button_->x(), button_->y() - (height - button_->height()) / 2,
                         MeasureText(font, button_->text().toStdWString()).width() + 22, height);
}

void CColorButton::Apply() {
    if (!button_) return;
    button_->setStyleSheet(QStringLiteral("color: %1; background-color: %2;")
                               .arg(text_.name(QColor::HexRgb), background_.name(QColor::HexRgb)));
    button_->update();
}

}  // namespace nvr
