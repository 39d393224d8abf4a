/*
 * Gives two line edits a character test and applies it on two routes. Key presses first meet
 * keyPressEvent, which deals with the clipboard shortcuts, and then go on to the base edit with
 * the filter set in the constructor. That filter answers true for a character to refuse, the
 * reverse of Allows and Matches. The same test goes to setup::GuardUserEdits together with a
 * length limit. The spec functions at the end wrap the edits for use in dialog templates.
 */
#include "plugin/ostrel/restricted_edits.h"

#include "plugin/framework/edit_controls.h"

#include <QKeyEvent>

namespace ostrel {

namespace {

// The control character a clipboard shortcut types, or 0.
char32_t ShortcutCharacter(const QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) return 3;
    // Ctrl with a letter types the letter's place in the alphabet: C is 3, V is 22, X is 24.
    if (event->matches(QKeySequence::Paste)) return 22;
    if (event->matches(QKeySequence::Cut)) return 24;
    return 0;
}

bool IsLatinLetterOrDigit(char32_t code) {
    return (code >= U'A' && code <= U'Z') || (code >= U'a' && code <= U'z') || (code >= U'0' && code <= U'9');
}

// Input methods stay out of the way: the text is Latin only.
void AskForLatinInput(QWidget* edit) {
    edit->setInputMethodHints(edit->inputMethodHints() | Qt::ImhLatinOnly);
}

}  // namespace

// ---- CAllowEdit ----

CAllowEdit::CAllowEdit(QWidget* parent) : ui::FilterEdit(parent) {
    AskForLatinInput(this);
    SetFilter([](char32_t code) { return !Allows(code); });
    // The limit and the case are read through this at call time, so SetTypingLimit and
    // SetUpperCase work after construction.
    setup::GuardUserEdits(
        this, [](char32_t code) { return !Allows(code); }, [this] { return typingLimit_; },
        [this](const QString& kept) { return upperCase_ ? kept.toUpper() : kept; });
}

bool CAllowEdit::Allows(char32_t code) {
    // 8, 9 and 27 are backspace, tab and escape.
    return code == 8 || code == 9 || code == 27 || code == U' ' || IsLatinLetterOrDigit(code);
}

void CAllowEdit::keyPressEvent(QKeyEvent* event) {
    if (ShortcutCharacter(event)) {
        event->accept();
        return;
    }
    const QString typed = event->text();
    // Only text that changes in upper case is inserted here: "a" goes in as "A", while "A", "7"
    // and backspace take the base route.
    if (upperCase_ && !typed.isEmpty() && typed != typed.toUpper() && Allows(typed.front().unicode())) {
        insert(typed.toUpper());
        event->accept();
        return;
    }
    ui::FilterEdit::keyPressEvent(event);
}

// ---- CRegexEdit ----

CRegexEdit::CRegexEdit(int maximumLength, QWidget* parent)
    : ui::FilterEdit(parent), maximumLength_(maximumLength) {
    // A typed character at the maximum length is refused, even over a selection.
    SetFilter(
        [this](char32_t code) { return code != 8 && (text().size() >= maximumLength_ || !Matches(code)); });
    setup::GuardUserEdits(
        this, [this](char32_t code) { return !Matches(code); }, [this] { return maximumLength_; });
}

void CRegexEdit::SetPattern(const std::string& pattern) {
    // A malformed pattern throws std::regex_error here, before the old pattern or the flag
    // changes.
    pattern_ = std::regex(pattern, std::regex::ECMAScript);
    hasPattern_ = true;
}

bool CRegexEdit::Matches(char32_t code) const {
    if (code == 8) return true;
    if (!hasPattern_) return false;
    const std::string narrow = QString::fromUcs4(&code, 1).toStdString();
    // A search needs one hit inside a single character, so "[0-9]" takes "7" but "[0-9]{2}" takes
    // no digit.
    return std::regex_search(narrow, pattern_);
}

void CRegexEdit::keyPressEvent(QKeyEvent* event) {
    if (const char32_t code = ShortcutCharacter(event)) {
        // The pattern "[a-z]" refuses all three shortcuts, since 3, 22 and 24 are not letters;
        // "[^0-9]" lets them through below the maximum length.
        const bool refused = text().size() >= maximumLength_ || !Matches(code);
        if (refused) {
            event->accept();
            return;
        }
    }
    ui::FilterEdit::keyPressEvent(event);
}

// ---- template entries ----

ui::ControlSpec AllowEditSpec(int id, bool upperCase) {
    ui::ControlSpec spec{id, ui::Ctl::Custom};
    spec.make = [upperCase](QWidget* parent) {
        auto* edit = new CAllowEdit(parent);
        edit->SetUpperCase(upperCase);
        return edit;
    };
    return spec;
}

ui::ControlSpec RegexEditSpec(int id, int maximumLength) {
    ui::ControlSpec spec{id, ui::Ctl::Custom};
    // The new edit has no pattern, so it refuses everything but backspace until SetPattern is
    // called.
    spec.make = [maximumLength](QWidget* parent) { return new CRegexEdit(maximumLength, parent); };
    return spec;
}

}  // namespace ostrel
