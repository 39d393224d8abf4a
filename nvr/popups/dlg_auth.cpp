/*
 * Runs a modal prompt for a user name and password, with the public strings as both input and
 * output. The caller fills them before the dialog opens, OnInitDialog copies the credential into
 * the edits, and OnOK copies it back before the dialog ends. Button commands and the title strip's
 * close message meet in OnMessage, which turns them into OnOK or OnCancel. The two description
 * lines are painted, not held in controls.
 */
#include "nvr/popups/dlg_auth.h"

#include <QLineEdit>
#include <QPainter>

#include "nvr/controls/dlg_title_bar.h"
#include "nvr/controls/messages.h"
#include "nvr/core/multi_lang.h"
#include "nvr/core/painting.h"
#include "nvr/core/text.h"
#include "nvr/popups/credential_window.h"

namespace nvr {

namespace {

constexpr QSize kAuthSize(276, 180);
constexpr int kAuthStripHeight = 23;
// Applies to prefilled text as well as typing: QLineEdit cuts a longer string when it is set.
constexpr int kAuthTextLimit = 63;

}  // namespace

// The language table is kept by reference and read again at each paint, so it must outlive the
// dialog.
CDlgAuth::CDlgAuth(const CMultiLang& lang, int logoId, QWidget* parent)
    : ui::Dialog(ui::DialogTemplate{kTemplateId, QString(), 0, 0, {}, 0}, parent),
      lang_(lang),
      logoId_(logoId) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(kAuthSize);
}

bool CDlgAuth::OnInitDialog() {
    auto* strip = new CDlgTitleBar(this);
    strip->Create(logoId_, CDlgTitleBar::kTemplateId, this);
    strip->setGeometry(0, 0, width(), kAuthStripHeight);
    strip->SetTitle(lang_.GetString(kCredentialTitleString));
    strip->SetTitleColor(kTitleColor);
    strip->show();
    userEdit_ = MakeCredentialEdit(this, kUserEditId, QRect(100, 81, 156, 20), kAuthTextLimit);
    passwordEdit_ = MakeCredentialEdit(this, kPasswordEditId, QRect(100, 106, 156, 20), kAuthTextLimit);
    userEdit_->setText(QString::fromStdWString(ToWide(user)));
    passwordEdit_->setText(QString::fromStdWString(ToWide(password)));
    passwordEdit_->setEchoMode(QLineEdit::Password);
    MakeCredentialButtons(this, lang_, 143);
    userEdit_->setFocus();
    return false;
}

void CDlgAuth::OnOK() {
    // Both strings are stored before EndDialog, so the caller finds them ready once the modal run
    // returns.
    user = ToNarrow(userEdit_->text().toStdWString());
    password = ToNarrow(passwordEdit_->text().toStdWString());
    EndDialog(ui::kIdOk);
}

std::intptr_t CDlgAuth::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (msg == kWmTitleBarClose) {
        OnCancel();
        return 0;
    }
    if (msg == kWmCommand) {
        if (LoWord(wParam) == kCredentialOkId) OnOK();
        if (LoWord(wParam) == kCredentialCancelId) OnCancel();
        // Other command ids are consumed here too and do not reach the base class.
        return 0;
    }
    return ui::Dialog::OnMessage(msg, wParam, lParam);
}

void CDlgAuth::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintCredentialBackground(painter, rect());
    const int flags = Qt::AlignLeft;
    // The two lines share the edge at y 47, and at a width of 276 both run from x 10 to 266.
    DrawLabel(ToWide(firstLine), painter, Rect{10, 27, width() - 10, 47}, nullptr, flags);
    DrawLabel(L"(" + ToWide(secondLine) + L")", painter, Rect{10, 47, width() - 10, 67}, nullptr, flags);
    PaintCredentialLabels(painter, lang_, QRect(QPoint(10, 82), QPoint(89, 99)),
                          QRect(QPoint(10, 107), QPoint(89, 124)));
}

}  // namespace nvr
