#pragma once
// The two edit controls of the setup pages: CNumEdit keeps a number the user
// typed in its range when it loses the focus; CFilterEdit refuses the characters that would
// break a device's key=value query, typed or pasted.

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

#include <array>
#include <functional>

namespace setup {

class CNumEdit : public ui::NumberEdit {
    Q_OBJECT
public:
    // The bounds only; the text is left alone.
    explicit CNumEdit(int minimum = 0, int maximum = 0, QWidget* parent = nullptr);
    // New bounds; the present text is brought into them (without the trimming
    // and letter steps of a focus change). Hides the base's SetRange.
    void SetRange(int minimum, int maximum);
    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }
    // From now on only digits can be typed, pasted or dropped; text set by the
    // page stays as it is.
    void SetDigitsOnly();

protected:
    // On a focus loss after a user's edit (only then): a value below the
    // minimum becomes the minimum, above the maximum the maximum; anything else
    // stays exactly as typed. In a window of the Pardeen build the blanks are
    // trimmed first and a text starting with an ASCII letter becomes "0".
    void Correct() override;

private:
    int minimum_;
    int maximum_;
    bool rangeOnly_ = false;
};

class CFilterEdit : public ui::FilterEdit {
    Q_OBJECT
public:
    // Which characters are refused from the start.
    enum class Refused {
        // '<', '>', '&', '|' and the query's own '=', '%', '+'
        Default,
        // only '&', '=', '%', '+': free text that goes into a query as it is
        QueryOnly,
        // only '<', '>', '&', '|': text that goes into a query percent-encoded
        Encoded,
    };

    explicit CFilterEdit(QWidget* parent = nullptr, Refused refused = Refused::Default);
    // Refuses one more character code; false (and no change) above 254.
    bool AddFilterChar(unsigned code);
    // On: every character of code 256 and above is refused too.
    void SetRefuseWide(bool on) { refuseWide_ = on; }
    bool IsRefused(char32_t code) const;
    // The user cannot make the text longer than characters (0: no limit); a
    // longer text set by the page is kept whole.
    void SetTypingLimit(int characters) { typingLimit_ = characters; }
    int TypingLimit() const { return typingLimit_; }

private:
    std::array<bool, 255> refused_{};
    bool refuseWide_ = false;
    int typingLimit_ = 0;
};

// Filters every user edit of edit (typed, pasted, dropped): of what the edit
// inserted, the refused characters are dropped, no more are kept than fit
// within limit() characters (0: no limit), and shape (when given) rewrites
// what is kept. Text the page sets may hold anything.
using RefusedTest = std::function<bool(char32_t)>;
using TextShape = std::function<QString(const QString&)>;
void GuardUserEdits(QLineEdit* edit, RefusedTest refused, std::function<int()> limit, TextShape shape = {});

// Template entries that make these controls. A NumEditSpec with ui::kNumber
// accepts digits only (SetDigitsOnly).
ui::ControlSpec FilterEditSpec(int id, unsigned style = 0,
                               CFilterEdit::Refused refused = CFilterEdit::Refused::Default);
ui::ControlSpec NumEditSpec(int id, int minimum, int maximum, unsigned style = 0);
// An entry at a position in dialog units, for templates that place their controls.
inline ui::ControlSpec Placed(ui::ControlSpec spec, ui::DlgRect rect) {
    spec.rect = rect;
    return spec;
}

}  // namespace setup
