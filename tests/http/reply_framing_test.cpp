// The reply framing both request clients run, fed the way their reads would
// hand it the bytes: every cut, every framing, head-only, the body callback
// and the charset. Each case runs through both clients' own reply steps.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/http_request.h"
#include "platform/text/helpers.h"
#include "plugin/protocol/http_request.h"

namespace reply_framing_test {

// What a feed returns while the reply is still incomplete; 0 means complete.
constexpr int kMore = 234;
// Lets the cases compare both clients with one number: if either client's constant changes, this
// stops compiling.
static_assert(common::CHTTPRequest::kMoreData == kMore && protocol::CHTTPRequest::kMoreData == kMore);

// One client's reply steps behind the few calls the cases need.
class Client {
public:
    // The cases own their client through a pointer to this base, so it is deleted through it.
    virtual ~Client() = default;
    virtual void SetHeadOnly(bool on) = 0;
    // Body pieces go to Pieces() instead of the reply buffer.
    virtual void CollectPieces() = 0;
    // Forgets the last reply but must keep the settings. The free Feed() below calls it after
    // head-only mode or the piece callback has been set, and the charset case relies on the
    // charset outliving it.
    virtual void Reset() = 0;
    // Hands over one segment as a single read would, and returns 0 or kMore.
    virtual int Feed(const std::string& bytes) = 0;
    virtual int Status() const = 0;
    virtual std::string Body() const = 0;
    // The header block as received, with the empty line that ends it.
    virtual std::string Head() const = 0;
    virtual int Charset() const = 0;
    const std::vector<std::string>& Pieces() const { return pieces_; }

protected:
    std::vector<std::string> pieces_;
};

class CommonClient : public Client {
public:
    void SetHeadOnly(bool on) override { r_.SetHeadOnly(on); }
    // The callback captures this, so the object must not move while it is set; Make() keeps it on
    // the heap.
    void CollectPieces() override {
        r_.SetBodyCallback([this](const common::CHTTPRequest::BodyChunk& c) {
            pieces_.emplace_back(reinterpret_cast<const char*>(c.data), c.length);
        });
    }
    void Reset() override { r_.ResetReply(); }
    int Feed(const std::string& b) override {
        return r_.FeedReceived(b.data(), static_cast<uint32_t>(b.size()));
    }
    int Status() const override { return r_.StatusCode(); }
    // Built from pointer and length, so a zero byte in the body would not cut the text short.
    std::string Body() const override { return std::string(r_.Body().Text(), r_.Body().Length()); }
    std::string Head() const override { return std::string(r_.Head().Text(), r_.Head().Length()); }
    int Charset() const override { return r_.ReplyCharset(); }

private:
    common::CHTTPRequest r_;
};

class PluginClient : public Client {
public:
    void SetHeadOnly(bool on) override { r_.SetHeadersOnly(on); }
    // This client takes a plain function and a user pointer, so the object goes along as the
    // pointer and Collect() casts it back.
    void CollectPieces() override { r_.SetDownloadCallback(&PluginClient::Collect, this); }
    void Reset() override { r_.ResetReply(); }
    int Feed(const std::string& b) override {
        return r_.FeedReceived(b.data(), static_cast<uint32_t>(b.size()));
    }
    int Status() const override { return r_.GetStatusCode(); }
    std::string Body() const override { return std::string(r_.GetReplyData(), r_.GetReplyLength()); }
    std::string Head() const override {
        // The getter is not const, hence the cast; it is valid because Make() creates the object
        // non-const. The wide text is turned into UTF-8 so that both clients' heads compare with
        // the same string.
        return platform::text::WideToUtf8(const_cast<protocol::CHTTPRequest&>(r_).GetReplyHeadersW());
    }
    int Charset() const override { return r_.GetCharset(); }

private:
    // The running total counts every piece handed over, this one included.
    static int Collect(protocol::DownloadChunk* chunk) {
        auto* self = static_cast<PluginClient*>(chunk->user);
        self->pieces_.emplace_back(reinterpret_cast<const char*>(chunk->data), chunk->length);
        // Added before the comparison, as the client's figure includes this piece: a 12-byte body
        // handed over as 7 and 5 bytes must report 7 and then 12.
        self->total_ += chunk->length;
        EXPECT_EQ(chunk->received, self->total_);
        return 0;
    }

