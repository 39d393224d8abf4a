/*
 * Asks for an account in a top-level window that blocks its caller through a local event loop.
 * RunModal fills the edits, shows the window and waits; a button, the strip or the Enter key leads
 * to Finish, which records the result and ends the loop. RunModal then restores the owner and
 * copies the edits out only for OK. The edits and buttons live as long as the window, while the
 * title strip belongs to one run.
 */
#include "nvr/popups/login_popup.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>

#include "nvr/controls/messages.h"
#include "nvr/controls/popup_title_bar.h"
#include "nvr/popups/credential_window.h"

namespace nvr {

namespace {

constexpr QSize kLoginSize(276, 160);
constexpr int kStripHeight = 23;
constexpr int kUserLimit = 31;
constexpr int kPasswordLimit = 32;

}  // namespace

CLogin::CLogin(const CMultiLang& lang)
    : ui::Wnd(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), lang_(lang) {
    setFixedSize(kLoginSize);
    user_ = MakeCredentialEdit(this, kUserEditId, QRect(110, 44, 140, 20), kUserLimit);
    password_ = MakeCredentialEdit(this, kPasswordEditId, QRect(110, 74, 140, 20), kPasswordLimit);
    password_->setEchoMode(QLineEdit::Password);
    user_->installEventFilter(this);
    MakeCredentialButtons(this, lang_, 112);
}

CLogin::~CLogin() {
    if (loop_) loop_->exit();
}

int CLogin::RunModal(int logoId, const std::wstring& title, std::wstring& user, std::wstring& password,
                     QWidget* owner) {
    // Logo and title come with the call, so the strip is made anew and deleted at the end;
    // otherwise a second run would stack another on top. As a child of a hidden window it appears
    // with show().
    auto* strip = new CTitleBarPopup(this);
    strip->Create(logoId, title, this);
    strip->setGeometry(0, 0, width(), kStripHeight);
    user_->setText(QString::fromStdWString(user));
    password_->setText(QString::fromStdWString(password));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // A QPointer turns null if the owner is destroyed while the loop runs, which keeps the later
    // setEnabled from touching a dead widget.
    QPointer<QWidget> disabled(owner);
    if (disabled) disabled->setEnabled(false);
    // Showing may already deliver events: an answer given then ends the run.
    QEventLoop loop;
    loop_ = &loop;
    // Cancel is preset, so a loop that ends without Finish leaves the caller's strings untouched.
    result_ = ui::kIdCancel;
    finished_ = false;
    setWindowModality(Qt::ApplicationModal);
    show();
    activateWindow();
    user_->setFocus();
    user_->selectAll();
    // Calling exit() on a loop that has not started does not stop a later exec(), so the flag has
    // to be tested here.
    if (!finished_) loop.exec(QEventLoop::DialogExec);
    // Cleared while the local loop still exists, so that a late Finish cannot reach it.
    loop_ = nullptr;
    hide();
    if (disabled) disabled->setEnabled(true);
    delete strip;
    if (result_ == ui::kIdOk) {
        user = user_->text().toStdWString();
        password = password_->text().toStdWString();
    }
    return result_;
}

void CLogin::Finish(int result) {
    result_ = result;
    finished_ = true;
    if (loop_) loop_->exit();
}

std::intptr_t CLogin::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (msg == kWmCommand) {
        const int id = LoWord(wParam);
        if (id == kCredentialOkId) Finish(ui::kIdOk);
        if (id == kCredentialCancelId || id == kCloseButtonId) Finish(ui::kIdCancel);
        return 0;
    }
    return ui::Wnd::OnMessage(msg, wParam, lParam);
}

// Receives the keys that the focused child leaves unhandled; accepting them all keeps them from
// travelling further.
void CLogin::keyPressEvent(QKeyEvent* event) {
    // Enter from any control is OK; Esc is taken and does nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) Finish(ui::kIdOk);
    event->accept();
}

// Tab has to be caught before the edit sees it, because Qt would use it for its own focus change.
// Returning true suppresses that move; Shift+Tab is a different key code and passes through.
bool CLogin::eventFilter(QObject* watched, QEvent* event) {
    if (watched == user_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
        password_->setFocus(Qt::TabFocusReason);
        password_->selectAll();
        return true;
    }
    return ui::Wnd::eventFilter(watched, event);
}

void CLogin::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintCredentialBackground(painter, rect());
    PaintCredentialLabels(painter, lang_, QRect(QPoint(16, 46), QPoint(95, 63)),
                          QRect(QPoint(16, 74), QPoint(95, 91)));
}

}  // namespace nvr
