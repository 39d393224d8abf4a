#pragma once
// The client of one device CGI that keeps regions: the motion regions of
// "/event/motion.php", the privacy masks of "/video/masking.php" or a stream's
// region of interest. A page owns one; it loads the regions into memory, and
// the preview editor sends its "app=set" changes through it at once. It has
// its own HTTP client, credentials and proxy.
//
// A reply counts only when it came whole (reply_judgement.h), with HTTP status
// 200 and, when it carries "res", with "res" 200; a region or mask reply only
// with its count and every row it counts. Region counts from the device are
// capped at kMaxRegions.

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/protocol/http_request.h"
#include "plugin/protocol/key_value_map.h"

namespace protocol {

// One motion region or privacy mask as the device describes it; the preview
// editor, the renderer's region overlays and the pages exchange it too.
struct RegionInfo {
    int id = 0;
    std::wstring name;
    int type = 0;  // 1 include, 2 exclude
    int threshold = 0;
    int sensitivity = 0;
    int time = 0;
    int kind = 0;  // 1 picture pixels ("roi"), 2 motion-grid cells, 3 masks
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// What a load addresses; decides the "app=set" body.
enum VmdRequestKind : int { kVmdMotion = 1, kVmdRoi = 2, kVmdMasks = 3 };

class CVardexVMD {
public:
    static constexpr int kTimeoutMs = 30000;
    static constexpr int kMaxRegions = 256;

    CVardexVMD() = default;
    virtual ~CVardexVMD() = default;
    CVardexVMD(const CVardexVMD&) = delete;
    CVardexVMD& operator=(const CVardexVMD&) = delete;

    void SetCredentials(const std::wstring& user, const std::wstring& password);
    // An empty host: no proxy.
    void SetProxy(const std::wstring& host, int port, const std::wstring& user, const std::wstring& password);
    // "http://" or "https://" (any case), host (an IPv6 host in brackets), an
    // optional port in the authority, the path and "?" with the query whose
    // "ch" (else "strm") is the number. 0 for another scheme, nothing changed.
    int SetUrl(const std::wstring& url);

    int LoadMotionRegions();
    int LoadMasks();
    int LoadRoi();
    // 1 when the device took it; *reply then points at the raw reply body,
    // valid until this client's next request. 0 leaves *reply untouched.
    int SendSet(const std::wstring& tail, const char** reply);
    // 0 for a null tail or a zero flag; otherwise SendSet.
    int SendSetChecked(const wchar_t* tail, int flag, const char** reply);

    // The reply readers behind the loads; 0 when the reply is refused ("res" other than 200) or, for
    // regions and masks, its list is not whole (no count, or fewer rows than it counts).
    int ReadMotionRegions(const wchar_t* reply);
    int ReadMasks(const wchar_t* reply);
    int ReadRoi(const wchar_t* reply);

    const std::wstring& Host() const { return host_; }
    const std::wstring& Path() const { return path_; }
    const std::wstring& Query() const { return query_; }
    int Port() const { return port_; }
    int Https() const { return https_; }
    int Number() const { return number_; }
    int RequestKind() const { return requestKind_; }
    const std::vector<RegionInfo>& Regions() const { return regions_; }

    struct MotionSettings {
        int enable = 0, downFps = 0, maxWidth = 0, maxHeight = 0;
    };
    struct MaskSettings {
        int enable = 0, maxWidth = 0, maxHeight = 0;
    };
    struct RoiSettings {
        int stream = 0, zoom = 0, left = 0, top = 0, right = 0, bottom = 0;
    };
    // The pairs of the last accepted load, as the device wrote them: what the
    // numbers above cannot hold ("2.5", a type the pages do not show) is kept there.
    const KeyValueMap& LoadedPairs() const { return loaded_; }
    // That load's reply text, whole.
    const std::wstring& LoadedText() const { return loadedText_; }
    const MotionSettings& Motion() const { return motion_; }
    const MaskSettings& Masks() const { return masks_; }
    const RoiSettings& Roi() const { return roi_; }

    // The text's leading decimal integer (an optional sign, then digits); 0 without one.
    static int ToInt(const std::wstring& text);
    // Whether a reply is accepted: "res", when present, must read 200.
    static bool Accepted(const KeyValueMap& reply);

private:
    // Posts body; 1 with a whole reply of HTTP status 200.
    int Post(const std::wstring& body);
    int Load(int kind, int (CVardexVMD::*read)(const wchar_t*));

    CHTTPRequest http_;
    std::wstring host_, path_, query_;
    std::wstring user_, password_;
    int port_ = 0;
    int https_ = 0;
    std::wstring proxyHost_;
    int proxyPort_ = 0;
    std::wstring proxyUser_, proxyPassword_;
    int number_ = 0;
    std::vector<RegionInfo> regions_;
    KeyValueMap loaded_;
    std::wstring loadedText_;
    MotionSettings motion_;
    MaskSettings masks_;
    RoiSettings roi_;
    int requestKind_ = kVmdMotion;
};

}  // namespace protocol
