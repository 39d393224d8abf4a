#pragma once
// Readers of one collection of tokens and names: a camera's video sources
// (1010204), audio sources (1010207) and profiles (1010210), each announced by
// a "<prefix>_count" key with "<prefix><n>_token" and "<prefix><n>_name" from 1.

#include <string>
#include <utility>
#include <vector>

#include "nvr/cameras/camera_protocol.h"

namespace nvr {

class CTokenList : public COnvifParser {
public:
    // The entries of readCode's reply under "<prefix>_count".
    CTokenList(const CBaseMainDlg& main, int readCode, std::string prefix);
    // The same through the recorder at host with that credential.
    CTokenList(std::string host, int port, std::string credential, int readCode, std::string prefix);

    // 1 with the entries replaced, or 0 with the old ones kept. A profile
    // list without profiles ("profile_count" not above 0) counts as unreadable.
    int Read(const std::string& address, int port, const std::string& user,
             const std::string& password) override;
    int Count() const { return static_cast<int>(entries.size()); }
    // The tokens, or the names, in order; out is left alone for an empty list.
    void GetTokens(std::vector<std::string>& out) const;
    void GetNames(std::vector<std::string>& out) const;
    void CopyFrom(const CTokenList& other) { entries = other.entries; }
    bool operator==(const CTokenList& other) const { return entries == other.entries; }

    int ReadCode() const { return readCode_; }
    std::string CountKey() const { return prefix_ + "_count"; }

    std::vector<CTok> entries;

private:
    int readCode_;
    std::string prefix_;
};

class CVSourceList : public CTokenList {
public:
    explicit CVSourceList(const CBaseMainDlg& main) : CTokenList(main, kVideoSourcesCode, "source") {}
};

class CASourceList : public CTokenList {
public:
    explicit CASourceList(const CBaseMainDlg& main) : CTokenList(main, kAudioSourcesCode, "source") {}
};

class CProfileList : public CTokenList {
public:
    explicit CProfileList(const CBaseMainDlg& main) : CTokenList(main, kProfileListCode, "profile") {}
    CProfileList(std::string host, int port, std::string credential)
        : CTokenList(std::move(host), port, std::move(credential), kProfileListCode, "profile") {}
};

}  // namespace nvr
