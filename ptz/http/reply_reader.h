#pragma once
// Frames one HTTP reply on a kept-alive connection: the header block to its
// "\r\n\r\n"; then as many body bytes as "Content-Length:" names (the number
// 16 characters into its line), or a "Transfer-Encoding: chunked" body to its
// last chunk and the empty line after the trailers, or nothing when the head
// names neither. Bytes after the reply are not part of it. A reply larger
// than kMaxReply fails.

#include <cstddef>
#include <cstdint>
#include <string>

namespace ptz::http {

class ReplyReader {
public:
    static constexpr size_t kMaxReply = 64 * 1024;
    enum Result { kComplete, kMore, kTooLarge, kMalformed };

    // Appends received bytes and says whether the reply is complete.
    Result Add(const char* data, size_t length);
    void Clear();
    int Status() const { return status_; }
    const std::string& Bytes() const { return bytes_; }

private:
    Result ReadHead();
    Result ReadChunks();

    std::string bytes_;
    size_t headLength_ = 0;  // 0 until the head is complete
    bool chunked_ = false;
    uint64_t contentLength_ = 0;
    size_t nextChunk_ = 0;  // where the next chunk's size line starts
    int status_ = 0;
};

}  // namespace ptz::http
