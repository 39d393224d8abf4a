/*
 * Reads one numbered collection of tokens and names, with the read code and key prefix given at
 * construction deciding which one. Read replaces the entries only after its checks have passed,
 * and the getters copy one field of each entry out.
 */
#include "nvr/cameras/camera_lists.h"

namespace nvr {

namespace {

// The member pointer picks token or name, so both getters share the same rule for an empty list.
template <class Field>
void CollectTokenListEntries(const std::vector<CTok>& entries, std::vector<std::string>& out, Field field) {
    if (entries.empty()) return;
    out.clear();
    for (const CTok& entry : entries)
        out.push_back(entry.*field);
}

}  // namespace

CTokenList::CTokenList(const CBaseMainDlg& main, int readCode, std::string prefix)
    : COnvifParser(main), readCode_(readCode), prefix_(std::move(prefix)) {}

CTokenList::CTokenList(std::string host, int port, std::string credential, int readCode, std::string prefix)
    : COnvifParser(std::move(host), port, std::move(credential)),
      readCode_(readCode),
      prefix_(std::move(prefix)) {}

int CTokenList::Read(const std::string& address, int port, const std::string& user,
                     const std::string& password) {
    const auto tokens = LoadCamera(readCode_, address, port, user, password);
    if (tokens == nullptr) return 0;
    const int count = FindCount(tokens.get(), CountKey());
    // Tested before the assign, so a reply without profiles leaves the old entries standing. Other
    // prefixes skip this test, and a source list may become empty with a result of 1.
    if (EqualsNoCase(prefix_, "profile") && FindInt(tokens.get(), CountKey()) <= 0) return 0;
    entries.assign(count, CTok());
    for (int n = 1; n <= count; ++n)
        entries[n - 1].Read(tokens.get(), EntryKey(prefix_.c_str(), n, "_token"),
                            EntryKey(prefix_.c_str(), n, "_name"));
    return 1;
}

void CTokenList::GetTokens(std::vector<std::string>& out) const {
    CollectTokenListEntries(entries, out, &CTok::token);
}

void CTokenList::GetNames(std::vector<std::string>& out) const {
    CollectTokenListEntries(entries, out, &CTok::name);
}

}  // namespace nvr
