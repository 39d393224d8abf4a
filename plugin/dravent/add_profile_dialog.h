#pragma once
// Asks for a new media profile's name and token; the token follows every
// change of the name until the user types one of its own.

#include "platform/ui/dialog.h"

namespace dravent {

class AddProfileDlg : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1013;
    static constexpr int kIdName = 1103;
    static constexpr int kIdToken = 1104;

    explicit AddProfileDlg(QWidget* owner);

    // After kIdOk.
    const QString& Name() const { return name_; }
    const QString& Token() const { return token_; }

protected:
    void OnOK() override;

private:
    QString name_, token_;
};

}  // namespace dravent
