#pragma once
// CColorButton: a check box or radio button of a page in colours of its own.
// A style sheet on the control switches the platform style's own colours off
// for it, so the text and background colours given here apply.

#include <QColor>
#include <QPointer>

class QAbstractButton;

namespace ui {
class WndBase;
}

namespace nvr {

class CColorButton {
public:
    CColorButton();

    // Takes over a check box or radio button (one of a dialog's controls).
    void Attach(QAbstractButton* button);
    // The dialog's control id; false when it is no check box or radio button.
    bool SubclassDlgItem(int id, const ui::WndBase& parent);
    QAbstractButton* Button() const { return button_; }

    void SetTextColor(const QColor& colour);
    void SetBkColor(const QColor& colour);
    QColor TextColor() const { return text_; }
    QColor BkColor() const { return background_; }

    // The regular font, and the width of the text in it + 22; the height grows about the middle to the
    // mark's and a line of the text where it is lower.
    void FitToText();

private:
    void Apply();

    QPointer<QAbstractButton> button_;
    QColor text_{Qt::black};
    QColor background_;
};

}  // namespace nvr
