#pragma once
// Asks for a device account: user name and password. Run modally on the
// caller's stack; nothing is validated, empty texts are allowed.
//
//   LoginDialog dlg(user, password, parent);
//   if (dlg.DoModal() == ui::kIdOk) use(dlg.UserName(), dlg.Password());

#include "platform/ui/dialog.h"

namespace corvexa {

class CLangIni;

class LoginDialog : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kIdd = 139;
    static constexpr int kIdIdLabel = 1025;
    static constexpr int kIdUserName = 1002;
    static constexpr int kIdPasswordLabel = 1026;
    static constexpr int kIdPassword = 1003;

    // lang: the table the texts come from; null takes the application's
    // (without an application the template's English texts stay).
    LoginDialog(const QString& userName, const QString& password, QWidget* parent = nullptr,
                const CLangIni* lang = nullptr);

    // The given values, replaced by the edits' texts on OK.
    const QString& UserName() const { return userName_; }
    const QString& Password() const { return password_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    QString userName_;
    QString password_;
    const CLangIni* lang_;
};

}  // namespace corvexa
