/*
 * Builds and runs a small frameless window for editing one text. The caller sets name before the
 * window opens, OnInitDialog puts it into the edit, and OnOK writes the edit's text back before it
 * ends the dialog. The title bar and both buttons report through OnMessage, which leads them to
 * OnOK or OnCancel.
 */
#include "nvr/cameras/camera_name.h"

#include <QLineEdit>
#include <QPainter>

#include "nvr/controls/dlg_title_bar.h"
#include "nvr/controls/messages.h"
#include "nvr/controls/text_button.h"
#include "nvr/controls/title_strip.h"
#include "nvr/core/dialog_units.h"
#include "nvr/core/multi_lang.h"
#include "nvr/core/painting.h"
#include "nvr/core/text.h"

namespace nvr {

namespace {

constexpr int kCameraNameTitleString = 469;
constexpr int kCameraNameOkString = 55;
constexpr int kCameraNameCancelString = 32;
constexpr int kCameraNameLimit = 63;
const QColor kCameraNameBackground{90, 90, 90};
constexpr std::array<int, 3> kCameraNameButtonImages = {1028, 1028, 1029};

}  // namespace

CCameraName::CCameraName(const CMultiLang& lang, int logoId, QWidget* parent)
    : ui::Dialog(ui::DialogTemplate{kTemplateId, QString(), 0, 0, {}, 0}, parent),
      lang_(lang),
      logoId_(logoId) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(400, TemplateY(89) - 30);
}

bool CCameraName::OnInitDialog() {
    auto* strip = new CDlgTitleBar(this);
    strip->Create(logoId_, CDlgTitleBar::kTemplateId, this);
    strip->setGeometry(0, 0, width(), 23);
    strip->SetTitle(lang_.GetString(kCameraNameTitleString));
    strip->SetTitleColor(kTitleColor);
    strip->show();
    MakeTextButton(this, ui::kIdOk, QPoint(190, 80), kCameraNameButtonImages,
                   lang_.GetString(kCameraNameOkString));
    MakeTextButton(this, ui::kIdCancel, QPoint(290, 80), kCameraNameButtonImages,
                   lang_.GetString(kCameraNameCancelString));
    edit_ = new QLineEdit(this);
    edit_->setGeometry(20, 40, 360, 20);
    edit_->setMaxLength(kCameraNameLimit);
    edit_->setText(QString::fromStdWString(ToWide(name)));
    // Gives the Qt edit its control id within the dialog.
    AttachControl(edit_, kNameEditId);
    edit_->setFocus();
    // False because the focus was set just above; by the Windows dialog convention, true would
    // leave the choice of the focused control to the dialog.
    return false;
}

void CCameraName::OnOK() {
    // The one place that changes name, so leaving by any other way keeps the caller's text.
    name = ToNarrow(edit_->text().toStdWString());
    EndDialog(ui::kIdOk);
}

std::intptr_t CCameraName::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (msg == kWmTitleBarClose) {
        OnCancel();
        return 0;
    }
    // Ends here for every command: one with another id is answered with 0 and does not reach the
    // base class.
    if (msg == kWmCommand) {
        if (LoWord(wParam) == ui::kIdOk) OnOK();
        if (LoWord(wParam) == ui::kIdCancel) OnCancel();
        return 0;
    }
    return ui::Dialog::OnMessage(msg, wParam, lParam);
}

void CCameraName::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    FillDC(painter, kCameraNameBackground);
    DrawBorder(painter);
}

}  // namespace nvr
