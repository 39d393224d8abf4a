#include "nvr/cameras/camera_search.h"

#include <algorithm>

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

void CDiscCamera::Read(const TokenTable* tokens, int n) {
    name = FindValue(tokens, EntryKey("cam", n, "_name"));
    address = FindValue(tokens, EntryKey("cam", n, "_address"));
    port = FindValue(tokens, EntryKey("cam", n, "_port"));
    lanPort = FindInt(tokens, EntryKey("cam", n, "_eth_number"));
    registered = FindInt(tokens, EntryKey("cam", n, "_registered"));
    accessible = FindInt(tokens, EntryKey("cam", n, "_accessible"));
}

int CDiscovery::Search(const std::string& path) {
    CStrListA parts;
    std::unique_ptr<TokenTable> tokens;
    if (!LoadTokens(path, parts, tokens)) return 0;
    const int announced = FindCount(tokens.get(), "cam_count");
    cut = parts.Cut() || announced > kMaxSearchCameras;
    std::vector<CDiscCamera> found(static_cast<size_t>(std::min(announced, kMaxSearchCameras)));
    for (size_t i = 0; i < found.size(); ++i)
        found[i].Read(tokens.get(), static_cast<int>(i) + 1);
    cameras = std::move(found);
    return 1;
}

}  // namespace nvr
