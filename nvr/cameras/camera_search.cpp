#include "nvr/cameras/camera_search.h"

#include <algorithm>
#include <iterator>

#include "nvr/core/text.h"
#include "nvr/core/url_codec.h"

namespace nvr {

std::string BuildSearchPath(int mode, const std::string& where, const std::string& port) {
    std::string path;
    FormatStringA(path, "/setup.php?setup_code=%d", kCameraSearchCode);
    switch (mode) {
        case kSearchLocation:
            return path + "&mode=location&location=" + UrlEncode(where);
        case kSearchSingle:
            return path + "&mode=single&ip=" + UrlEncode(where) + "&port=" + UrlEncode(port);
        case kSearchDomain:
            return path + "&mode=domain&url=" + UrlEncode(where) + "&port=" + UrlEncode(port);
        default:
            return path + "&mode=auto";
    }
}

namespace {

constexpr const char* kDiscCameraKeys[] = {"_name",       "_address",    "_port",
                                           "_eth_number", "_registered", "_accessible"};

// A camera the reply holds: every one of its keys when the reply was cut (the
// cut may go through the last camera), any one of them otherwise.
bool DiscCameraInReply(const TokenTable& tokens, int n, bool cut) {
    int present = 0;
    for (const char* suffix : kDiscCameraKeys)
        present += tokens.Find(EntryKey("cam", n, suffix)) != nullptr ? 1 : 0;
    return cut ? present == static_cast<int>(std::size(kDiscCameraKeys)) : present > 0;
}

}  // namespace

void CDiscCamera::Read(const TokenTable* tokens, int n) {
    name = FindValue(tokens, EntryKey("cam", n, kDiscCameraKeys[0]));
    address = FindValue(tokens, EntryKey("cam", n, kDiscCameraKeys[1]));
    port = FindValue(tokens, EntryKey("cam", n, kDiscCameraKeys[2]));
    lanPort = FindInt(tokens, EntryKey("cam", n, kDiscCameraKeys[3]));
    registered = FindInt(tokens, EntryKey("cam", n, kDiscCameraKeys[4]));
    accessible = FindInt(tokens, EntryKey("cam", n, kDiscCameraKeys[5]));
}

int CDiscovery::Search(const std::string& path) {
    CStrListA parts;
    std::unique_ptr<TokenTable> tokens;
    if (!LoadTokens(path, parts, tokens)) return 0;
    // The count only bounds the search: a camera is listed when the reply holds it, so a cut
    // reply or a count above the cameras sent gives no blank rows.
    const int announced = FindInt(tokens.get(), "cam_count");
    const int most = std::min(FindCount(tokens.get(), "cam_count"), kMaxSearchCameras);
    std::vector<CDiscCamera> found;
    for (int n = 1; n <= most; ++n) {
        if (DiscCameraInReply(*tokens, n, parts.Cut())) found.emplace_back().Read(tokens.get(), n);
    }
    cameras = std::move(found);
    cut = static_cast<int>(cameras.size()) < announced;
    return 1;
}

}  // namespace nvr
