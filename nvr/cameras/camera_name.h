#pragma once
// CCameraName (template 1007): the small modal window in which the user types
// a camera's name. OK gives back the edit's text as it is, empty included;
// Cancel leaves the name as it was.

#include <string>

#include "platform/ui/dialog.h"

class QLineEdit;

namespace nvr {

class CMultiLang;

class CCameraName : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1007;
    static constexpr int kNameEditId = 1012;

    CCameraName(const CMultiLang& lang, int logoId, QWidget* parent = nullptr);

    std::string name;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    const CMultiLang& lang_;
    int logoId_;
    QLineEdit* edit_ = nullptr;
};

}  // namespace nvr
