#pragma once
// CEdit2 and CIPAddressCtrl2: the pages' one-line edit and IPv4 address
// control (CComboBox2 is their drop-down list).
//
// An address control keeps the recorder's text it was given: until the user
// changes a field it gives that text back as it came, so a text the control
// cannot show (empty, not dotted, "010" written with a leading zero) is never
// replaced by what the fields happen to read.

#include <string>

#include "platform/ui/controls.h"

namespace nvr {

class CEdit2 : public ui::FilterEdit {
    Q_OBJECT
public:
    explicit CEdit2(QWidget* parent = nullptr) : ui::FilterEdit(parent) {}
};

class CIPAddressCtrl2 : public ui::IpAddressCtrl {
    Q_OBJECT
public:
    explicit CIPAddressCtrl2(QWidget* parent = nullptr) : ui::IpAddressCtrl(parent) {}

    // Shows a dotted address (anything else leaves the fields empty) and keeps text.
    void ShowRecorderText(const std::string& text);
    // The kept text while the fields are as shown; else their dotted text, or
    // "" when all four are empty.
    std::string RecorderText() const;

private:
    QString FieldTexts() const;

    std::string kept_;
    QString shown_;
};

}  // namespace nvr
