/*
 * Posts to one device CGI and turns its "key=value&..." replies into motion regions, privacy masks
 * or a region of interest. SetUrl splits an address into the members Post works from; a load posts
 * the URL's query and hands the reply text to its reader through a member pointer. The load also
 * records its kind, by which SendSet later chooses the key that carries the number, so a set
 * follows the last load tried. Each reader checks the reply before it writes a member, so a
 * refused reply leaves the earlier data in place.
 */
#include "plugin/protocol/vardex_vmd.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <cwctype>

#include "plugin/protocol/reply_judgement.h"
#include "plugin/protocol/text.h"

namespace protocol {
namespace {

// Only text is folded, so prefix must be given in lower case; a capital in it would never match.
bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (static_cast<wchar_t>(std::towlower(static_cast<wint_t>(text[i]))) != prefix[i]) return false;
    return true;
}

// The decimal digits at the start of text (none: 0); more than a port holds reads 0.
int PortDigits(const std::wstring& text) {
    // The bound is tested after each digit, so value stays below 655360 and a long run of digits
    // cannot overflow. "8080" gives 8080, "65535" still passes and "70000" gives 0.
    long value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') break;
        value = value * 10 + (c - L'0');
        if (value > 0xFFFF) return 0;
    }
    return static_cast<int>(value);
}

// The format must take exactly one int, and the result with its terminator must fit 64 characters;
// the longer of SendSet's two formats needs at most 25 and the terminator.
std::wstring Key(const wchar_t* format, int n) {
    wchar_t key[64];
    std::swprintf(key, 64, format, n);
    return key;
}

// At most kMaxRegions; a negative count reads none.
int RegionCount(const std::wstring& text) {
    // Bounds the readers' loops whatever the device claims: "300" gives 256, and "-4" gives 0, so
    // no row is read.
    return std::clamp(CVardexVMD::ToInt(text), 0, CVardexVMD::kMaxRegions);
}

}  // namespace

// Stops at the first character that is no digit, without failing: " -12px" gives -12, "2.5" gives
// 2 and "abc" gives 0.
int CVardexVMD::ToInt(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    const bool negative = i < text.size() && text[i] == L'-';
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) ++i;
    // Capped at 2147483648 after each digit, so the next multiplication by ten stays far inside
    // long long. The cap is one above INT32_MAX so that "-2147483648" survives the negation; a
    // positive value at the cap is brought down to 2147483647 by the last clamp.
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        value = std::min<long long>(value * 10 + (text[i] - L'0'), 1LL << 31);
    if (negative) value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// The value goes through ToInt, so "200 OK" passes, while a word such as "ok" reads 0 and is
// refused.
bool CVardexVMD::Accepted(const KeyValueMap& reply) {
    std::wstring res;
    return reply.TryGet(L"res", res) == 0 || ToInt(res) == 200;
}

void CVardexVMD::SetCredentials(const std::wstring& user, const std::wstring& password) {
    user_ = user;
    password_ = password;
}

// Only stored here: Post hands the proxy to the HTTP client before each request, so a change
// counts from the next one.
void CVardexVMD::SetProxy(const std::wstring& host, int port, const std::wstring& user,
                          const std::wstring& password) {
    proxyHost_ = host;
    proxyPort_ = port;
    proxyUser_ = user;
    proxyPassword_ = password;
}

int CVardexVMD::SetUrl(const std::wstring& url) {
    std::wstring rest;
    int https = 0;
    if (StartsWithNoCase(url, L"https://")) {
        https = 1;
        rest = url.substr(8);
    } else if (StartsWithNoCase(url, L"http://")) {
        rest = url.substr(7);
    } else {
        return 0;
    }
    // The first members are written here, after the scheme is known, which is why a refused URL
    // changes nothing. The scheme's port stands unless the authority names one below.
    https_ = https;
    port_ = https ? 443 : 80;
    // The authority ends at the path or the query; only there is a port looked for.
    const size_t authorityEnd = std::min(rest.find(L'/'), rest.find(L'?'));
    // find returns npos, the largest size_t, for a missing character, so min picks whichever of
    // the two is present; with neither, the whole rest is the authority.
    std::wstring authority = rest.substr(0, authorityEnd);
    rest = authorityEnd == std::wstring::npos ? std::wstring() : rest.substr(authorityEnd);
    std::wstring host;
    // An IPv6 host holds colons itself, so it is cut at the bracket before a port is looked for:
    // "[fe80::1]:8080" gives host "fe80::1" and leaves ":8080". Without a closing bracket
    // everything after the opening one is the host.
    if (!authority.empty() && authority[0] == L'[') {
        const size_t close = authority.find(L']');
        host = authority.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1);
        authority = close == std::wstring::npos ? std::wstring() : authority.substr(close + 1);
        if (!authority.empty() && authority[0] == L':') port_ = PortDigits(authority.substr(1));
    } else {
        const size_t colon = authority.find(L':');
        host = authority.substr(0, colon);
        if (colon != std::wstring::npos) port_ = PortDigits(authority.substr(colon + 1));
    }
    const size_t question = rest.find(L'?');
    const std::wstring path = rest.substr(0, question);
    // A URL without "?" keeps the former query and number. "ch" is tried first, and "strm" only
    // when "ch" is absent; with neither, the number stays as it was.
    if (question != std::wstring::npos) {
        query_ = rest.substr(question + 1);
        const KeyValueMap query(query_.c_str(), L'=', L'&');
        std::wstring number;
        if (query.TryGet(L"ch", number) || query.TryGet(L"strm", number)) number_ = ToInt(number);
    }
    // Host and path are replaced only as a pair, so neither is ever combined with the other half
    // of an earlier URL.
    if (!host.empty() && !path.empty()) {
        host_ = host;
        path_ = path;
    }
    return 1;
}

