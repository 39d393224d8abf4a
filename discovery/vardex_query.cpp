/*
 * Asks one device for its settings over HTTP and fills a DeviceQueryResult. QueryVardexDevice
 * fetches "/config.txt" first, which ParseConfigText turns into a key map; the model found there
 * selects a generation, and the generation decides which pages follow and where ports, MAC and
 * stream path come from. The address the device reports is compared with the one asked only after
 * texts and ports are stored, so a mismatch code comes with filled fields. One request object
 * serves the whole sequence, and each reply is copied out before the next request.
 */
#include "discovery/vardex_query.h"

#include <cstring>
#include <cwctype>

#include "common/http_request.h"
#include "common/text.h"
#include "discovery/key_value_map.h"
#include "discovery/vendor_query.h"

namespace scoutline {

namespace {

constexpr size_t kMaxConfigLine = 259;
constexpr uint32_t kConfigTimeoutMs = 7000;
constexpr uint32_t kFirstGenerationTimeoutMs = 15000;
constexpr uint32_t kNetworkPageTimeoutMs = 17000;

enum class Generation { kFirst, kSecond, kThird, kRecorder, kNone };

// strncmp stops at the end of a text, so a model shorter than 7 characters matches only an equal
// text: "AB12345-X" matches "AB12345", while "AB12" does not. Letter case counts.
bool SameFirst7(const std::string& model, const std::string& prefix) {
    return std::strncmp(model.c_str(), prefix.c_str(), 7) == 0;
}

bool Contains(const std::vector<std::string>& list, const std::string& model) {
    for (const std::string& entry : list) {
        if (entry == model) return true;
    }
    return false;
}

// A loaded model list decides alone: the tables are not consulted, and a model without a type name
// is taken as third generation. Only this branch can yield kRecorder or kNone. Without a list the
// tables are tried in a fixed order, so a model found in two of them gets the earlier match, and a
// model in none gets kFirst.
Generation ChooseGeneration(const std::string& model, const DiscoveryModelList& modelList,
                            const VardexModelTables& tables) {
    if (modelList.Loaded()) {
        std::wstring type = modelList.GetModelTypeName(common::AnsiToWide(model));
        if (type == L"Wistra") return Generation::kFirst;
        if (type == L"Ostrel") return Generation::kSecond;
        if (type == L"Pardeen" || type == L"Pardeen2" || type.empty()) return Generation::kThird;
        if (type == L"Quorrin") return Generation::kRecorder;
        return Generation::kNone;
    }
    for (const std::string& prefix : tables.secondGenerationPrefixes) {
        if (SameFirst7(model, prefix)) return Generation::kSecond;
    }
    if (Contains(tables.secondGenerationModels, model)) return Generation::kSecond;
    if (Contains(tables.thirdGenerationModels, model)) return Generation::kThird;
    return Generation::kFirst;
}

std::string Value(const std::map<std::string, std::string>& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? std::string() : it->second;
}

std::string BodyText(const common::CHTTPRequest& request) {
    const common::ByteBuffer& body = request.Body();
    std::string text(reinterpret_cast<const char*>(body.Begin()), body.Length());
    return text.substr(0, text.find('\0'));
}

// The MAC text between the first and the last double quote of the reply, without colons, in upper case.
std::wstring LoadedMac(const std::string& reply) {
    // A reply without a quote, or with one as its first character, gives twelve zeros, which
    // StoreMac turns into six zero bytes. With a single quote further on, first equals last and
    // the text stays empty. For example, x="00:1a:2b:3c:4d:5e" gives 001A2B3C4D5E.
    size_t first = reply.find('"');
    if (first == std::string::npos || first == 0) return L"000000000000";
    size_t last = reply.rfind('"');
    std::wstring mac;
    if (last > first) {
        for (wchar_t c : common::AnsiToWide(reply.substr(first + 1, last - first - 1))) {
            if (c != L':') mac += static_cast<wchar_t>(std::towupper(c));
        }
    }
    return mac;
}

}  // namespace

const VardexModelTables& BuiltInModelTables() {
    // The maker supplies the generation lists and model codes with the product.
    static const VardexModelTables tables;
    return tables;
}

// The first matching row wins, so an exact row has to stand before a prefix row that also covers
// its model. An unlisted model gives 0.
int VardexModelCode(const std::string& model, const VardexModelTables& tables) {
    for (const VardexModelTables::Code& entry : tables.codes) {
        if (entry.prefix ? SameFirst7(model, entry.model) : entry.model == model) return entry.code;
    }
    return 0;
}

void ParseConfigText(std::string_view text, std::map<std::string, std::string>& config) {
    config.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        // A CR LF line end is one line end: its CR is no part of the value.
        const size_t lineEnd = end > pos && text[end - 1] == '\r' ? end - 1 : end;
        // The cut applies after the carriage return is dropped, and the rest of a long line is
        // discarded because pos moves on to the next line: of 300 characters, 259 are kept and 41
        // lost.
        std::string_view line = text.substr(pos, std::min(lineEnd - pos, kMaxConfigLine));
        pos = end + 1;
        // Blank lines are passed over here; the test for "=" below would otherwise end the parse
        // at them.
        if (line.empty()) continue;
        size_t equals = line.find('=');
        if (equals == std::string_view::npos) break;
        std::string_view key = line.substr(0, equals);
        if (!key.empty() && key.back() == '\r') key.remove_suffix(1);
        // The first "=" splits the line, so "a=b=c" gives key a with value b=c. A repeated key
        // keeps its first value.
        config.try_emplace(std::string(key), std::string(line.substr(equals + 1)));
    }
}

