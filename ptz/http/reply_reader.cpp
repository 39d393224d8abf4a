/*
 * Collects received bytes until one whole HTTP reply is present. Add first waits for the head,
 * which ReadHead has parsed for status and framing, then measures the body by its chunks or its
 * content length. Clear must run before each new reply, since the state carries over between calls
 * of Add.
 */
#include "ptz/http/reply_reader.h"

#include <cerrno>
#include <cstdlib>

#include "platform/http/reply_framer.h"

namespace ptz::http {

namespace {

// The head's own fields only: the body is framed here.
class HeadOnlySink : public platform::http::ReplySink {
public:
    bool TakeHead(const char*, size_t) override { return true; }
    bool TakeBody(const uint8_t*, size_t) override { return true; }
    bool Streaming() const override { return false; }
};

}  // namespace

void ReplyReader::Clear() {
    bytes_.clear();
    headLength_ = 0;
    chunked_ = false;
    contentLength_ = 0;
    nextChunk_ = 0;
    status_ = 0;
}

ReplyReader::Result ReplyReader::Add(const char* data, size_t length) {
    bytes_.append(data, length);
    if (headLength_ == 0) {
        const Result head = ReadHead();
        if (head != kComplete) return head;
    }
    if (chunked_) return ReadChunks();
    if (headLength_ + contentLength_ > kMaxReply) return kTooLarge;
    // A 100-byte head with content length 20 is complete at 120 bytes; without a length it is
    // complete at once.
    return bytes_.size() - headLength_ >= contentLength_ ? kComplete : kMore;
}

ReplyReader::Result ReplyReader::ReadHead() {
    const size_t end = bytes_.find("\r\n\r\n");
    if (end == std::string::npos) return bytes_.size() > kMaxReply ? kTooLarge : kMore;
    // The framer reads the head's lines; it is given the head only, so it ends where this one does.
    HeadOnlySink sink;
    platform::http::ReplyFramer framer(sink);
    framer.SetHeadOnly(true);
    size_t used = 0;
    framer.Parse(reinterpret_cast<const uint8_t*>(bytes_.data()), end + 4, used);
    headLength_ = end + 4;
    status_ = framer.Status();
    chunked_ = framer.Chunked();
    contentLength_ = framer.ContentLength();
    nextChunk_ = headLength_;
    return kComplete;
}

ReplyReader::Result ReplyReader::ReadChunks() {
    for (;;) {
        if (bytes_.size() > kMaxReply) return kTooLarge;
        const size_t lineEnd = bytes_.find("\r\n", nextChunk_);
        if (lineEnd == std::string::npos) return kMore;
        const std::string sizeLine = bytes_.substr(nextChunk_, lineEnd - nextChunk_);
        char* end = nullptr;
        errno = 0;
        // Parsing stops at the first character that is not a hexadecimal digit, so a chunk
        // extension after the size is ignored.
        const unsigned long long size = std::strtoull(sizeLine.c_str(), &end, 16);
        if (end == sizeLine.c_str() || errno == ERANGE) return kMalformed;
        if (size > kMaxReply) return kTooLarge;
        const size_t data = lineEnd + 2;
        // The search starts at the size line's own line end, which forms the first half of the
        // empty line when there are no trailers.
        if (size == 0) {
            // The trailers (usually none) end with an empty line.
            return bytes_.find("\r\n\r\n", lineEnd) != std::string::npos ? kComplete : kMore;
        }
        if (bytes_.size() < data + size + 2) return kMore;
        // Moves on only past a whole chunk, so the next Add resumes at an unfinished one. For
        // "5\r\nhello\r\n" starting at 100, data is 103 and the next size line starts at 110.
        nextChunk_ = data + static_cast<size_t>(size) + 2;
    }
}

}  // namespace ptz::http
