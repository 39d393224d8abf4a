#pragma once
// CLogin: the log-in popup that asks for a new account after the recorder
// refused the dialog's credential. A frameless 276 x 160 window centred on
// the screen with its own loop; the window that opened it takes no input
// meanwhile. Enter is OK anywhere, Tab in the user edit selects the password,
// Esc does nothing.

#include <QPointer>

#include <string>

#include "platform/ui/window.h"

class QEventLoop;
class QLineEdit;

namespace nvr {

class CMultiLang;

class CLogin : public ui::Wnd {
    Q_OBJECT
public:
    static constexpr int kUserEditId = 2000;
    static constexpr int kPasswordEditId = 2001;

    explicit CLogin(const CMultiLang& lang);
    ~CLogin() override;

    // Shows user and password (the user text selected) until OK (1, both
    // read back) or Cancel or the strip's close button (2); owner is disabled
    // meanwhile.
    int RunModal(int logoId, const std::wstring& title, std::wstring& user, std::wstring& password,
                 QWidget* owner);

protected:
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Finish(int result);

    const CMultiLang& lang_;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QEventLoop* loop_ = nullptr;
    int result_ = ui::kIdCancel;
    bool finished_ = false;
};

}  // namespace nvr
