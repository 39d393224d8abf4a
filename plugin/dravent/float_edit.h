#pragma once
// The number edit of the imaging page: up to 9 digits before and 4 after the
// decimal point, a minus sign only where the range reaches below 0, and a
// value the user edited brought to the nearer bound when the edit loses the
// focus (a text the page set stays as shown, even after keys that left it so).

#include "platform/ui/dialog.h"

#include <QLineEdit>

class QRegularExpressionValidator;

namespace dravent {

class CFloatEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CFloatEdit(QWidget* parent = nullptr);

    // Values from minimum to maximum; a minus sign can be typed only when minimum < 0.
    void SetRange(float minimum, float maximum);
    // No bounds; a minus sign can be typed.
    void SetUnbounded();
    void SetValue(float value);
    // The number shown (the value set, exactly, while its text stands); 0 for a text that is none ("", "-").
    float Value() const;

    // The text of a value: at most 4 decimals, no trailing zeros.
    static QString Format(float value);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void AdmitMinus(bool minus);

    QRegularExpressionValidator* validator_;
    bool bounded_ = false;
    float minimum_ = 0;
    float maximum_ = 0;
    float setValue_ = 0;
    QString setText_;
};

// A template entry for a CFloatEdit.
ui::ControlSpec FloatEditSpec(int id, ui::DlgRect rect);

}  // namespace dravent
