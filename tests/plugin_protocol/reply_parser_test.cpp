// The reply steps of the request client fed directly, the way the reads would
// hand them the bytes: every cut, every framing, the charset and the callback.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/protocol/http_request.h"

using protocol::CHTTPRequest;
using protocol::DownloadChunk;

namespace {

constexpr int kMore = CHTTPRequest::kMoreData;

std::string Body(const CHTTPRequest& r) {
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
    return {result, r.GetStatusCode(), Body(r)};
}

const std::string kChunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

struct Pieces {
    std::vector<std::string> pieces;
    uint64_t lastTotal = 0;
    void* user = nullptr;
};

int Collect(DownloadChunk* chunk) {
    auto* p = static_cast<Pieces*>(chunk->user);
    p->pieces.emplace_back(reinterpret_cast<const char*>(chunk->data), chunk->length);
    p->lastTotal = chunk->received;
    p->user = chunk->user;
    return 0;
}

}  // namespace

TEST(PluginReplyParser, EveryCutGivesTheSameReply) {
    const std::string replies[] = {
        "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello",
        kChunkedHead + "1a\r\n" + std::string(0x1a, 'a') + "\r\n10\r\n" + std::string(0x10, 'b') +
            "\r\n0\r\n\r\n",
        "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n",
        "HTTP/1.1 200 OK\nContent-Length: 3\n\nabc",
    };
    for (const auto& reply : replies) {
        SCOPED_TRACE(reply);
        CHTTPRequest r;
        const Parsed whole = Feed(r, reply);
        ASSERT_EQ(whole.result, 0);
        for (size_t cut = 1; cut < reply.size(); ++cut) {
            const Parsed p = Feed(r, reply, {cut});
            EXPECT_EQ(p.result, 0) << "cut at " << cut;
            EXPECT_EQ(p.status, whole.status) << "cut at " << cut;
            EXPECT_EQ(p.body, whole.body) << "cut at " << cut;
        }
        std::vector<size_t> everyByte;
        for (size_t i = 1; i < reply.size(); ++i)
            everyByte.push_back(i);
        const Parsed bytes = Feed(r, reply, everyByte);
        EXPECT_EQ(bytes.result, 0);
        EXPECT_EQ(bytes.body, whole.body);
    }
}

