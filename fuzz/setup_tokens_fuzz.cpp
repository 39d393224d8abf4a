// A recorder's "/setup.php" reply as every setup page reads it: the reply
// code, the "&"-separated key=value tokens with their index, each key looked
// up and written back, and the save's query built from the table.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "nvr/core/setup_protocol.h"
#include "nvr/core/text.h"
#include "nvr/core/tokens.h"

namespace setup_tokens_fuzz {

std::string SetupTokensLower(std::string key) {
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

}  // namespace setup_tokens_fuzz
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace setup_tokens_fuzz;
    const std::string reply(reinterpret_cast<const char*>(data), size);
    nvr::ReplyCode(reply);
    nvr::CStrListA pieces;
    pieces.Split(reply, "&");
    const std::unique_ptr<nvr::TokenTable> table = nvr::TokenTableOf(pieces);
    if (table->size() != static_cast<size_t>(pieces.Count())) __builtin_trap();
    // Every key finds the first token of that key, whatever its case.
    std::unordered_set<std::string> seen;
    for (const nvr::CTokenA& token : *table) {
        const nvr::CTokenA* found = table->Find(token.key);
        if (found == nullptr) __builtin_trap();
        if (seen.insert(SetupTokensLower(token.key)).second && found != &token) __builtin_trap();
        nvr::ToWide(token.value);
    }
    nvr::TokenTable edited = *table;
    for (const nvr::CTokenA& token : *table)
        if (nvr::TokenTableSet(&edited, token.key, token.value + "1") != 1) __builtin_trap();
    // The save's query: one "&" per token but the reply code, each value encoded.
    const std::string query = nvr::TokenQuery(edited);
    size_t ampersands = 0;
    for (char c : query)
        ampersands += c == '&';
    if (ampersands != (table->empty() ? 0 : table->size() - 1)) __builtin_trap();
    nvr::TokenTableFromList(pieces);
    return 0;
}
