/*
 * Bridges the narrow text of the recorder protocol and the wide text of the controls. Conversions
 * go through ToWide or ToNarrow, so the control and combo helpers share one encoding rule and
 * reach Qt by way of std::wstring. Functions that take or return a combo row count from 0.
 */
#include "nvr/core/text.h"

#include <QComboBox>

#include "platform/text/helpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace nvr {

std::wstring ToWide(const char* text) {
    return platform::text::AnsiToWide(text);
}

std::string ToNarrow(const wchar_t* text) {
    return platform::text::WideToAnsi(text);
}

std::wstring Utf8ToWideText(const char* text) {
    return platform::text::Utf8ToWide(text);
}

void FormatStringA(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    platform::text::FormatStdStringV(out, format, args);
    va_end(args);
}

std::string GetCtrlTextA(const ui::WndBase& window, int id) {
    return ToNarrow(GetCtrlTextW(window, id));
}

void SetCtrlTextA(const std::string& text, ui::WndBase& window, int id) {
    window.SetDlgItemText(id, QString::fromStdWString(ToWide(text)));
}

std::wstring GetCtrlTextW(const ui::WndBase& window, int id) {
    return window.GetDlgItemText(id).toStdWString();
}

int SelectComboStringA(QComboBox* combo, const char* text) {
    // An empty text must stop here: every row begins with it, so the search would select row 0.
    if (combo == nullptr || text == nullptr || *text == '\0') return kComboError;
    const QString wanted = QString::fromStdWString(ToWide(text));
    for (int i = 0; i < combo->count(); ++i) {
        // A prefix is enough, so row order matters: "Ch1" against the rows "Ch10", "Ch1" selects
        // row 0.
        if (combo->itemText(i).startsWith(wanted, Qt::CaseInsensitive)) {
            ui::SetCurSel(combo, i);
            return i;
        }
    }
    return kComboError;
}

bool GetComboTextA(const QComboBox* combo, int position, std::string& out) {
    out.clear();
    if (combo == nullptr || position < 0 || position >= combo->count()) return false;
    out = ToNarrow(combo->itemText(position).toStdWString());
    return true;
}

int InsertComboStringA(const char* text, QComboBox* combo, int position) {
    if (combo == nullptr) return kComboError;
    return ui::InsertString(combo, position, QString::fromStdWString(ToWide(text)));
}

std::wstring FillPlaceholder(const std::wstring& text, const std::wstring& value) {
    const size_t at = text.find(L"%s");
    if (at == std::wstring::npos) return text;
    // With "Port %s used" and "80", at is 5: "Port " + "80" + " used", the 2 skipping the
    // placeholder. The value is not searched again, so a "%s" inside it stays.
    return text.substr(0, at) + value + text.substr(at + 2);
}

}  // namespace nvr
