/*
 * Turns calls on test doubles into lines of text in a file. Callers convert their arguments with
 * Text, Pointer and Number and pass them in order to Record, which escapes the values and appends
 * the line. The file is looked up, opened and closed on every call, so no state is kept between
 * calls. A failed open or write is passed over silently, so it does not disturb the program under
 * test.
 */
#include "tests/doubles/double_record.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace doubles {

namespace {

// Keeps a value from breaking the line format. The backslash is doubled so that a real backslash
// followed by n stays distinct from an escaped line end.
std::string Escape(const std::string& value) {
    std::string out;
    for (char c : value) {
        if (c == '|')
            out += "\\x7c";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

// Appends one code point in one to four bytes. For example 0xE9 takes the second branch and gives
// 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

void Record(const char* library, const char* function, const Args& args) {
    const char* file = std::getenv("CORVEXA_DOUBLE_RECORD");
    if (!file || !*file) return;
    std::string line = std::string(library) + "|" + function;
    // Only values are escaped; library, function and argument names must be free of '|' and line
    // ends.
    for (const auto& [name, value] : args)
        line += "|" + name + "=" + Escape(value);
    line += "\n";
    // One write per line with O_APPEND: lines of concurrent callers never mix.
    const int fd = open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const ssize_t written = write(fd, line.data(), line.size());
    (void)written;
    close(fd);
}

std::string Text(const char* text) {
    return text ? std::string(text) : std::string("(null)");
}

std::string Text(const wchar_t* text) {
    if (!text) return "(null)";
    std::string out;
    for (; *text; ++text)
        AppendUtf8(out, static_cast<char32_t>(*text));
    return out;
}

std::string Text(const std::wstring& text) {
    // Going through the C string ends the text at the first null character, even if the string is
    // longer.
    return Text(text.c_str());
}

std::string Pointer(const void* pointer) {
    // Null is handled above because "%p" prints it differently from one C library to another.
    if (!pointer) return "0";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%p", pointer);
    return buffer;
}

std::string Number(long long value) {
    return std::to_string(value);
}

}  // namespace doubles
