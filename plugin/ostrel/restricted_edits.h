#pragma once
// Two edits for titles and names that take only some characters from the
// user: CAllowEdit Latin letters, digits and space; CRegexEdit a character
// that matches a pattern, up to a length. Typed, pasted and dropped text is
// filtered alike; text set by the program never is.

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

#include <regex>
#include <string>

namespace ostrel {

class CAllowEdit : public ui::FilterEdit {
    Q_OBJECT
public:
    explicit CAllowEdit(QWidget* parent = nullptr);
    // Typed and pasted letters are shown in upper case.
    void SetUpperCase(bool on) { upperCase_ = on; }
    // The user cannot make the text longer than characters (0: no limit); a
    // longer text set by the program is kept whole.
    void SetTypingLimit(int characters) { typingLimit_ = characters; }
    int TypingLimit() const { return typingLimit_; }
    static bool Allows(char32_t code);

protected:
    // Copy, cut and paste shortcuts do nothing.
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool upperCase_ = false;
    int typingLimit_ = 0;
};

class CRegexEdit : public ui::FilterEdit {
    Q_OBJECT
public:
    explicit CRegexEdit(int maximumLength, QWidget* parent = nullptr);
    // ECMAScript grammar; searched in each character as UTF-8 text.
    void SetPattern(const std::string& pattern);
    // Whether the character, taken alone, holds a match (backspace always does).
    bool Matches(char32_t code) const;

protected:
    // A shortcut that would copy, cut or paste is the character it stands for.
    void keyPressEvent(QKeyEvent* event) override;

private:
    int maximumLength_;
    std::regex pattern_;
    bool hasPattern_ = false;
};

// Template entries that make these edits.
ui::ControlSpec AllowEditSpec(int id, bool upperCase = false);
ui::ControlSpec RegexEditSpec(int id, int maximumLength);

}  // namespace ostrel
