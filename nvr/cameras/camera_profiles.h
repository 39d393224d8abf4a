#pragma once
// A camera's profiles (read code 1010209): each binds by token one video
// source, audio source, video encoder, audio encoder and PTZ configuration;
// the reply also lists those five collections, whose names the members take.

#include <array>
#include <string>
#include <vector>

#include "nvr/cameras/camera_protocol.h"

namespace nvr {

// The members of a profile, in the order of CProfile::members.
enum ProfileMember : int {
    kVideoSource = 0,
    kAudioSource,
    kVideoEncoder,
    kAudioEncoder,
    kPtzConfig,
    kProfileMembers
};

class CProfile : public CParseUtil {
public:
    // All six tokens and names, without regard to case.
    bool operator==(const CProfile& other) const { return self == other.self && members == other.members; }

    CTok self;
    std::array<CTok, kProfileMembers> members;  // an empty token: no such member
};

class CProfileDetail : public COnvifParser {
public:
    using COnvifParser::COnvifParser;

    // 1 with everything replaced and the members' names resolved from the
    // lists (first token match, any case; a token not listed keeps an empty
    // name), or 0 with the old content kept.
    int Read(const std::string& address, int port, const std::string& user,
             const std::string& password) override;
    int Count() const { return static_cast<int>(profiles.size()); }
    // The profile tokens in order; 0 and out untouched without profiles.
    int GetTokens(std::vector<std::string>& out) const;
    // The profiles only: a copy serves as the loaded copy the tab compares with.
    void CopyFrom(const CProfileDetail& other) { profiles = other.profiles; }
    // By the profiles.
    bool operator==(const CProfileDetail& other) const { return profiles == other.profiles; }

    std::vector<CProfile> profiles;
    // The entries each member kind may name, by ProfileMember.
    std::array<std::vector<CTok>, kProfileMembers> lists;
};

// "videosource", "audiosource", "videoencoder", "audioencoder", "ptz".
const char* ProfileMemberKey(int member);

}  // namespace nvr
