/*
 * Reads a camera's profiles and the five collections their members point into, all from a single
 * reply. Read works in three passes: the profiles with their member tokens, then the collections,
 * then the names, which are looked up by token. GetTokens hands out the profiles' own tokens in
 * the order read.
 */
#include "nvr/cameras/camera_profiles.h"

namespace nvr {

namespace {

// Must stay in the order of ProfileMember, which indexes this table, the members and the lists
// alike.
constexpr const char* kProfileMemberKeys[kProfileMembers] = {"videosource", "audiosource", "videoencoder",
                                                             "audioencoder", "ptz"};

// The name of the first entry whose token matches (any case); "" when none
// does, and for an empty token (no such member).
std::string ProfileMemberNameOfToken(const std::vector<CTok>& entries, const std::string& token) {
    if (token.empty()) return std::string();
    for (const CTok& entry : entries)
        if (EqualsNoCase(entry.token, token)) return entry.name;
    return std::string();
}

}  // namespace

// No range check: member must be from 0 to 4, and kProfileMembers itself is already past the end.
const char* ProfileMemberKey(int member) {
    return kProfileMemberKeys[member];
}

int CProfileDetail::Read(const std::string& address, int port, const std::string& user,
                         const std::string& password) {
    const auto tokens = LoadCamera(kProfilesCode, address, port, user, password);
    if (tokens == nullptr) return 0;
    const TokenTable* table = tokens.get();
    profiles.assign(FindCount(table, "profile_count"), CProfile());
    for (int n = 1; n <= Count(); ++n) {
        CProfile& profile = profiles[n - 1];
        profile.self.Read(table, EntryKey("profile", n, "_token"), EntryKey("profile", n, "_name"));
        for (int member = 0; member < kProfileMembers; ++member) {
            const std::string suffix = std::string("_") + kProfileMemberKeys[member] + "_token";
            // For profile 2 and kPtzConfig the key is "profile2_ptz_token".
            profile.members[member].token = FindValue(table, EntryKey("profile", n, suffix.c_str()));
        }
    }
    for (int member = 0; member < kProfileMembers; ++member) {
        const char* key = kProfileMemberKeys[member];
        lists[member].assign(FindCount(table, std::string(key) + "_count"), CTok());
        for (int n = 1; n <= static_cast<int>(lists[member].size()); ++n)
            lists[member][n - 1].Read(table, EntryKey(key, n, "_token"), EntryKey(key, n, "_name"));
    }
    // Runs last because it needs the filled lists. If "videosource1_token" is "A" and its name is
    // "Front", a profile whose video source token is "a" gets the name "Front".
    for (CProfile& profile : profiles)
        for (int member = 0; member < kProfileMembers; ++member)
            profile.members[member].name =
                ProfileMemberNameOfToken(lists[member], profile.members[member].token);
    return 1;
}

int CProfileDetail::GetTokens(std::vector<std::string>& out) const {
    if (profiles.empty()) return 0;
    out.clear();
    for (const CProfile& profile : profiles)
        out.push_back(profile.self.token);
    return Count();
}

}  // namespace nvr
