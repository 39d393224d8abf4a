#pragma once
// A dialog that lives inside the tool bar: painted with the bars' gradient,
// never closed by Enter or Escape.

#include "platform/ui/dialog.h"

class QPainter;
class QRect;

namespace corvexa {

// The bars' background: light blue at the top to a deeper blue below.
void PaintBarGradient(QPainter& painter, const QRect& area);

class ToolBarDialog : public ui::Dialog {
    Q_OBJECT
public:
    explicit ToolBarDialog(ui::DialogTemplate tpl, QWidget* parent = nullptr);

protected:
    void OnOK() override {}
    void OnCancel() override {}
    bool PreTranslateKey(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace corvexa
