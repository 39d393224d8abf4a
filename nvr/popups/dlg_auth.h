#pragma once
// CDlgAuth: the camera credential dialog (template 1075) that the camera
// pages run modally after filling its texts: two description lines, the
// second in parentheses, and the user name and password edits (1012, 1013).
// Enter or OK takes both edits; Cancel, Esc and the strip's close button
// leave the texts as they were.

#include <string>

#include "platform/ui/dialog.h"

class QLineEdit;

namespace nvr {

class CMultiLang;

class CDlgAuth : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1075;
    static constexpr int kUserEditId = 1012;
    static constexpr int kPasswordEditId = 1013;

    CDlgAuth(const CMultiLang& lang, int logoId, QWidget* parent = nullptr);

    std::string firstLine;
    std::string secondLine;
    std::string user;
    std::string password;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    const CMultiLang& lang_;
    int logoId_;
    QLineEdit* userEdit_ = nullptr;
    QLineEdit* passwordEdit_ = nullptr;
};

}  // namespace nvr
