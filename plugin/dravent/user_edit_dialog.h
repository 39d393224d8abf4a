#pragma once
// Asks for one user's name, password and level. Adding: an empty name and
// "Admin". Editing: the name is read-only, the password starts empty (empty
// keeps the device's), and a level that no row shows is kept until the user
// picks one. Opened again after a save that was not made, it holds the
// user's entries.

#include "platform/ui/dialog.h"

namespace dravent {

// The levels in list order: each row's position is its tt__UserLevel.
extern const char* const kUserLevelTexts[5];
// The text of a level; empty for one outside the list.
QString UserLevelText(int level);

class UserEditDlg : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1011;
    static constexpr int kIdName = 1098;
    static constexpr int kIdPassword = 1099;
    static constexpr int kIdLevel = 1100;

    // An empty name: adding.
    UserEditDlg(QWidget* owner, const QString& name, int level);
    // With entries made before: adding keeps the name editable.
    UserEditDlg(QWidget* owner, bool adding, const QString& name, const QString& password, int level);

    // After kIdOk.
    const QString& Name() const { return name_; }
    const QString& Password() const { return password_; }
    int Level() const { return level_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    QString name_, password_;
    int level_;
    bool adding_;
};

}  // namespace dravent