int CVardexVMD::Post(const std::wstring& body) {
    // Nothing can be sent until SetUrl has stored a host and a path.
    if (host_.empty() || path_.empty()) return 0;
    http_.SetProxyW(proxyHost_.c_str(), static_cast<uint16_t>(proxyPort_), proxyUser_.c_str(),
                    proxyPassword_.c_str());
    // Held in a named string because the request takes a bare pointer; the length passed is that
    // of the UTF-8 bytes, which can exceed the number of wide characters.
    const std::string utf8 = WideToUtf8(body);
    if (http_.ExecuteRequestW(host_.c_str(), path_.c_str(), static_cast<uint16_t>(port_), utf8.c_str(),
                              static_cast<int>(utf8.size()), CHTTPRequest::kPost, user_.c_str(),
                              password_.c_str(), https_, kTimeoutMs) != 1)
        return 0;
    // A reply cut, closed early or chunked without its end is no answer, whatever it holds; of the
    // statuses only 200 counts here.
    const int status = http_.GetStatusCode();
    return DeviceTookRequest(http_.ReplyWhole(), status, status == 200) ? 1 : 0;
}

// The kind is set before the request, so it stays changed even when the load fails. A missing
// reply text becomes an empty string, so a reader never gets null from here.
int CVardexVMD::Load(int kind, int (CVardexVMD::*read)(const wchar_t*)) {
    requestKind_ = kind;
    if (!Post(query_)) return 0;
    const wchar_t* text = http_.GetReplyText();
    return (this->*read)(text != nullptr ? text : L"");
}

int CVardexVMD::LoadMotionRegions() {
    return Load(kVmdMotion, &CVardexVMD::ReadMotionRegions);
}

int CVardexVMD::LoadMasks() {
    return Load(kVmdMasks, &CVardexVMD::ReadMasks);
}

int CVardexVMD::LoadRoi() {
    return Load(kVmdRoi, &CVardexVMD::ReadRoi);
}

namespace {

// One reply's pairs with the numbers read as the device's readers do.
struct ReplyPairs {
    KeyValueMap map;
    int Number(const std::wstring& key) const { return CVardexVMD::ToInt(map.Get(key)); }
    // "<prefix><k>_<field>"
    std::wstring Field(const wchar_t* prefix, int k, const wchar_t* field) const {
        // Field(L"md_rgn", 3, L"left") looks up "md_rgn3_left".
        return map.Get(prefix + std::to_wstring(k) + L"_" + field);
    }
    int FieldNumber(const wchar_t* prefix, int k, const wchar_t* field) const {
        return CVardexVMD::ToInt(Field(prefix, k, field));
    }
    // The id, name and rectangle of region k.
    RegionInfo Region(const wchar_t* prefix, int k) const {
        RegionInfo r;
        r.id = FieldNumber(prefix, k, L"id");
        r.name = Field(prefix, k, L"name");
        r.left = FieldNumber(prefix, k, L"left");
        r.top = FieldNumber(prefix, k, L"top");
        r.right = FieldNumber(prefix, k, L"right");
        r.bottom = FieldNumber(prefix, k, L"bottom");
        return r;
    }
};

}  // namespace

