#pragma once
// The recorder's camera search (read code 1010201): the cameras it finds on
// its networks automatically, by location, at one address or at a domain
// name, each with its name, address, port text, LAN port and flags.

#include <string>
#include <vector>

#include "nvr/cameras/camera_protocol.h"

namespace nvr {

inline constexpr int kCameraSearchCode = 1010201;
// The most cameras a search reply is read for, and the search dialog lists: a
// recorder searches the subnets of its few network ports (four of 254
// addresses each), and a reply announcing 99,999,999 cameras would otherwise
// become that many records.
inline constexpr int kMaxSearchCameras = 1024;

enum SearchMode : int { kSearchAuto = 0, kSearchLocation, kSearchSingle, kSearchDomain };

// The search path of a mode; every text goes out URL-encoded. where: the
// location, the address or the domain name (unused for kSearchAuto); port:
// for kSearchSingle and kSearchDomain.
std::string BuildSearchPath(int mode, const std::string& where, const std::string& port);

class CDiscCamera : public CParseUtil {
public:
    // Camera n (from 1) of a search reply.
    void Read(const TokenTable* tokens, int n);

    std::string name;
    std::string address;
    std::string port;  // as the recorder wrote it
    int lanPort = -1;
    int registered = 0;
    int accessible = 0;
};

class CDiscovery : public COnvifParser {
public:
    using COnvifParser::COnvifParser;
    // GET path (a search path): 1 with the cameras replaced, or 0 with the old ones kept.
    // Only the cameras the reply holds are read (of a cut reply, those it holds whole), at most
    // kMaxSearchCameras; cut tells that it announced more than were read.
    int Search(const std::string& path);
    // Searches need a path of their own.
    int Read(const std::string&, int, const std::string&, const std::string&) override { return 0; }

    std::vector<CDiscCamera> cameras;
    bool cut = false;
};

}  // namespace nvr
