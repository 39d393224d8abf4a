/*
 * Remembers the recorder's text beside the field texts it produced, and compares the fields to
 * tell whether they were edited.
 */
#include "nvr/controls/edit2.h"

namespace nvr {

void CIPAddressCtrl2::ShowRecorderText(const std::string& text) {
    ClearAddress();
    SetText(QString::fromStdString(text));
    kept_ = text;
    shown_ = FieldTexts();
}

std::string CIPAddressCtrl2::RecorderText() const {
    if (FieldTexts() == shown_) return kept_;
    return IsBlank() ? std::string() : Text().toStdString();
}

// The dot after each field keeps the boundaries: "1", "23" and "12", "3" give different texts.
QString CIPAddressCtrl2::FieldTexts() const {
    QString texts;
    for (int i = 0; i < 4; ++i)
        texts += Field(i)->text() + u'.';
    return texts;
}

}  // namespace nvr