    protocol::CHTTPRequest r_;
    // Reset() does not zero it and pieces_ is not emptied either, so a collecting client serves
    // for one reply only.
    uint64_t total_ = 0;
};

// A copy of the outcome, so it can still be compared after the same client has been reset and fed
// again.
struct Parsed {
    int result;
    int status;
    std::string body;
};

// Feeds the reply in the pieces the cuts make; stops once the reply is complete, as the reader does.
Parsed Feed(Client& c, const std::string& reply, std::vector<size_t> cuts = {}) {
    c.Reset();
    // An empty reply feeds nothing and so counts as incomplete.
    int result = kMore;
    size_t start = 0;
    // Cuts are offsets from the start of the reply, in rising order. The end is added as the last
    // one, so that the tail is fed as well.
    cuts.push_back(reply.size());
    for (size_t end : cuts) {
        // A cut at 0, a repeated one or one at the very end would make an empty segment; skipping
        // it keeps each feed at one byte or more.
        if (end <= start) continue;
        result = c.Feed(reply.substr(start, end - start));
        start = end;
        if (result == 0) break;
    }
    return {result, c.Status(), c.Body()};
}

const std::string kChunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
// Chunk sizes are hexadecimal: 1a is 26 bytes and 10 is 16, so the whole body has 42. A reader
// that took them as decimal would fail on both.
const std::string kChunk1a(0x1a, 'a');
const std::string kChunk10(0x10, 'b');
// Built from the constants above it, which must stay first: constants in one file are initialized
// from top to bottom.
const std::string kChunked = kChunkedHead + "1a\r\n" + kChunk1a + "\r\n10\r\n" + kChunk10 + "\r\n0\r\n\r\n";

class ReplyFraming : public ::testing::TestWithParam<const char*> {
protected:
    std::unique_ptr<Client> Make() const {
        // Made a std::string first, because comparing two char pointers would compare addresses.
        // Any name other than "common" gives the plug-in client.
        if (std::string(GetParam()) == "common") return std::make_unique<CommonClient>();
        return std::make_unique<PluginClient>();
    }
};

INSTANTIATE_TEST_SUITE_P(BothClients, ReplyFraming, ::testing::Values("common", "plugin"));

TEST_P(ReplyFraming, EveryCutGivesTheSameReply) {
    const std::string replies[] = {
        "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello",
        kChunked,
        "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n",
        "HTTP/1.1 200 OK\nContent-Length: 3\n\nabc",
    };
    for (const auto& reply : replies) {
        SCOPED_TRACE(reply);
        // One client takes the reply again and again, so each round also shows that a reset leaves
        // nothing behind from the one before.
        auto c = Make();
        const Parsed whole = Feed(*c, reply);
        // The uncut reply is the yardstick for the cuts below, so the test stops here if it did
        // not complete.
        ASSERT_EQ(whole.result, 0);
        // Both pieces hold at least one byte. The first reply has 43 bytes, which makes 42 cuts,
        // among them those inside the status line, between CR and LF, and inside the body.
        for (size_t cut = 1; cut < reply.size(); ++cut) {
            const Parsed p = Feed(*c, reply, {cut});
            EXPECT_EQ(p.result, 0) << "cut at " << cut;
            EXPECT_EQ(p.status, whole.status) << "cut at " << cut;
            EXPECT_EQ(p.body, whole.body) << "cut at " << cut;
        }
        std::vector<size_t> everyByte;
        for (size_t i = 1; i < reply.size(); ++i)
            everyByte.push_back(i);
        const Parsed bytes = Feed(*c, reply, everyByte);
        EXPECT_EQ(bytes.result, 0);
        EXPECT_EQ(bytes.body, whole.body);
    }
}

TEST_P(ReplyFraming, Cases) {
    struct Case {
        const char* name;
        std::string reply;
        std::vector<size_t> cuts;
        int result;
        int status;
        std::string body;
    };
    // Has neither a length nor chunking. Its two cases differ only in the cut: five bytes past the
    // header block, "first" arrives with the headers and "second" in a segment of its own, and
    // that later segment completes the reply.
    const std::string neither = "HTTP/1.1 200 OK\r\nServer: cam\r\n\r\n";
    // The size line "5" with its line end takes three bytes, so the cut at 6 past the header block
    // leaves "abc" in the first segment and "de" in the second.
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
        {"LF CR LF header end without a length waits", "HTTP/1.1 200 OK\n\r\nx", {}, kMore, 200, "x"},
        {"Content-Length is read one blank after the colon: without it, 0",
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
        {"chunked: the name in any case",
         "HTTP/1.1 200 OK\r\nTRANSFER-ENCODING: chunked\r\n\r\n1\r\nz\r\n0\r\n\r\n",
         {},
         0,
         200,
         "z"},
        {"chunked: only chunked in lower case counts",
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
        // A new client for each case, so that no case depends on the ones before it.
        auto client = Make();
        const Parsed p = Feed(*client, c.reply, c.cuts);
        EXPECT_EQ(p.result, c.result);
        EXPECT_EQ(p.status, c.status);
        EXPECT_EQ(p.body, c.body);
    }
}

TEST_P(ReplyFraming, ChunkIsTakenOnlyOnceItsDataAndLineEndArrived) {
    for (bool pieces : {false, true}) {
        SCOPED_TRACE(pieces ? "callback" : "buffer");
        auto c = Make();
        if (pieces) c->CollectPieces();
        // Shows both modes as a list: the pieces handed over, or the buffer's text as a single
        // entry.
        auto taken = [&] { return pieces ? c->Pieces() : std::vector<std::string>{c->Body()}; };
        // The starting state differs by mode: the callback has had no pieces, while the buffer is
        // one empty text.
        const std::vector<std::string> nothing =
            pieces ? std::vector<std::string>{} : std::vector<std::string>{""};
        c->Reset();
        EXPECT_EQ(c->Feed(kChunkedHead), kMore);
        // The size line and 10 of the 26 bytes it announces.
        EXPECT_EQ(c->Feed("1a\r\n" + kChunk1a.substr(0, 10)), kMore);
        EXPECT_EQ(taken(), nothing);
        EXPECT_EQ(c->Feed(kChunk1a.substr(10)), kMore);
        EXPECT_EQ(taken(), nothing);  // the line end after the data is still missing
        // Ends the first chunk and brings the next size line in the same segment; the finished
        // chunk must be taken without waiting for the second one's data.
        EXPECT_EQ(c->Feed("\r\n10\r\n"), kMore);
        EXPECT_EQ(taken(), std::vector<std::string>{kChunk1a});
        // The second chunk and the zero size are there, but the empty line that ends the reply is
        // not.
        EXPECT_EQ(c->Feed(kChunk10 + "\r\n0\r\n"), kMore);
        EXPECT_EQ(c->Feed("\r"), kMore);  // a partial terminator completes with its last byte
        EXPECT_EQ(c->Feed("\n"), 0);
        if (pieces) {
            // The extra parentheses keep the macro from splitting its arguments at the comma
            // inside the braces.
            EXPECT_EQ(c->Pieces(), (std::vector<std::string>{kChunk1a, kChunk10}));
            EXPECT_EQ(c->Body(), "");
        } else {
            EXPECT_EQ(c->Body(), kChunk1a + kChunk10);
        }
    }
}

TEST_P(ReplyFraming, MalformedChunkSizesLeaveTheReplyIncomplete) {
    const std::string data(64, 'x');
    // Each size must be refused before any data is taken. Adding 2 for the line end to sixteen f's
    // would wrap to 1 in 64 bits. The 17-character line is worth just 5, which the 64 data bytes
    // would cover, so it is refused for its length and not its value.
    const std::string sizes[] = {
        "ffffffffffffffff",   // 16 digits: must not wrap the size arithmetic
        "fffffffffffffff0",   // wraps to a small number in 32 bits
        "40000001",           // beyond the largest chunk taken
        "00000000000000005",  // a size line of 17 characters
        "-1",
    };
    // Shared by all the sizes and the trailer reply after them, so a refused size must not spoil
    // the next reply.
    auto c = Make();
    for (const auto& size : sizes) {
        SCOPED_TRACE(size);
        const Parsed p = Feed(*c, kChunkedHead + size + "\r\n" + data + "\r\n0\r\n\r\n");
        EXPECT_EQ(p.result, kMore);
        EXPECT_EQ(p.body, "");
    }
    // The last chunk must be followed by exactly the final empty line: trailers leave the reply to the close.
    const Parsed trailer = Feed(*c, kChunkedHead + "3\r\nabc\r\n0\r\nX-Trailer: 1\r\n\r\n");
    EXPECT_EQ(trailer.result, kMore);
    // The chunk before the trailer was whole and stays in the buffer, though the reply never
    // completes.
    EXPECT_EQ(trailer.body, "abc");
}

TEST_P(ReplyFraming, HeadOnlyStopsAtTheHeadAndLeavesTheRest) {
    auto c = Make();
    // Set before the feed, which resets the client, so the mode has to survive the reset.
    c->SetHeadOnly(true);
    // The announced length of 9 is just that of "TLS bytes", so a client that went on to the body
    // would take them. The empty body shows that the length is ignored.
    const std::string head =
        "HTTP/1.0 200 Connection established\r\nProxy-agent: p\r\nContent-Length: 9\r\n\r\n";
    // The cut falls inside the status line, so the second segment carries the rest of the head
    // together with the bytes that follow it.
    const Parsed p = Feed(*c, head + "TLS bytes", {20});
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.status, 200);
    EXPECT_EQ(p.body, "");
    // The bytes after the empty line must not end up in the head either.
    EXPECT_EQ(c->Head(), head);
}

TEST_P(ReplyFraming, BodyPiecesGoToTheCallbackAndTheBufferStaysEmpty) {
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
    for (const auto& k : cases) {
        auto c = Make();
        c->CollectPieces();
        const Parsed p = Feed(*c, k.reply, k.cuts);
        EXPECT_EQ(p.result, 0);
        EXPECT_EQ(p.body, "");
        EXPECT_EQ(c->Pieces(), k.pieces);
    }
}

TEST_P(ReplyFraming, CharsetIsKeptUntilAReplyNamesAnother) {
    struct Step {
        const char* contentType;
        int charset;
    };
    // The order matters, as each step starts from the charset the one before left. A reply that
    // names none keeps EUC-KR, and one that names iso-8859-1 keeps UTF-16. The expected values are
    // the common client's constants, so the plug-in client must use the same numbers.
    const Step steps[] = {
        {"Content-Type: text/plain", common::CHTTPRequest::kUtf8},
        {"Content-Type: text/plain; charset=EUC-KR", common::CHTTPRequest::kEucKr},
        {"Content-Type: text/plain", common::CHTTPRequest::kEucKr},
        {"Content-Type: text/xml; Charset=utf-16", common::CHTTPRequest::kUtf16},
        {"Content-Type: text/xml; charset=iso-8859-1", common::CHTTPRequest::kUtf16},
        {"content-type: text/html; CHARSET=Utf-8", common::CHTTPRequest::kUtf8},
    };
    // One client for all the steps, since a new one would start from UTF-8 again.
    auto c = Make();
    EXPECT_EQ(c->Charset(), common::CHTTPRequest::kUtf8);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.contentType);
        ASSERT_EQ(
            Feed(*c, std::string("HTTP/1.1 200 OK\r\n") + s.contentType + "\r\nContent-Length: 0\r\n\r\n")
                .result,
            0);
        EXPECT_EQ(c->Charset(), s.charset);
    }
}

}  // namespace reply_framing_test