int CVardexVMD::ReadMotionRegions(const wchar_t* reply) {
    const ReplyPairs pairs{KeyValueMap(reply, L'=', L'&')};
    // Both checks come before the first write, so regions_, motion_ and the loaded pairs always
    // stem from the same reply.
    if (!Accepted(pairs.map) || !ListWhole(pairs.map, L"md_rgn_count", L"md_rgn")) return 0;
    regions_.clear();
    motion_.maxWidth = pairs.Number(L"md_max_width");
    motion_.maxHeight = pairs.Number(L"md_max_height");
    motion_.enable = pairs.Number(L"md_enable");
    motion_.downFps = pairs.Number(L"md_down_fps");
    const int count = RegionCount(pairs.map.Get(L"md_rgn_count"));
    // The device numbers its rows from 1, so row k lands at index k - 1 of regions_.
    for (int k = 1; k <= count; ++k) {
        RegionInfo r = pairs.Region(L"md_rgn", k);
        r.type = pairs.FieldNumber(L"md_rgn", k, L"type");
        r.threshold = pairs.FieldNumber(L"md_rgn", k, L"thre");
        r.sensitivity = pairs.FieldNumber(L"md_rgn", k, L"sen");
        r.time = pairs.FieldNumber(L"md_rgn", k, L"time");
        // Only the exact text "roi" means picture pixels; anything else counts as motion-grid
        // cells.
        r.kind = pairs.Field(L"md_rgn", k, L"rgntype") == L"roi" ? 1 : 2;
        regions_.push_back(std::move(r));
    }
    // The pairs are kept beside the parsed numbers because ToInt drops what follows the integer,
    // such as the ".5" of "2.5".
    loaded_ = pairs.map;
    loadedText_ = reply;
    return 1;
}

// Fills the same regions_, loaded_ and loadedText_ as ReadMotionRegions, so an accepted mask reply
// replaces the motion regions held before. Type, threshold, sensitivity and time keep their
// default 0 here.
int CVardexVMD::ReadMasks(const wchar_t* reply) {
    const ReplyPairs pairs{KeyValueMap(reply, L'=', L'&')};
    if (!Accepted(pairs.map) || !ListWhole(pairs.map, L"masking_count", L"masking")) return 0;
    regions_.clear();
    const int count = RegionCount(pairs.map.Get(L"masking_count"));
    masks_.enable = pairs.Number(L"masking_enable");
    masks_.maxWidth = pairs.Number(L"masking_max_width");
    masks_.maxHeight = pairs.Number(L"masking_max_height");
    for (int k = 1; k <= count; ++k) {
        RegionInfo r = pairs.Region(L"masking", k);
        r.kind = kVmdMasks;
        regions_.push_back(std::move(r));
    }
    loaded_ = pairs.map;
    loadedText_ = reply;
    return 1;
}

// Writes only roi_ and number_; regions_ and the loaded pairs stay as the last region or mask
// reply left them.
int CVardexVMD::ReadRoi(const wchar_t* reply) {
    const KeyValueMap map(reply, L'=', L'&');
    if (!Accepted(map)) return 0;
    const auto number = [&](const wchar_t* key) { return ToInt(map.Get(key)); };
    roi_.stream = number(L"strm");
    // Later sets go to the stream the device reported, even where the URL named another.
    number_ = roi_.stream;
    roi_.zoom = number(L"roi_zoom");
    roi_.left = number(L"roi_x");
    roi_.top = number(L"roi_y");
    // Saturated: a device's sum past the int range must not wrap.
    const auto sum = [](int a, int b) {
        return static_cast<int>(std::clamp<long long>(static_cast<long long>(a) + b, INT32_MIN, INT32_MAX));
    };
    // The device sends a size and the struct keeps edges: x 100 with width 640 gives right 740.
    roi_.right = sum(roi_.left, number(L"roi_width"));
    roi_.bottom = sum(roi_.top, number(L"roi_height"));
    return 1;
}

// The tail follows the "&" of the format directly, so it begins with a key: number 2 and tail
// "roi_zoom=1" after LoadRoi give "app=set&strm=2&roi_zoom=1". HTTP status 200 is not enough for
// success, since the reply's "res" is checked as well.
int CVardexVMD::SendSet(const std::wstring& tail, const char** reply) {
    const wchar_t* format = requestKind_ == kVmdRoi ? L"app=set&strm=%d&" : L"app=set&ch=%d&";
    if (!Post(Key(format, number_) + tail)) return 0;
    const wchar_t* text = http_.GetReplyText();
    if (!Accepted(KeyValueMap(text != nullptr ? text : L"", L'=', L'&'))) return 0;
    if (reply != nullptr) *reply = http_.GetReplyData();
    return 1;
}

int CVardexVMD::SendSetChecked(const wchar_t* tail, int flag, const char** reply) {
    // Null must be caught before the call, because SendSet takes a std::wstring and building one
    // from a null pointer is undefined.
    if (tail == nullptr || flag == 0) return 0;
    return SendSet(tail, reply);
}

}  // namespace protocol
