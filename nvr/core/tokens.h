#pragma once
// The recorder's replies as key=value tokens, and the string lists they are
// split into. Keys compare without regard to case.

#include <memory>
#include <string>
#include <vector>

namespace nvr {

class CTokenA {
public:
    CTokenA() = default;
    explicit CTokenA(const std::string& text) { Parse(text); }
    virtual ~CTokenA() = default;
    CTokenA(const CTokenA&) = default;
    CTokenA& operator=(const CTokenA&) = default;

    // Key: the first run of characters other than "=" (leading "=" skipped);
    // value: the next such run, empty when there is none. An empty text
    // leaves the token as it was.
    void Parse(const std::string& text);

    std::string key;
    std::string value;
};

// Pieces of a text between delimiters; empty pieces never appear.
class CStrListA {
public:
    virtual ~CStrListA() = default;
    // The maximal runs of characters that are not in delimiters, replacing
    // the old contents; returns their count (0 for none).
    int Split(const std::string& text, const char* delimiters);
    int Count() const { return static_cast<int>(items_.size()); }
    // Item i, or "" outside 0..Count()-1.
    const std::string& GetAt(int i) const;
    const std::vector<std::string>& Items() const { return items_; }

private:
    std::vector<std::string> items_;
};

// Lines of a wide text: split at runs of CR and LF.
class CStrListW {
public:
    virtual ~CStrListW() = default;
    int Split(const std::wstring& text);
    int Count() const { return static_cast<int>(items_.size()); }
    const std::wstring& GetAt(int i) const;
    const std::vector<std::wstring>& Items() const { return items_; }

private:
    std::vector<std::wstring> items_;
};

using TokenTable = std::vector<CTokenA>;

// Case-insensitive comparison of keys and reply codes (ASCII letters only).
bool EqualsNoCase(const std::string& a, const std::string& b);

// One token per piece; null unless the first value is "200" (any case).
std::unique_ptr<TokenTable> TokenTableFromList(const CStrListA& list);
// The value of the first token whose key matches; a shared empty string when
// the table is absent or has no such key.
const std::string& TokenTableGet(const TokenTable* table, const std::string& key);
const std::string& TokenTableGet(const TokenTable* table, const std::wstring& key);
// Replaces the value of the first matching key: 1, or 0 when absent.
int TokenTableSet(TokenTable* table, const std::string& key, const std::string& value);
int TokenTableSet(TokenTable* table, const std::wstring& key, const std::string& value);
int TokenTableSet(TokenTable* table, const std::wstring& key, const std::wstring& value);

}  // namespace nvr
