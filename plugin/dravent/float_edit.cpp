#include "plugin/dravent/float_edit.h"

#include <QRegularExpressionValidator>

namespace dravent {

CFloatEdit::CFloatEdit(QWidget* parent)
    : QLineEdit(parent), validator_(new QRegularExpressionValidator(this)) {
    setValidator(validator_);
    AdmitMinus(false);
}

void CFloatEdit::AdmitMinus(bool minus) {
    const QString digits = QStringLiteral("\\d{0,9}(\\.\\d{0,4})?");
    validator_->setRegularExpression(QRegularExpression(minus ? "-?" + digits : digits));
}

void CFloatEdit::SetRange(float minimum, float maximum) {
    bounded_ = true;
    minimum_ = minimum;
    maximum_ = maximum;
    AdmitMinus(minimum < 0);
}

void CFloatEdit::SetUnbounded() {
    bounded_ = false;
    AdmitMinus(true);
}

void CFloatEdit::SetValue(float value) {
    setText(Format(value));
    setValue_ = value;
    setText_ = text();
}

float CFloatEdit::Value() const {
    // Shown with four decimals at most: until the text is edited the value set goes back exactly.
    return text() == setText_ ? setValue_ : text().toFloat();
}

QString CFloatEdit::Format(float value) {
    QString text = QString::number(static_cast<double>(value), 'f', 4);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

void CFloatEdit::focusOutEvent(QFocusEvent* event) {
    // Only a text the user changed from the one the page set: passing through, or a digit typed
    // and deleted again, is not an edit, and the device's value stays as it holds it.
    if (bounded_ && isModified() && text() != setText_) {
        const float value = Value();
        if (value < minimum_) SetValue(minimum_);
        if (value > maximum_) SetValue(maximum_);
    }
    QLineEdit::focusOutEvent(event);
}

ui::ControlSpec FloatEditSpec(int id, ui::DlgRect rect) {
    ui::ControlSpec spec{id, ui::Ctl::Custom, {}, rect};
    spec.make = [](QWidget* parent) { return new CFloatEdit(parent); };
    return spec;
}

}  // namespace dravent
