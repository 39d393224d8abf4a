#pragma once
// The HTTP/1.1 reply framing that both request clients (common/ and
// plugin/protocol/) run: the end of the header block, its lines, and a body
// delimited by Content-Length, chunks, the peer's close, or, with neither a
// length nor a close, the next read that brings data. The framer keeps no
// bytes: its owner keeps the unparsed bytes and drops the ones a step used,
// and the header block and body go to the owner's sink.

#include <cstddef>
#include <cstdint>

namespace platform::http {

class ReplySink {
public:
    virtual ~ReplySink() = default;
    // The header block with the empty line that ends it; false when out of memory.
    virtual bool TakeHead(const char* data, size_t length) = 0;
    // Body bytes in order (a chunk's data whole); false when out of memory.
    virtual bool TakeBody(const uint8_t* data, size_t length) = 0;
    // True while the body goes to a callback instead of the reply buffer: then
    // a close-delimited reply waits for the peer even at its announced length.
    virtual bool Streaming() const = 0;
};

class ReplyFramer {
public:
    static constexpr int kMoreData = 234;
    static constexpr int kOutOfMemory = 12;  // ENOMEM
    // A body past the limit or a header block past kMaxHeadBytes.
    static constexpr int kTooLarge = 27;  // EFBIG
    // No device's header block comes near it; without an end it would grow for ever.
    static constexpr size_t kMaxHeadBytes = 64u << 10;
    enum Charset { kUtf8 = 0, kUtf16 = 1, kEucKr = 2 };
    static constexpr uint32_t kNoLength = 0xFFFFFFFFu;

    explicit ReplyFramer(ReplySink& sink) : sink_(sink) {}

    // Before each reply; the status and the charset stay until a reply names others.
    void Reset();
    // Each step reads the unparsed bytes [data, data + length) and sets used to
    // how many of them it took. 0 when the reply is complete, kMoreData, or
    // kOutOfMemory or kTooLarge. Parse runs the head and then the body steps.
    int Parse(const uint8_t* data, size_t length, size_t& used);
    int TakeBody(const uint8_t* data, size_t length, size_t& used);
    int TakeChunks(const uint8_t* data, size_t length, size_t& used);

    // Stop after the header block and leave the bytes after it unread.
    void SetHeadOnly(bool on) { headOnly_ = on; }
    // The most body bytes a reply kept in memory may bring (not a streamed
    // one): a larger announced length is refused with the head, and a chunked
    // or close-delimited body once it passes the limit.
    void SetBodyLimit(uint64_t bytes) { bodyLimit_ = bytes; }
    uint64_t BodyLimit() const { return bodyLimit_; }
    bool HeadOnly() const { return headOnly_; }
    int Status() const { return status_; }
    void ClearStatus() { status_ = 0; }
    uint32_t ContentLength() const { return contentLength_; }
    bool Chunked() const { return chunked_; }
    int ReplyCharset() const { return charset_; }
    bool HeadComplete() const { return headComplete_; }
    // Whether the bytes so far are a whole reply when the peer closes now: a
    // header block, and the body its length announced (a reply without a
    // length or chunks ends at the close).
    bool WholeAtClose() const {
        return headComplete_ && !chunked_ && (!sawLength_ || delivered_ >= contentLength_);
    }

private:
    void ReadHeadLines(const char* text, size_t length);

    ReplySink& sink_;
    bool headOnly_ = false;
    bool headComplete_ = false;
    bool chunked_ = false;
    bool close_ = false;
    bool sawLength_ = false;  // in this header block
    bool sawClose_ = false;
    int status_ = 0;
    int charset_ = kUtf8;
    uint32_t contentLength_ = kNoLength;
    uint64_t delivered_ = 0;  // body bytes handed to the sink for this reply
    uint64_t bodyLimit_ = UINT64_MAX;
};

}  // namespace platform::http