int QueryVardexDevice(const DeviceQuery& query, int flags, DeviceQueryResult& result,
                      const DiscoveryModelList& modelList, const VardexModelTables& tables) {
    common::CHTTPRequest request;
    // "/config.txt" is the longest text a query reads.
    request.SetBodyLimit(common::CHTTPRequest::kMaxConfigText);
    if (!query.proxyHost.empty()) {
        request.SetProxyW(query.proxyHost.c_str(), static_cast<uint16_t>(query.proxyPort),
                          query.proxyUser.c_str(), query.proxyPassword.c_str());
    }
    // Defaults and empty texts go in before the first request, so an early return leaves no values
    // of an earlier query in these fields. streamIndex is not reset: it is an input that is read
    // further down.
    SetDefaultPorts(result, 7070, 80, 443, 7000);
    result.ptz = 0;
    for (auto* text : {result.address, result.streamPath, result.model, result.user, result.password})
        text[0] = L'\0';
    result.macText[0] = L'\0';
    result.options[0] = L'\0';
    result.ptzOptions[0] = L'\0';

    const std::string host = common::WideToAnsi(query.host);
    const std::string user = common::WideToAnsi(query.user);
    const std::string password = common::WideToAnsi(query.password);
    const auto port = static_cast<uint16_t>(query.port);
    if (request.ExecuteRequest("/config.txt", nullptr, host.c_str(), port, 0, common::CHTTPRequest::kGet,
                               user.c_str(), password.c_str(), query.https, kConfigTimeoutMs) != 1) {
        return kQueryRequestFailed;
    }
    result.https = query.https;
    std::map<std::string, std::string> config;
    ParseConfigText(BodyText(request), config);
    auto options = config.find("options");
    if (options != config.end()) {
        SetText(result.options, common::AnsiToWide(options->second));
        if (options->second.find("PTZ") != std::string::npos) result.ptz = 1;
    }
    auto ptzOptions = config.find("m_ptz_option");
    if (ptzOptions != config.end()) SetText(result.ptzOptions, common::AnsiToWide(ptzOptions->second));
    auto modelEntry = config.find("model");
    // Without a model no generation can be chosen. The option fields are already stored and stay
    // in the result.
    if (modelEntry == config.end()) return kQueryRequestFailed;
    const std::string model = modelEntry->second;
    result.modelCode = VardexModelCode(model, tables);

    const Generation generation = ChooseGeneration(model, modelList, tables);
    if (generation == Generation::kNone) return kQueryUnsupported;
    // A recorder is reported as unsupported, yet the result carries its ports, credentials, model
    // and MAC text. Address and stream path stay empty, the RTSP port keeps its default of 7070,
    // and macBytes is not written.
    if (generation == Generation::kRecorder) {
        result.httpPort = static_cast<uint16_t>(DecimalValue(Value(config, "http_port")));
        result.httpsPort = static_cast<uint16_t>(DecimalValue(Value(config, "https_port")));
        SetText(result.user, query.user);
        SetText(result.password, query.password);
        SetText(result.model, common::AnsiToWide(model));
        SetText(result.macText, common::AnsiToWide(Value(config, "mac")));
        return kQueryUnsupported;
    }
    const std::string compare = CompareAddress(host);

    // Percent-encoding keeps a '&' or '=' inside a password from splitting the form: "a&b" is sent
    // as a%26b.
    if (generation == Generation::kFirst) {
        // The device reads the credentials from the form, not from an Authorization header.
        std::string body = "app=get&user=" + PercentEncode(common::WideToUtf8(query.user)) +
                           "&pwd=" + PercentEncode(common::WideToUtf8(query.password));
        if (request.ExecuteRequest("/admin/network.html", body.c_str(), host.c_str(), port,
                                   static_cast<uint32_t>(body.size()), common::CHTTPRequest::kPost, nullptr,
                                   nullptr, query.https, kFirstGenerationTimeoutMs) != 1) {
            return kQueryRequestFailed;
        }
        KeyValueMap network;
        network.Parse(common::AnsiToWide(BodyText(request)), L'&');
        // With bit 0 of flags set, a refusal does not end the query: the MAC request and the
        // fields below still follow.
        if (network.Get(L"res") != L"s" && !(flags & 1)) return kQueryRejected;
        if (request.ExecuteRequest("/admin/loadmac.cgi", nullptr, host.c_str(), port, 0,
                                   common::CHTTPRequest::kGet, nullptr, nullptr, query.https,
                                   kFirstGenerationTimeoutMs) != 1) {
            return kQueryRequestFailed;
        }
        std::wstring mac = LoadedMac(BodyText(request));
        SetText(result.address, query.host);
        result.rtspPort = static_cast<uint16_t>(DecimalValue(network.Get(L"rtsp_port")));
        result.fourthPort = static_cast<uint16_t>(DecimalValue(network.Get(L"ptz_port")));
        result.httpPort = static_cast<uint16_t>(DecimalValue(network.Get(L"http_port")));
        result.httpsPort = static_cast<uint16_t>(DecimalValue(network.Get(L"https_port")));
        SetText(result.model, common::AnsiToWide(model));
        SetText(result.macText, mac);
        SetText(result.user, query.user);
        SetText(result.password, query.password);
        if (common::WideToAnsi(network.Get(L"net_ip")) != compare) return kQueryOtherAddress;
        // StoreMac can read from the field it writes because it builds its own copy first. After
        // an address mismatch this step is not reached, and macBytes stays as it was.
        if (std::wcslen(result.macText) >= 12) StoreMac(result.macText, L"", result);
        return kQueryOk;
    }

    // Second and third generation: the configuration has the ports, the network page the address.
    const bool third = generation == Generation::kThird;
    SetText(result.address, query.host);
    SetText(result.streamPath, third ? L"/1/stream1" : L"/1/stream0");
    // DecimalValue gives 0 for a missing key, so a port absent from the configuration replaces its
    // default with 0.
    result.rtspPort = static_cast<uint16_t>(DecimalValue(Value(config, "rtsp_port")));
    result.httpPort = static_cast<uint16_t>(DecimalValue(Value(config, "http_port")));
    result.httpsPort = static_cast<uint16_t>(DecimalValue(Value(config, "https_port")));
    result.fourthPort = result.httpPort;
    SetText(result.user, query.user);
    SetText(result.password, query.password);
    SetText(result.model, common::AnsiToWide(model));
    StoreMac(common::AnsiToWide(Value(config, "mac")), L"", result);
    // The third generation numbers its streams from 1, the second from 0: index 1 gives /1/stream2
    // for the third and /1/stream1 for the second. An index outside 0 to 1, or 0 to 4 for the
    // second, keeps the path set above.
    const int index = result.streamIndex;
    if (third && (index == 0 || index == 1)) {
        SetText(result.streamPath, L"/1/stream" + std::to_wstring(index + 1));
    } else if (!third && index >= 0 && index <= 4) {
        SetText(result.streamPath, L"/1/stream" + std::to_wstring(index));
    }
    const char body[] = "app=get";
    if (request.ExecuteRequest("/system/network.php", body, host.c_str(), port, sizeof body - 1,
                               common::CHTTPRequest::kPost, user.c_str(), password.c_str(), query.https,
                               kNetworkPageTimeoutMs) != 1) {
        return kQueryRequestFailed;
    }
    if (request.StatusCode() != 200) return kQueryRejected;
    KeyValueMap network;
    network.Parse(common::AnsiToWide(BodyText(request)), L'&');
    if (common::WideToAnsi(network.Get(L"net_ip")) == compare) return kQueryOk;
    // A host in the link-local range 169.254 is accepted even though the device reports another
    // address. rfind with position 0 tests just the start of the text.
    return host.rfind("169.254", 0) == 0 ? kQueryOk : kQueryOtherAddress;
}

}  // namespace scoutline
