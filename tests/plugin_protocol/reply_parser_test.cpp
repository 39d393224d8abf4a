// What the plug-ins' request client adds to the shared reply framing (fed
// directly, as the reads would): the announced length of a head-only reply
// and the body decoded as text by the charset the replies named. The framing
// cases themselves run for both clients in tests/http/.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/protocol/http_request.h"

using protocol::CHTTPRequest;

namespace reply_parser_test {

constexpr int kMore = CHTTPRequest::kMoreData;

std::string ReplyBody(const CHTTPRequest& r) {
    return std::string(r.GetReplyData(), r.GetReplyLength());
}

struct Parsed {
    int result;
    int status;
    std::string body;
};

// Feeds the reply in the pieces the cuts make; stops once the reply is complete, as the reader does.
Parsed Feed(CHTTPRequest& r, const std::string& reply, std::vector<size_t> cuts = {}) {
    r.ResetReply();
    int result = kMore;
    size_t start = 0;
    cuts.push_back(reply.size());
    for (size_t end : cuts) {
        if (end <= start) continue;
        result = r.FeedReceived(reply.data() + start, static_cast<uint32_t>(end - start));
        start = end;
        if (result == 0) break;
    }
    return {result, r.GetStatusCode(), ReplyBody(r)};
}

TEST(PluginReplyParser, HeadersOnlyStopsAfterTheHeaderBlock) {
    CHTTPRequest r;
    r.SetHeadersOnly(true);
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 123456\r\n\r\nfirst body bytes";
    const Parsed p = Feed(r, reply, {20});
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.status, 200);
    EXPECT_EQ(p.body, "");
    EXPECT_EQ(r.GetContentLength(), 123456u);
    EXPECT_STREQ(r.GetReplyHeadersW(), L"HTTP/1.1 200 OK\r\nContent-Length: 123456\r\n\r\n");
}

TEST(PluginReplyParser, CharsetIsKeptUntilAReplyNamesAnotherAndDecodesTheText) {
    struct Step {
        const char* contentType;
        std::string body;
        int charset;
        std::wstring text;
    };
    const std::string eucKr = "res=200&name=\xc4\xab\xb8\xde\xb6\xf3";  // camera, EUC-KR
    const std::string utf16("r\0e\0s\0=\0\x34\0\xc8\xb9\0\0z\0", 16);   // "res=4" + U+B9C8, then a zero unit
    const Step steps[] = {
        {"Content-Type: text/plain", "plain\xc3\xa9", CHTTPRequest::kUtf8, L"plain\u00e9"},
        {"Content-Type: text/plain; charset=EUC-KR", eucKr, CHTTPRequest::kEucKr,
         L"res=200&name=\uce74\uba54\ub77c"},
        {"Content-Type: text/plain", eucKr, CHTTPRequest::kEucKr, L"res=200&name=\uce74\uba54\ub77c"},
        {"Content-Type: text/plain; charset=iso-8859-1", eucKr, CHTTPRequest::kEucKr,
         L"res=200&name=\uce74\uba54\ub77c"},
        {"Content-Type: text/plain; charset=utf-16", utf16, CHTTPRequest::kUtf16, L"res=4\ub9c8"},
        {"content-type: text/html; CHARSET=Utf-8", "ok\xec\xb9\xb4", CHTTPRequest::kUtf8, L"ok\uce74"},
        // The text ends at the first zero byte.
        {"Content-Type: text/plain", std::string("before\0after", 12), CHTTPRequest::kUtf8, L"before"},
    };
    CHTTPRequest r;
    EXPECT_EQ(r.GetCharset(), CHTTPRequest::kUtf8);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.contentType);
        const std::string reply = std::string("HTTP/1.1 200 OK\r\n") + s.contentType +
                                  "\r\nContent-Length: " + std::to_string(s.body.size()) + "\r\n\r\n" +
                                  s.body;
        ASSERT_EQ(Feed(r, reply).result, 0);
        EXPECT_EQ(r.GetCharset(), s.charset);
        EXPECT_EQ(std::wstring(r.GetReplyText()), s.text);
    }
    const Parsed empty = Feed(r, "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(empty.status, 204);
    EXPECT_STREQ(r.GetReplyText(), L"");
}

}  // namespace reply_parser_test
