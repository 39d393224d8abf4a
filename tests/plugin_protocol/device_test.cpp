// Remote setup's exchanges with the simulated CGI device: "app=get" and
// "app=set" pages with state, the configuration text, credentials and the
// charsets of replies, read back through the key=value map.

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plugin/protocol/codecs.h"
#include "plugin/protocol/http_request.h"
#include "plugin/protocol/key_value_map.h"
#include "plugin/protocol/text.h"
#include "tests/plugin_protocol/peers.h"

using protocol::CHTTPRequest;
using protocol::KeyValueMap;
using namespace protocol_test;

namespace device_test {

// What the setup dialog does for a page: POST the query as UTF-8, read the reply as a map.
KeyValueMap Page(CHTTPRequest& r, uint16_t port, const wchar_t* path, const std::wstring& query,
                 const wchar_t* user = L"admin", const wchar_t* password = L"1234") {
    const std::string body = protocol::WideToUtf8(query);
    const int sent = r.ExecuteRequestW(L"127.0.0.1", path, port, body.c_str(), static_cast<int>(body.size()),
                                       CHTTPRequest::kPost, user, password, 0, 5000);
    EXPECT_EQ(sent, 1);
    return KeyValueMap(r.GetReplyText(), L'=', L'&');
}

TEST(PluginDevice, GetAndSetPagesKeepTheirState) {
    TempDir dir;
    CgiDevice device(dir, {.user = "admin", .password = "1234"});
    CHTTPRequest r;

    KeyValueMap video = Page(r, device.Port(), L"/video/video.php", L"app=get");
    EXPECT_EQ(r.GetStatusCode(), 200);
    EXPECT_EQ(std::stoi(video.Get(L"res")), 200);
    EXPECT_EQ(video.Get(L"brightness"), L"50");
    EXPECT_EQ(video.Get(L"codec"), L"h264");

    // Values go out percent-encoded, as the user and notification pages send them.
    const std::wstring title = L"Front door: \uce74\uba54\ub77c #1";
    KeyValueMap set = Page(r, device.Port(), L"/video/video.php",
                           L"app=set&brightness=70&title=" + protocol::PercentEncodeW(title.c_str()));
    EXPECT_EQ(set.Get(L"res"), L"200");

    video = Page(r, device.Port(), L"/video/video.php", L"app=get");
    EXPECT_EQ(video.Get(L"brightness"), L"70");
    EXPECT_EQ(video.Get(L"contrast"), L"40");
    EXPECT_EQ(video.Get(L"title"), title);

    // The request carried exactly that body.
    const auto requests = device.Records("requests.jsonl");
    ASSERT_GE(requests.size(), 2u);
    EXPECT_THAT(requests[1],
                ::testing::HasSubstr("title=Front%20door:%20%ec%b9%b4%eb%a9%94%eb%9d%bc%20%231"));
}

TEST(PluginDevice, ConfigurationTextIsReadLineByLine) {
    TempDir dir;
    CgiDevice device(dir);
    CHTTPRequest r;
    ASSERT_EQ(r.ExecuteRequestW(L"127.0.0.1", L"/config.txt", device.Port(), nullptr, 0, CHTTPRequest::kGet,
                                L"admin", L"1234", 0, 5000),
              1);
    const KeyValueMap config(r.GetReplyText(), L'=', L'\n');
    EXPECT_EQ(config.Get(L"model"), L"VX-2200\r");  // the lines end in CR LF
    EXPECT_EQ(config.Get(L"model_type"), L"Pardeen\r");
    const auto options = protocol::SplitByCharW(config.Get(L"options").c_str(), L' ');
    ASSERT_EQ(options.size(), 3u);
    EXPECT_EQ(options[0], L"ptz");
    EXPECT_EQ(config.GetCount(), 7u);
}

TEST(PluginDevice, WrongCredentialsAndUnknownPages) {
    TempDir dir;
    CgiDevice device(dir, {.user = "admin", .password = "1234"});
    CHTTPRequest r;
    KeyValueMap reply = Page(r, device.Port(), L"/video/video.php", L"app=get", L"admin", L"wrong");
    EXPECT_EQ(r.GetStatusCode(), 401);
    EXPECT_EQ(reply.Get(L"res"), L"401");
    EXPECT_THAT(std::wstring(r.GetReplyHeadersW()), ::testing::HasSubstr(L"WWW-Authenticate: Basic"));

    reply = Page(r, device.Port(), L"/nothing/here.cgi", L"app=get");
    EXPECT_EQ(r.GetStatusCode(), 404);
    EXPECT_NE(reply.Get(L"res"), L"200");
}

TEST(PluginDevice, ReplyTextFollowsTheCharsetTheDeviceNames) {
    TempDir dir;
    CgiDevice device(dir);
    CHTTPRequest r;
    const std::wstring name = L"\uce74\uba54\ub77c \uc124\uc815";
    struct Step {
        const wchar_t* query;
        int charset;
    };
    // "none" names no charset: the one named last stays in force.
    const Step steps[] = {
        {L"/charset.php?cs=utf-8", CHTTPRequest::kUtf8},   {L"/charset.php?cs=euc-kr", CHTTPRequest::kEucKr},
        {L"/charset.php?cs=utf-16", CHTTPRequest::kUtf16}, {L"/charset.php?cs=euc-kr", CHTTPRequest::kEucKr},
        {L"/charset.php?cs=none", CHTTPRequest::kEucKr},   {L"/charset.php?cs=utf-8", CHTTPRequest::kUtf8},
        {L"/charset.php?cs=none", CHTTPRequest::kUtf8}};
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(s.query)));
        ASSERT_EQ(
            r.ExecuteRequestW(L"127.0.0.1", s.query, device.Port(), nullptr, 0, 0, nullptr, nullptr, 0, 5000),
            1);
        EXPECT_EQ(r.GetCharset(), s.charset);
        const KeyValueMap map(r.GetReplyText(), L'=', L'&');
        // The "none" reply after EUC-KR is UTF-8 bytes read as EUC-KR: it cannot give the name.
        if (std::wstring(s.query) == L"/charset.php?cs=none" && s.charset == CHTTPRequest::kEucKr) {
            EXPECT_NE(map.Get(L"name"), name);
        } else {
            EXPECT_EQ(map.Get(L"name"), name);
        }
        EXPECT_EQ(map.Get(L"res"), L"200");
    }
}

}  // namespace device_test
