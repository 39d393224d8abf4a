/*
 * Cuts text into runs of non-delimiter characters and builds case-insensitive key=value tables
 * from them. VisitRuns does the scanning: ForEachPiece and ForEachReplyPiece stream its runs to a
 * callback, while Runs collects them for Split and CTokenA::Parse. A table is filled through Add,
 * which also indexes the key, and searched through Find, on which TokenTableGet and TokenTableSet
 * rest.
 */
#include "nvr/core/tokens.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "nvr/core/text.h"
#include "nvr/core/url_codec.h"

namespace nvr {

namespace {

// Gives lookups that return by reference something to refer to when nothing was found; the static
// outlives the call, as a local string would not.
const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

// Hands visit at most most runs; true when another followed.
template <class Text, class IsDelimiter, class Visit>
bool VisitRuns(const Text& text, IsDelimiter isDelimiter, size_t most, Visit visit) {
    size_t i = 0;
    size_t count = 0;
    while (i < text.size()) {
        while (i < text.size() && isDelimiter(text[i]))
            ++i;
        const size_t start = i;
        while (i < text.size() && !isDelimiter(text[i]))
            ++i;
        // Only trailing delimiters were left, so "a&" cut at "&" gives one run and no empty second
        // one.
        if (i == start) continue;
        // Tested only once a further run is found: with most 1, "a&&" returns false after visiting
        // "a", while "a&&b" returns true and "b" is not visited.
        if (count == most) return true;
        ++count;
        visit(text.substr(start, i - start));
    }
    return false;
}

// At most most runs; *cut (when given) tells whether another followed.
template <class Text, class IsDelimiter>
std::vector<Text> Runs(const Text& text, IsDelimiter isDelimiter, size_t most = SIZE_MAX,
                       bool* cut = nullptr) {
    std::vector<Text> pieces;
    const bool more =
        VisitRuns(text, isDelimiter, most, [&pieces](Text&& run) { pieces.push_back(std::move(run)); });
    if (cut != nullptr) *cut = more;
    return pieces;
}

// Add and Find both fold keys here, so the index and the lookups agree. Only A to Z change; other
// bytes pass through as they are.
std::string LowerKey(const std::string& key) {
    std::string lower = key;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

}  // namespace

void TokenTable::Add(const std::string& piece) {
    tokens_.emplace_back(piece);
    // emplace leaves an existing entry alone, so a repeated key keeps pointing at its first token;
    // the later one is still reachable by position. The index holds positions, not pointers,
    // because tokens_ may move its elements as it grows.
    first_.emplace(LowerKey(tokens_.back().key), tokens_.size() - 1);
}

void TokenTable::Add(const CTokenA& token) {
    tokens_.push_back(token);
    first_.emplace(LowerKey(tokens_.back().key), tokens_.size() - 1);
}

namespace {
TokenKeyWatch tokenKeyWatch = nullptr;
}  // namespace

void SetTokenKeyWatch(TokenKeyWatch watch) {
    tokenKeyWatch = watch;
}

// The pointer goes into tokens_, so it holds only until the next Add, which may reallocate the
// vector.
const CTokenA* TokenTable::Find(const std::string& key) const {
    if (tokenKeyWatch != nullptr) tokenKeyWatch(key.c_str());
    auto it = first_.find(LowerKey(key));
    return it == first_.end() ? nullptr : &tokens_[it->second];
}

CTokenA* TokenTable::Find(const std::string& key) {
    if (tokenKeyWatch != nullptr) tokenKeyWatch(key.c_str());
    auto it = first_.find(LowerKey(key));
    return it == first_.end() ? nullptr : &tokens_[it->second];
}

// "a=b=c" gives key "a" and value "b", the rest being dropped; "=x" gives key "x" and an empty
// value.
void CTokenA::Parse(const std::string& text) {
    if (text.empty()) return;
    // Only the first two runs matter: a piece of a million "=x" stays one token.
    const auto runs = Runs(
        text, [](char c) { return c == '='; }, 2);
    key = runs.empty() ? std::string() : runs[0];
    value = runs.size() > 1 ? runs[1] : std::string();
}

bool ForEachPiece(const std::string& text, const char* delimiters, size_t most,
                  const std::function<void(std::string&&)>& take) {
    // Null delimiters become an empty set, which makes a non-empty text one single piece.
    const std::string_view set = delimiters != nullptr ? delimiters : "";
    return VisitRuns(
        text, [set](char c) { return set.find(c) != std::string_view::npos; }, most,
        [&take](std::string&& piece) {
            if (take) take(std::move(piece));
        });
}

int ForEachReplyPiece(const std::string& reply, const char* delimiters,
                      const std::function<void(std::string&&)>& take) {
    int count = 0;
    const bool more = ForEachPiece(reply, delimiters, kMaxReplyPieces, [&](std::string&& piece) {
        ++count;
        if (take) take(std::move(piece));
    });
    // take has already received the first kMaxReplyPieces pieces when -1 is returned, so a caller
    // that stored them must discard them.
    return more ? -1 : count;
}

int CStrListA::SplitReply(const std::string& reply, const char* delimiters) {
    items_.clear();
    const int count = ForEachReplyPiece(reply, delimiters,
                                        [this](std::string&& piece) { items_.push_back(std::move(piece)); });
    cut_ = count < 0;
    // The pieces gathered before the limit was hit are dropped, so a cut reply cannot be taken for
    // a complete one.
    if (cut_) items_.clear();
    return count;
}

int CStrListA::Split(const std::string& text, const char* delimiters) {
    return Split(text, delimiters, SIZE_MAX);
}

int CStrListA::Split(const std::string& text, const char* delimiters, size_t most) {
    const std::string set = delimiters != nullptr ? delimiters : "";
    // Runs writes cut_ whatever the outcome, so a true left by an earlier split does not linger.
    items_ = Runs(
        text, [&set](char c) { return set.find(c) != std::string::npos; }, most, &cut_);
    return Count();
}

const std::string& CStrListA::GetAt(int i) const {
    return i >= 0 && i < Count() ? items_[i] : EmptyText();
}

int CStrListW::Split(const std::wstring& text) {
    items_ = Runs(text, [](wchar_t c) { return c == L'\r' || c == L'\n'; });
    return Count();
}

const std::wstring& CStrListW::GetAt(int i) const {
    static const std::wstring empty;
    return i >= 0 && i < Count() ? items_[i] : empty;
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
    // Sizes are compared first, so a mere prefix does not match: "200" differs from "2001".
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

std::unique_ptr<TokenTable> TokenTableOf(const CStrListA& list) {
    auto table = std::make_unique<TokenTable>();
    for (const std::string& piece : list.Items())
        table->Add(piece);
    return table;
}

std::unique_ptr<TokenTable> TokenTableOfReply(const std::string& reply, bool* cut) {
    auto table = std::make_unique<TokenTable>();
    const int count = ForEachReplyPiece(reply, "&", [&table](std::string&& piece) { table->Add(piece); });
    if (cut != nullptr) *cut = count < 0;
    // A table filled before the limit was reached is thrown away here too, so callers get a whole
    // reply or null.
    return count > 0 ? std::move(table) : nullptr;
}

std::unique_ptr<TokenTable> AcceptedReply(const std::string& reply) {
    std::unique_ptr<TokenTable> table = TokenTableOfReply(reply);
    // A non-null table holds at least one token, which front() needs. The code is looked for in
    // the value, whatever its key: "a=200" is accepted, but a bare "200" parses as a key with an
    // empty value and is refused.
    return table && EqualsNoCase(table->front().value, "200") ? std::move(table) : nullptr;
}

std::unique_ptr<TokenTable> TokenTableFromList(const CStrListA& list) {
    auto table = TokenTableOf(list);
    // The emptiness test must come first, since a list without items gives a table with no token
    // 0.
    if (table->empty() || !EqualsNoCase((*table)[0].value, "200")) return nullptr;
    return table;
}

std::string TokenQuery(const TokenTable& table) {
    std::string query;
    // Counting from 1 also covers an empty table, which gives "". Only values are encoded; keys go
    // out as stored.
    for (size_t i = 1; i < table.size(); ++i)
        query += "&" + table[i].key + "=" + UrlEncode(table[i].value);
    return query;
}

const std::string& TokenTableGet(const TokenTable* table, const std::string& key) {
    const CTokenA* token = table != nullptr ? table->Find(key) : nullptr;
    return token != nullptr ? token->value : EmptyText();
}

// The converted key lives only for this call; the result refers to the table's value or the shared
// empty string, not to the key.
const std::string& TokenTableGet(const TokenTable* table, const std::wstring& key) {
    return TokenTableGet(table, ToNarrow(key));
}

int TokenTableSet(TokenTable* table, const std::string& key, const std::string& value) {
    CTokenA* token = table != nullptr ? table->Find(key) : nullptr;
    if (token == nullptr) return 0;
    // Only the value changes, so the key index stays correct.
    token->value = value;
    return 1;
}

int TokenTableSet(TokenTable* table, const std::wstring& key, const std::string& value) {
    return TokenTableSet(table, ToNarrow(key), value);
}

int TokenTableSet(TokenTable* table, const std::wstring& key, const std::wstring& value) {
    return TokenTableSet(table, ToNarrow(key), ToNarrow(value));
}

}  // namespace nvr
