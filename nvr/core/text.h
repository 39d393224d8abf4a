#pragma once
// Text conversions of the NVR plug-in: wide text is the windows', narrow text
// the recorder protocol's, in the configured legacy encoding (UTF-8 unless
// set), which stands in for the thread's code page.

#include <cstdarg>
#include <string>

class QComboBox;

namespace ui {
class WndBase;
}

namespace nvr {

// Null gives an empty string; characters the encoding lacks become '?'.
std::wstring ToWide(const char* text);
inline std::wstring ToWide(const std::string& text) {
    return ToWide(text.c_str());
}
std::string ToNarrow(const wchar_t* text);
inline std::string ToNarrow(const std::wstring& text) {
    return ToNarrow(text.c_str());
}
// UTF-8 bytes up to their terminating zero; null gives an empty string.
std::wstring Utf8ToWideText(const char* text);

// printf-style into out, never cut.
void FormatStringA(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A language string with its one "%s" replaced by value as plain text, so
// that neither the string nor the value acts as a format; a string without
// the placeholder stays as it is.
std::wstring FillPlaceholder(const std::wstring& text, const std::wstring& value);

// The text of control id of the window, in the legacy encoding, and back.
std::string GetCtrlTextA(const ui::WndBase& window, int id);
void SetCtrlTextA(const std::string& text, ui::WndBase& window, int id);
std::wstring GetCtrlTextW(const ui::WndBase& window, int id);

// The error value of the list functions.
constexpr int kComboError = -1;
// Selects the first row (from the top) that begins with text, without regard
// to case, and returns its index; kComboError, with the selection unchanged,
// when none does or the text is empty.
int SelectComboStringA(QComboBox* combo, const char* text);
// The text of row position in the legacy encoding; false (out emptied) for a bad row.
bool GetComboTextA(const QComboBox* combo, int position, std::string& out);
// Inserts text at position (-1 or past the end: last) and returns the new
// row's index; kComboError without a combo.
int InsertComboStringA(const char* text, QComboBox* combo, int position);

}  // namespace nvr
