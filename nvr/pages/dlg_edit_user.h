#pragma once
// CDlgEditUser (template 1094): one recorder account added or edited in a
// modal dialog. The id must be a letter or digit followed by up to 30
// letters, digits or underscores; the password must be given (also when
// editing) and typed twice alike; a new id must not be taken, whatever the
// letter case. A guest has no rights.

#include <array>
#include <string>

#include "platform/ui/dialog.h"

class QComboBox;
class QLineEdit;

namespace nvr {

class CMultiLang;

struct CUser {
    std::string id;  // empty: a free slot
    std::string password;
    int level = 0;  // 0 guest, 1 operator, 2 administrator
    int playback = 0;
    int ptz = 0;
    int backup = 0;
    bool operator==(const CUser&) const = default;
};

inline constexpr int kUserSlots = 10;
using UserSlots = std::array<CUser, kUserSlots>;

// A level's name in the language table ("Guest", "Operator", "Administrator"); "" outside 0..2.
std::wstring UserLevelName(const CMultiLang& lang, int level);

class CDlgEditUser : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1094;
    static constexpr int kIdEditId = 1012;
    static constexpr int kPasswordEditId = 1013;
    static constexpr int kConfirmEditId = 1014;
    static constexpr int kLevelListId = 1078;
    static constexpr int kPlaybackId = 1077;
    static constexpr int kPtzId = 1072;
    static constexpr int kBackupId = 1073;

    // Add mode: existing holds the ten slots an id must not repeat; edit
    // mode (existing null): user is the record shown. OK leaves the result in user.
    CDlgEditUser(const CMultiLang& lang, int logoId, const UserSlots* existing, QWidget* parent = nullptr);

    CUser user;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void MakeRightsBoxes();
    void EnableRights();
    // A message with string id; the edit given (if any) gets the focus and its text selected.
    void Refuse(int stringId, QLineEdit* focus);
    bool IsTaken(const std::string& id) const;

    const CMultiLang& lang_;
    int logoId_;
    const UserSlots* existing_;
    // Where the field labels end and the fields begin: 136 and 145, further right where a translation
    // needs it.
    int labelRight_ = 136;
    int fieldLeft_ = 145;
    QLineEdit* idEdit_ = nullptr;
    QLineEdit* passwordEdit_ = nullptr;
    QLineEdit* confirmEdit_ = nullptr;
    QComboBox* levelList_ = nullptr;
};

}  // namespace nvr
