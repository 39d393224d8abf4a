#include "plugin/framework/edit_controls.h"

#include "plugin/framework/setup_interface.h"

namespace setup {

// ---- CNumEdit ----

CNumEdit::CNumEdit(int minimum, int maximum, QWidget* parent)
    : ui::NumberEdit(parent), minimum_(minimum), maximum_(maximum) {}

void CNumEdit::SetRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    rangeOnly_ = true;
    Correct();
    rangeOnly_ = false;
}

void CNumEdit::Correct() {
    QString text = this->text();
    if (!rangeOnly_) {
        text = text.trimmed();
        const char16_t first = text.isEmpty() ? 0 : text[0].unicode();
        if ((first >= u'A' && first <= u'Z') || (first >= u'a' && first <= u'z'))
            setText(QStringLiteral("0"));
    }
    // The work text keeps any letters, so such a text counts as 0 here.
    const int value = TextToInt(text);
    if (value < minimum_) setText(QString::number(minimum_));
    if (value > maximum_) setText(QString::number(maximum_));
}

// ---- CFilterEdit ----

CFilterEdit::CFilterEdit(QWidget* parent, Refused refused) : ui::FilterEdit(parent) {
    const char* initial = refused == Refused::Default ? "<>&|=%+" : "&=%+";
    for (const char* c = initial; *c; ++c)
        refused_[static_cast<unsigned char>(*c)] = true;
    SetFilter([this](char32_t code) { return IsRefused(code); });
    // textEdited comes before textChanged: known_ still holds the text before the edit.
    connect(this, &QLineEdit::textChanged, this, [this] { known_ = text(); });
    connect(this, &QLineEdit::textEdited, this, &CFilterEdit::FilterEdited);
}

bool CFilterEdit::AddFilterChar(unsigned code) {
    if (code > 254) return false;
    refused_[code] = true;
    return true;
}

bool CFilterEdit::IsRefused(char32_t code) const {
    if (code <= 254 && refused_[code]) return true;
    return refuseWide_ && code >= 256;
}

void CFilterEdit::FilterEdited(const QString& edited) {
    // Only what this edit inserted is filtered: text the page set may hold anything.
    qsizetype prefix = 0;
    while (prefix < known_.size() && prefix < edited.size() && known_[prefix] == edited[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < known_.size() - prefix && suffix < edited.size() - prefix &&
           known_[known_.size() - 1 - suffix] == edited[edited.size() - 1 - suffix])
        ++suffix;
    const QString inserted = edited.mid(prefix, edited.size() - prefix - suffix);
    QString kept;
    for (char32_t code : inserted.toUcs4())
        if (!IsRefused(code)) kept += QString::fromUcs4(&code, 1);
    if (kept == inserted) return;
    setText(edited.left(prefix) + kept + edited.right(suffix));
    setCursorPosition(static_cast<int>(prefix + kept.size()));
}

// ---- template entries ----

ui::ControlSpec FilterEditSpec(int id, unsigned style, CFilterEdit::Refused refused) {
    ui::ControlSpec spec{id, ui::Ctl::Custom};
    spec.style = style;
    spec.make = [style, refused](QWidget* parent) {
        auto* edit = new CFilterEdit(parent, refused);
        if (style & ui::kPassword) edit->setEchoMode(QLineEdit::Password);
        edit->setReadOnly(style & ui::kReadOnly);
        return edit;
    };
    return spec;
}

ui::ControlSpec NumEditSpec(int id, int minimum, int maximum, unsigned style) {
    ui::ControlSpec spec{id, ui::Ctl::Custom};
    spec.style = style;
    spec.make = [minimum, maximum, style](QWidget* parent) {
        auto* edit = new CNumEdit(minimum, maximum, parent);
        edit->setReadOnly(style & ui::kReadOnly);
        return edit;
    };
    return spec;
}

}  // namespace setup
