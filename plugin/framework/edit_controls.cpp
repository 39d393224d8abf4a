/*
 * Keeps what a user types into the setup pages' edits acceptable, by filtering while typing and by
 * correcting a number afterwards. GuardUserEdits works out what an edit inserted and cuts it down,
 * leaving the text around it alone; CFilterEdit and the digits-only mode of CNumEdit both rely on
 * it. CNumEdit::Correct brings a number into its bounds, and SetRange reuses it with the letter
 * step switched off. The two spec functions wrap the controls as template entries.
 */
#include "plugin/framework/edit_controls.h"

#include "plugin/framework/main_dialog.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace setup {

namespace {

// Codes below 0x20 are not refused here. Digits of other scripts are, since only '0' to '9' pass.
bool IsNotDigit(char32_t code) {
    return code >= 0x20 && (code < U'0' || code > U'9');
}

// The Pardeen build's pages trim the text and read a leading letter as 0; the other builds only clamp.
bool UsesLetterRule(const QWidget* edit) {
    // The nearest main dialog above the edit decides; an edit with none above it follows the
    // letter rule.
    for (const QWidget* window = edit->parentWidget(); window; window = window->parentWidget())
        if (const auto* owner = qobject_cast<const CMainDialog*>(window))
            return owner->Build() == PluginBuild::Pardeen;
    return true;
}

}  // namespace

void GuardUserEdits(QLineEdit* edit, RefusedTest refused, std::function<int()> limit, TextShape shape) {
    // Shared by both handlers, so it lives as long as either connection does.
    auto known = std::make_shared<QString>(edit->text());
    // textEdited comes before textChanged: known still holds the text before the edit.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, known] { *known = edit->text(); });
    QObject::connect(edit, &QLineEdit::textEdited, edit, [=](const QString& edited) {
        qsizetype prefix = 0;
        while (prefix < known->size() && prefix < edited.size() && (*known)[prefix] == edited[prefix])
            ++prefix;
        qsizetype suffix = 0;
        // The suffix may not overlap the prefix. When "11" becomes "111", the prefix takes two
        // characters, nothing is left for the suffix, and the inserted text is a single "1".
        while (suffix < known->size() - prefix && suffix < edited.size() - prefix &&
               (*known)[known->size() - 1 - suffix] == edited[edited.size() - 1 - suffix])
            ++suffix;
        const QString inserted = edited.mid(prefix, edited.size() - prefix - suffix);
        QString kept;
        for (char32_t code : inserted.toUcs4())
            if (!refused(code)) kept += QString::fromUcs4(&code, 1);
        // Refused characters are already gone, so they use up no room. With "abc", a limit of 5
        // and "wxyz" pasted at the end, the room is 2 and "wx" is kept. A text already over the
        // limit leaves room 0: it stays whole but takes nothing more.
        const qsizetype room = limit() > 0 ? std::max<qsizetype>(0, limit() - prefix - suffix) : kept.size();
        if (kept.size() > room) kept.truncate(room);
        if (shape) kept = shape(kept);
        if (kept == inserted) return;
        // Still the user's text: a number edit corrects it when left.
        ui::SetUserText(edit, edited.left(prefix) + kept + edited.right(suffix));
        // Puts the cursor behind the kept characters, where the user was typing, rather than at
        // the end of the text.
        edit->setCursorPosition(static_cast<int>(prefix + kept.size()));
    });
}

// ---- CNumEdit ----

CNumEdit::CNumEdit(int minimum, int maximum, QWidget* parent)
    : ui::NumberEdit(parent), minimum_(minimum), maximum_(maximum) {}

void CNumEdit::SetRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    // Set only around this one call, so that Correct clamps without looking at a leading letter.
    rangeOnly_ = true;
    Correct();
    rangeOnly_ = false;
}

void CNumEdit::Correct() {
    QString text = this->text();
    if (!rangeOnly_ && UsesLetterRule(this)) {
        text = text.trimmed();
        const char16_t first = text.isEmpty() ? 0 : text[0].unicode();
        if ((first >= u'A' && first <= u'Z') || (first >= u'a' && first <= u'z'))
            setText(QStringLiteral("0"));
    }
    // The work text keeps any letters, so such a text counts as 0 here.
    const int value = TextToInt(text);
    // With the letter rule and a range of 1 to 10, "abc" first becomes "0" and then "1". A text
    // within the range is not rewritten, so "007" keeps its zeros.
    if (value < minimum_) setText(QString::number(minimum_));
    if (value > maximum_) setText(QString::number(maximum_));
}

void CNumEdit::SetDigitsOnly() {
    SetFilter(IsNotDigit);
    GuardUserEdits(this, IsNotDigit, [] { return 0; });
}

// ---- CFilterEdit ----

CFilterEdit::CFilterEdit(QWidget* parent, Refused refused) : ui::FilterEdit(parent) {
    const char* initial = "<>&|=%+";
    if (refused == Refused::QueryOnly) initial = "&=%+";
    if (refused == Refused::Encoded) initial = "<>&|";
    for (const char* c = initial; *c; ++c)
        refused_[static_cast<unsigned char>(*c)] = true;
    SetFilter([this](char32_t code) { return IsRefused(code); });
    GuardUserEdits(
        this, [this](char32_t code) { return IsRefused(code); }, [this] { return typingLimit_; });
}

bool CFilterEdit::AddFilterChar(unsigned code) {
    // The table has entries for codes 0 to 254, so the check must come before the write.
    if (code > 254) return false;
    refused_[code] = true;
    return true;
}

bool CFilterEdit::IsRefused(char32_t code) const {
    if (code <= 254 && refused_[code]) return true;
    return refuseWide_ && code >= 256;
}

// ---- template entries ----

ui::ControlSpec FilterEditSpec(int id, unsigned style, CFilterEdit::Refused refused) {
    ui::ControlSpec spec{id, ui::Ctl::Custom};
    spec.style = style;
    // The function runs later, when the dialog is built, so it keeps copies of style and refused.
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
        if (style & ui::kNumber) edit->SetDigitsOnly();
        return edit;
    };
    return spec;
}

}  // namespace setup