TEST(PluginReplyParser, FramingEdges) {
    struct Case {
        const char* name;
        std::string reply;
        std::vector<size_t> cuts;
        int result;
        int status;
        std::string body;
    };
    const std::string neither = "HTTP/1.1 200 OK\r\nServer: cam\r\n\r\n";
    const std::string chunk5 = kChunkedHead + "5\r\nabcde\r\n0\r\n\r\n";
    const std::string head10 = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n";
    const Case cases[] = {
        {"length 0, no Connection: complete with the header block",
         "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n",
         {},
         0,
         200,
         ""},
        {"length 10 in 4 + 6", head10 + "0123456789", {head10.size() + 4}, 0, 200, "0123456789"},
        {"length 10, only 4 so far", head10 + "0123", {}, kMore, 200, "0123"},
        {"neither: not complete on the header segment", neither + "first", {}, kMore, 200, "first"},
        {"neither: complete with the next segment",
         neither + "firstsecond",
         {neither.size() + 5},
         0,
         200,
         "firstsecond"},
        {"empty line split over two segments",
         "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
         {37},
         0,
         200,
         "ok"},
        {"bare LF header end", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", {}, 0, 200, "ok"},
        {"LF CR LF header end", "HTTP/1.1 200 OK\nContent-Length: 2\n\r\nok", {}, 0, 200, "ok"},
        {"Content-Length without the blank reads 0",
         "HTTP/1.1 200 OK\r\nContent-Length:5\r\n\r\nhello",
         {},
         0,
         200,
         "hello"},
        {"names in any case, status after the blank",
         "http/1.0 301 Moved\r\ncontent-length: 2\r\n\r\nab",
         {},
         0,
         301,
         "ab"},
        {"close: complete at exactly the length",
         "HTTP/1.1 200 OK\r\nConnection: CLOSE\r\nContent-Length: 2\r\n\r\nab",
         {},
         0,
         200,
         "ab"},
        {"close: past the length waits for the peer",
         "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 2\r\n\r\nabc",
         {},
         kMore,
         200,
         "abc"},
        {"close waits without a length",
         "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nab",
         {},
         kMore,
         200,
         "ab"},
        {"keep-alive is not close",
         "HTTP/1.1 200 OK\r\nConnection: keep-alive\r\n\r\nab",
         {},
         kMore,
         200,
         "ab"},
        {"longer body than announced completes",
         "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nabcd",
         {},
         0,
         200,
         "abcd"},
        {"chunked in one segment", chunk5, {}, 0, 200, "abcde"},
        {"chunked, cut after the third data byte", chunk5, {kChunkedHead.size() + 6}, 0, 200, "abcde"},
        {"chunked: only Chunked in lower case counts",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\nContent-Length: 3\r\n\r\n3\r\n",
         {},
         0,
         200,
         "3\r\n"},
        {"chunk extension ignored", kChunkedHead + "3;x=y\r\nabc\r\n0\r\n\r\n", {}, 0, 200, "abc"},
        {"status past int saturates",
         "HTTP/1.1 99999999999999 Big\r\nContent-Length: 0\r\n\r\n",
         {},
         0,
         2147483647,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CHTTPRequest r;
        const Parsed p = Feed(r, c.reply, c.cuts);
        EXPECT_EQ(p.result, c.result);
        EXPECT_EQ(p.status, c.status);
        EXPECT_EQ(p.body, c.body);
    }
}

TEST(PluginReplyParser, ChunkedWaitsForWholeChunksAndRefusesMalformedSizes) {
    CHTTPRequest r;
    r.ResetReply();
    EXPECT_EQ(r.FeedReceived(kChunkedHead.data(), static_cast<uint32_t>(kChunkedHead.size())), kMore);
    EXPECT_EQ(r.FeedReceived("5\r\nabc", 6), kMore);
    EXPECT_EQ(Body(r), "");
    EXPECT_EQ(r.FeedReceived("de", 2), kMore);
    EXPECT_EQ(Body(r), "");  // the CR LF after the data is still missing
    EXPECT_EQ(r.FeedReceived("\r\n0\r\n", 5), kMore);
    EXPECT_EQ(Body(r), "abcde");
    EXPECT_EQ(r.FeedReceived("\r", 1), kMore);  // a partial terminator completes with its last byte
    EXPECT_EQ(r.FeedReceived("\n", 1), 0);

    const std::string data(64, 'x');
    const std::string sizes[] = {"ffffffffffffffff", "fffffffffffffff0", "40000001", "00000000000000005",
                                 "-1"};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size);
        const Parsed p = Feed(r, kChunkedHead + size + "\r\n" + data + "\r\n0\r\n\r\n");
        EXPECT_EQ(p.result, kMore);
        EXPECT_EQ(p.body, "");
    }
    // Trailers after the last chunk leave the reply to the peer's close.
    const Parsed trailer = Feed(r, kChunkedHead + "3\r\nabc\r\n0\r\nX-Trailer: 1\r\n\r\n");
    EXPECT_EQ(trailer.result, kMore);
    EXPECT_EQ(trailer.body, "abc");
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

TEST(PluginReplyParser, DownloadCallbackGetsEveryPieceAndTheBodyStaysEmpty) {
    const std::string lengthReply = "HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\nabcdefghijkl";
    const std::string chunked = kChunkedHead + "4\r\nabcd\r\n8\r\nefghijkl\r\n0\r\n\r\n";
    struct Case {
        std::string reply;
        std::vector<size_t> cuts;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {lengthReply, {lengthReply.size() - 12, lengthReply.size() - 5}, {"abcdefg", "hijkl"}},
        {lengthReply, {lengthReply.size() - 10}, {"ab", "cdefghijkl"}},
        // Chunks are handed over whole, whatever the segments.
        {chunked, {kChunkedHead.size() + 3, kChunkedHead.size() + 12}, {"abcd", "efghijkl"}},
    };
    for (const auto& c : cases) {
        CHTTPRequest r;
        Pieces got;
        r.SetDownloadCallback(Collect, &got);
        const Parsed p = Feed(r, c.reply, c.cuts);
        EXPECT_EQ(p.result, 0);
        EXPECT_EQ(p.body, "");
        EXPECT_EQ(got.pieces, c.pieces);
        EXPECT_EQ(got.lastTotal, 12u);
        EXPECT_EQ(got.user, &got);
    }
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
