/*
 * Supplies the parsing, encoding and result helpers that the direct device queries share, and a
 * small GET client for them. VendorHttpQuery converts the query's texts once, Get returns a reply
 * body, and ParseReplyLines can split such a body into a table whose values DecimalValue and
 * StoreMac turn into numbers and bytes. CheckAddress then compares the address a device reports
 * with the one that was asked.
 */
#include "discovery/vendor_query.h"

#include <cwctype>

#include "common/text.h"
#include "platform/net/socket.h"

namespace scoutline {

namespace {

constexpr size_t kMaxLine = 259;

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

template <typename Char>
uint32_t Decimal(std::basic_string_view<Char> text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
        // The value stays at the limit however many digits follow: 4294967296 gives 4294967295.
        // Since it is at most UINT32_MAX before each step, multiplying by 10 and adding a digit
        // cannot overflow 64 bits.
        if (value > UINT32_MAX) value = UINT32_MAX;  // saturates instead of wrapping
    }
    return static_cast<uint32_t>(value);
}

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

}  // namespace

void ParseReplyLines(std::string_view body, char quote, ReplyTable& table) {
    size_t zero = body.find('\0');
    if (zero != std::string_view::npos) body = body.substr(0, zero);
    const char separator = quote ? quote : '=';
    size_t pos = 0;
    while (pos < body.size()) {
        size_t end = body.find('\n', pos);
        if (end == std::string_view::npos) end = body.size();
        // Of a 300-character line the first 259 form one line, the next character is dropped, and
        // the last 40 are parsed as a line of their own; without a separator in them the parse
        // ends there.
        size_t length = end - pos < kMaxLine ? end - pos : kMaxLine;
        std::string_view line = body.substr(pos, length);
        // The line feed, or the character at a cut, is stepped over.
        pos += length + 1;
        if (!line.empty() && line[0] == '#') continue;
        size_t at = line.find(separator);
        if (at == std::string_view::npos) break;
        std::string_view key = line.substr(0, at);
        if (!key.empty() && key.back() == '\r') key.remove_suffix(1);
        // In the quote form the key is cut at the opening quote and still ends in "=": name="abc"
        // splits into name= and abc", which become name and abc. Without a closing quote the value
        // runs to the end of the line.
        if (quote && !key.empty() && key.back() == '=') key.remove_suffix(1);
        std::string_view value = line.substr(at + 1);
        if (quote) {
            size_t close = value.find(quote);
            if (close != std::string_view::npos) value = value.substr(0, close);
        }
        // The table is not cleared first, so entries it held before the call also win over new
        // ones.
        table.try_emplace(std::string(key), std::string(value));
    }
}

uint32_t DecimalValue(std::string_view text) {
    return Decimal(text);
}

uint32_t DecimalValue(std::wstring_view text) {
    return Decimal(text);
}

// Only the first character is tested, so a numeric address is returned without a lookup. A name
// that does not resolve is returned as it is.
std::string CompareAddress(const std::string& host) {
    if (host.empty() || !IsAsciiLetter(host[0])) return host;
    std::string text = platform::net::FirstIpv4Text(host.c_str());
    return text.empty() ? host : text;
}

std::string PercentEncode(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        // The unsigned value keeps the shift and the table index from going negative for bytes
        // above 0x7F: byte 0xC3 becomes %C3.
        auto byte = static_cast<unsigned char>(c);
        if (IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

void StoreMac(std::wstring_view mac, std::wstring_view separators, DeviceQueryResult& result) {
    std::wstring text;
    for (wchar_t c : mac) {
        if (separators.find(c) == std::wstring_view::npos) text += c;
    }
    SetText(result.macText, text);
    // The length test and the pairs use the text as stored, after any cut to the field. With fewer
    // than 12 characters macBytes keeps its former content.
    std::wstring_view stored(result.macText);
    if (stored.size() < 12) return;
    for (uint8_t& byte : result.macBytes)
        byte = 0;
    for (size_t i = 0; i < 6; ++i) {
        // A pair is read as far as it holds hexadecimal digits.
        int value = 0;
        for (size_t k = 0; k < 2; ++k) {
            int digit = HexDigit(stored[2 * i + k]);
            // A bad first digit gives 0 for the pair, a bad second one leaves the first digit
            // alone: "G1" gives 0 and "1G" gives 1.
            if (digit < 0) break;
            value = value * 16 + digit;
        }
        result.macBytes[i] = static_cast<uint8_t>(value);
    }
}

// query_ is a reference and Get reads port and https from it on each call, so the query must
// outlive this object.
VendorHttpQuery::VendorHttpQuery(const DeviceQuery& query)
    : query_(query),
      host_(common::WideToAnsi(query.host)),
      user_(common::WideToAnsi(query.user)),
      password_(common::WideToAnsi(query.password)) {
    if (!query.proxyHost.empty()) {
        request_.SetProxyW(query.proxyHost.c_str(), static_cast<uint16_t>(query.proxyPort),
                           query.proxyUser.c_str(), query.proxyPassword.c_str());
    }
}

int VendorHttpQuery::Get(const std::string& path, std::string& body) {
    body.clear();
    if (request_.ExecuteRequest(path.c_str(), nullptr, host_.c_str(), static_cast<uint16_t>(query_.port), 0,
                                common::CHTTPRequest::kGet, user_.c_str(), password_.c_str(), query_.https,
                                kTimeoutMs) != 1) {
        return kQueryRequestFailed;
    }
    // Status 401 is the one status singled out; a reply with another status and a non-empty body
    // counts as success.
    if (request_.StatusCode() == 401) return kQueryRejected;
    const common::ByteBuffer& reply = request_.Body();
    std::string_view text(reinterpret_cast<const char*>(reply.Begin()), reply.Length());
    size_t zero = text.find('\0');
    if (zero != std::string_view::npos) text = text.substr(0, zero);
    if (text.empty()) return kQueryRequestFailed;
    body.assign(text);
    return kQueryOk;
}

int VendorHttpQuery::CheckAddress(const std::string& reported) const {
    return reported == CompareAddress(host_) ? kQueryOk : kQueryOtherAddress;
}

void SetDefaultPorts(DeviceQueryResult& result, uint16_t rtsp, uint16_t http, uint16_t https,
                     uint16_t video) {
    result.rtspPort = rtsp;
    result.httpPort = http;
    result.httpsPort = https;
    result.fourthPort = video;
}

void SetQueryTexts(const DeviceQuery& query, DeviceQueryResult& result) {
    SetText(result.address, query.host);
    SetText(result.user, query.user);
    SetText(result.password, query.password);
}

}  // namespace scoutline
