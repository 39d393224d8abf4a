#pragma once
// The direct HTTP query of one ACTi, Axis or Sony device: the request with its
// proxy, the reply line parser, the address check and the result helpers.
// The maker's query (vardex_query.cpp) and the ONVIF query use the text helpers too.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "common/http_request.h"
#include "discovery/device_info.h"
#include "discovery/scoutline.h"

namespace scoutline {

// Result codes of the direct queries.
enum QueryResult {
    kQueryOk = 0,
    kQueryRequestFailed = 102,  // also: empty reply, required key missing
    kQueryRejected = 103,       // status 401 (or the device said no)
    kQueryOtherAddress = 104,   // the device reports another address than the one asked
    kQueryUnsupported = 107,    // a device of a kind the query does not serve
    kQueryNone = 108,           // a searcher without a direct query
};

using ReplyTable = std::map<std::string, std::string>;

// Reply line parser. quote 0 is the equals form (key=value lines), otherwise
// the quote form (key="value" with that quote character). The body is read up
// to its first zero byte; lines are cut at 259 characters (the rest is the
// next line), "#" lines are skipped, a line without separator ends the parse,
// and a repeated key keeps its first value.
void ParseReplyLines(std::string_view body, char quote, ReplyTable& table);

// Leading blanks, then decimal digits as far as they go; none gives 0.
uint32_t DecimalValue(std::string_view text);
uint32_t DecimalValue(std::wstring_view text);

// The address the device must report: the host, or for a name (first
// character a letter) its first IPv4 address when it resolves.
std::string CompareAddress(const std::string& host);

// Percent-encodes every byte but the unreserved ones (A-Z a-z 0-9 - _ . ~),
// for credentials placed into a query string or a form body.
std::string PercentEncode(std::string_view text);

// Writes text cut to the field's width less one, so it stays terminated.
template <size_t N>
void SetText(wchar_t (&field)[N], std::wstring_view text) {
    size_t n = text.size() < N - 1 ? text.size() : N - 1;
    for (size_t i = 0; i < N; ++i)
        field[i] = i < n ? text[i] : L'\0';
}

// Stores the MAC text without the separator characters (at most 31) and,
// when it has 12 characters or more, its first six pairs as the MAC bytes.
void StoreMac(std::wstring_view mac, std::wstring_view separators, DeviceQueryResult& result);

// One direct query: the request client with the query's proxy, and the
// query's texts in the legacy encoding.
class VendorHttpQuery {
public:
    static constexpr uint32_t kTimeoutMs = 7000;

    explicit VendorHttpQuery(const DeviceQuery& query);

    // GET path with the query's credentials as Basic authorization. 0 with the
    // body (up to its first zero byte); 102 when the request failed or the body
    // is empty; 103 for status 401.
    int Get(const std::string& path, std::string& body);
    // The address check: 104 when reported differs from the compare address, else 0.
    int CheckAddress(const std::string& reported) const;

    const std::string& Host() const { return host_; }
    const std::string& User() const { return user_; }
    const std::string& Password() const { return password_; }

private:
    const DeviceQuery& query_;
    std::string host_, user_, password_;
    common::CHTTPRequest request_;
};

// The default ports that every vendor query writes first.
void SetDefaultPorts(DeviceQueryResult& result, uint16_t rtsp, uint16_t http, uint16_t https, uint16_t video);
// Address, user and password texts of the result from the query.
void SetQueryTexts(const DeviceQuery& query, DeviceQueryResult& result);

}  // namespace scoutline
