#pragma once
// The recorder's replies as key=value tokens, and the string lists they are
// split into. Keys compare without regard to case.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace nvr {

// The most pieces of one recorder reply that are read. No page of a
// 32-channel recorder comes near it, and it bounds what a reply costs: a
// 16 MiB reply of "a&" would otherwise become eight million tokens (about 90
// bytes of memory for every byte of the reply).
inline constexpr size_t kMaxReplyPieces = 16384;

// The one piece rule of every recorder read (a page, a command's or a write's
// answer, the log-in check, the lines of "/config.txt"): hands take each run
// of characters that are not in delimiters, in order, and returns their count
// (0 for none), or -1 when there are more than kMaxReplyPieces: such a reply
// is a failed read, whatever take was handed. take may be empty (a count).
int ForEachReplyPiece(const std::string& reply, const char* delimiters,
                      const std::function<void(std::string&&)>& take);
// Hands take the first most runs of characters of text that are not in
// delimiters, in order: true when another followed (nothing past it is read).
bool ForEachPiece(const std::string& text, const char* delimiters, size_t most,
                  const std::function<void(std::string&&)>& take);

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
    // the old contents; returns their count (0 for none). With most, only the
    // first most runs are kept, and Cut() tells that more followed.
    int Split(const std::string& text, const char* delimiters);
    int Split(const std::string& text, const char* delimiters, size_t most);
    // A recorder reply's pieces by ForEachReplyPiece: their count, or -1 with
    // none kept (Cut() true) past kMaxReplyPieces.
    int SplitReply(const std::string& reply, const char* delimiters);
    int Count() const { return static_cast<int>(items_.size()); }
    bool Cut() const { return cut_; }
    // Item i, or "" outside 0..Count()-1.
    const std::string& GetAt(int i) const;
    const std::vector<std::string>& Items() const { return items_; }

private:
    std::vector<std::string> items_;
    bool cut_ = false;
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

// Tokens in reply order, with an index of each key's first token, so that a
// reply of n entries is read in linear time, however many keys each asks.
class TokenTable {
public:
    // One token from a "key=value" piece.
    void Add(const std::string& piece);
    // The token as it is (a value may hold "=").
    void Add(const CTokenA& token);
    size_t size() const { return tokens_.size(); }
    bool empty() const { return tokens_.empty(); }
    const CTokenA& operator[](size_t i) const { return tokens_[i]; }
    const CTokenA& front() const { return tokens_.front(); }
    std::vector<CTokenA>::const_iterator begin() const { return tokens_.begin(); }
    std::vector<CTokenA>::const_iterator end() const { return tokens_.end(); }
    // The first token whose key matches (any case), or null.
    const CTokenA* Find(const std::string& key) const;
    CTokenA* Find(const std::string& key);

private:
    std::vector<CTokenA> tokens_;
    std::unordered_map<std::string, size_t> first_;  // lower-case key -> index
};

// Told every key looked up in any table while set (null: none); the test
// build learns from it which keys each page reads.
using TokenKeyWatch = void (*)(const char* key);
void SetTokenKeyWatch(TokenKeyWatch watch);

// Case-insensitive comparison of keys and reply codes (ASCII letters only).
bool EqualsNoCase(const std::string& a, const std::string& b);

// One token per piece, whatever the reply code.
std::unique_ptr<TokenTable> TokenTableOf(const CStrListA& list);
// One token per "&" piece of reply, each piece kept once (in its token only):
// null when the reply has no piece or more than kMaxReplyPieces (*cut then
// true), whatever the reply code.
std::unique_ptr<TokenTable> TokenTableOfReply(const std::string& reply, bool* cut = nullptr);
// The same, null also unless the first value is "200" (any case): a reply
// that says the recorder did what was asked.
std::unique_ptr<TokenTable> AcceptedReply(const std::string& reply);
// One token per piece; null unless the first value is "200" (any case).
std::unique_ptr<TokenTable> TokenTableFromList(const CStrListA& list);
// "&key=<URL-encoded value>" for every token but the first (the reply code).
std::string TokenQuery(const TokenTable& table);
// The value of the first token whose key matches; a shared empty string when
// the table is absent or has no such key.
const std::string& TokenTableGet(const TokenTable* table, const std::string& key);
const std::string& TokenTableGet(const TokenTable* table, const std::wstring& key);
// Replaces the value of the first matching key: 1, or 0 when absent.
int TokenTableSet(TokenTable* table, const std::string& key, const std::string& value);
int TokenTableSet(TokenTable* table, const std::wstring& key, const std::string& value);
int TokenTableSet(TokenTable* table, const std::wstring& key, const std::wstring& value);

}  // namespace nvr
