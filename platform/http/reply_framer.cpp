#include "platform/http/reply_framer.h"

#include <strings.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform::http {

namespace {

// A chunk-size line (digits and extension) longer than this is not taken, nor a size above kMaxChunkSize.
constexpr size_t kMaxChunkSizeLine = 16;
constexpr uint64_t kMaxChunkSize = 1ull << 30;

struct HeadEnd {
    size_t at = 0;
    size_t separator = 0;  // 0: no end yet
};

// The separators are tried in this order, each over the whole input.
HeadEnd FindHeadEnd(const uint8_t* data, size_t length) {
    static const struct {
        const char* text;
        size_t size;
    } kSeparators[] = {{"\r\n\r\n", 4}, {"\n\n", 2}, {"\n\r\n", 3}};
    for (const auto& s : kSeparators) {
        const void* hit = memmem(data, length, s.text, s.size);
        if (hit != nullptr) return {static_cast<size_t>(static_cast<const uint8_t*>(hit) - data), s.size};
    }
    return {};
}

// Offset of the CR of the first CR LF in text[0, length), or -1 when a zero byte comes first.
ptrdiff_t FindCrLf(const uint8_t* text, size_t length) {
    for (size_t i = 0; i + 1 < length; ++i) {
        if (text[i] == '\0') return -1;
        if (text[i] == '\r' && text[i + 1] == '\n') return static_cast<ptrdiff_t>(i);
    }
    return -1;
}

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

bool IsBlank(char c) {
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char Fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// A cursor over the header block, read as zero-terminated text: the block's
// end and a zero byte in it both end the text. Values sit at fixed offsets
// after their names, as devices write them.
class HeadCursor {
public:
    HeadCursor(const char* text, const char* end) : at_(text), end_(end) {}

    char Peek(size_t i = 0) const { return at_ + i < end_ ? at_[i] : '\0'; }
    bool StartsWithNoCase(const char* prefix) const {
        for (size_t i = 0; prefix[i] != '\0'; ++i)
            if (Fold(Peek(i)) != Fold(prefix[i])) return false;
        return true;
    }
    // Over the next n characters, only when that many remain.
    void Skip(size_t n) {
        for (size_t i = 0; i < n; ++i)
            if (Peek(i) == '\0') return;
        at_ += n;
    }
    template <typename Stop>
    std::string ReadUntil(Stop stop) {
        const char* start = at_;
        while (Peek() != '\0' && !stop(Peek()))
            ++at_;
        return std::string(start, at_);
    }
    // The run of digits at the cursor; saturates at INT_MAX.
    int ReadInt() {
        long long value = 0;
        while (IsDigit(Peek())) {
            if (value < INT_MAX) value = value * 10 + (Peek() - '0');
            ++at_;
        }
        return value > INT_MAX ? INT_MAX : static_cast<int>(value);
    }
    // Past the rest of the line and every line end after it; false at the end.
    bool NextLine() {
        while (Peek() != '\0' && !IsLineEnd(Peek()))
            ++at_;
        while (IsLineEnd(Peek()))
            ++at_;
        return Peek() != '\0';
    }

private:
    const char* at_;
    const char* end_;
};

int CharsetOf(const std::string& line, int current) {
    static constexpr char kWord[] = "charset=";
    const char* found = strcasestr(line.c_str(), kWord);
    if (found == nullptr) return current;
    const char* value = found + sizeof kWord - 1;
    if (strncasecmp(value, "utf-8", 5) == 0) return ReplyFramer::kUtf8;
    if (strncasecmp(value, "utf-16", 6) == 0) return ReplyFramer::kUtf16;
    if (strncasecmp(value, "euc-kr", 6) == 0) return ReplyFramer::kEucKr;
    return current;
}

}  // namespace

void ReplyFramer::Reset() {
    headComplete_ = false;
    chunked_ = false;
    close_ = false;
    sawLength_ = false;
    sawClose_ = false;
    contentLength_ = kNoLength;
    delivered_ = 0;
}

void ReplyFramer::ReadHeadLines(const char* text, size_t length) {
    HeadCursor line(text, text + length);
    do {
        if (line.StartsWithNoCase("HTTP")) {
            line.ReadUntil(IsBlank);
            line.ReadUntil(IsDigit);  // may run into the next line, as the value is looked for
            status_ = line.ReadInt();
        } else if (line.StartsWithNoCase("Content-Length:")) {
            // The value is read exactly one blank after the colon.
            line.Skip(16);
            contentLength_ = static_cast<uint32_t>(line.ReadInt());
            sawLength_ = true;
        } else if (line.StartsWithNoCase("Connection:")) {
            line.Skip(12);
            close_ = strcasecmp(line.ReadUntil(IsLineEnd).c_str(), "close") == 0;
            if (close_) sawClose_ = true;
        } else if (line.StartsWithNoCase("Content-Type:")) {
            charset_ = CharsetOf(line.ReadUntil(IsLineEnd), charset_);
        } else if (line.StartsWithNoCase("Transfer-Encoding:")) {
            line.Skip(19);
            if (line.ReadUntil(IsBlank) == "chunked") chunked_ = true;
        }
    } while (line.NextLine());
}

int ReplyFramer::Parse(const uint8_t* data, size_t length, size_t& used) {
    used = 0;
    if (headComplete_) return chunked_ ? TakeChunks(data, length, used) : TakeBody(data, length, used);

    const HeadEnd end = FindHeadEnd(data, length);
    if (end.separator == 0) return length > kMaxHeadBytes ? kTooLarge : kMoreData;
    if (end.at > kMaxHeadBytes) return kTooLarge;

    contentLength_ = 0;
    headComplete_ = true;
    const size_t headLength = end.at + end.separator;
    if (!sink_.TakeHead(reinterpret_cast<const char*>(data), headLength)) return kOutOfMemory;
    used = headLength;
    ReadHeadLines(reinterpret_cast<const char*>(data), headLength);

    // Body bytes that came with the header block stay unread.
    if (headOnly_) return 0;
    if (sawLength_ && !sink_.Streaming() && contentLength_ > bodyLimit_) return kTooLarge;
    size_t bodyUsed = 0;
    const uint8_t* body = data + headLength;
    const size_t bodyLength = length - headLength;
    const int result =
        chunked_ ? TakeChunks(body, bodyLength, bodyUsed) : TakeBody(body, bodyLength, bodyUsed);
    used += bodyUsed;
    if (chunked_ || result == kOutOfMemory || result == kTooLarge) return result;
    // Without a length or a close, the reply ends with the next read that brings data.
    if (!sawLength_ && !sawClose_) return kMoreData;
    return result;
}

int ReplyFramer::TakeBody(const uint8_t* data, size_t length, size_t& used) {
    used = 0;
    int result = close_ ? kMoreData : 0;
    if (!sink_.Streaming()) {
        if (delivered_ > bodyLimit_ || length > bodyLimit_ - delivered_) return kTooLarge;
        const uint64_t total = uint64_t{length} + delivered_;
        if (contentLength_ > total) {
            result = kMoreData;
        } else if (contentLength_ != 0 && contentLength_ == total) {
            result = 0;
        }
        if (length > 0 && !sink_.TakeBody(data, length)) return kOutOfMemory;
        delivered_ += length;
    } else {
        if (length > 0 && !sink_.TakeBody(data, length)) return kOutOfMemory;
        delivered_ += length;
        if (contentLength_ > delivered_) result = kMoreData;
    }
    used = length;
    return result;
}

int ReplyFramer::TakeChunks(const uint8_t* data, size_t length, size_t& used) {
    used = 0;
    while (used < length) {
        const uint8_t* text = data + used;
        const size_t left = length - used;
        // Only the start can hold the size line; the rest may be a large chunk.
        const ptrdiff_t lineEnd = FindCrLf(text, left < kMaxChunkSizeLine + 2 ? left : kMaxChunkSizeLine + 2);
        if (lineEnd < 0) return kMoreData;

        char sizeText[kMaxChunkSizeLine + 1];
        std::memcpy(sizeText, text, static_cast<size_t>(lineEnd));
        sizeText[lineEnd] = '\0';
        errno = 0;
        const unsigned long long size = std::strtoull(sizeText, nullptr, 16);
        // A size no chunk can have leaves the reply to the peer's close or the time-out.
        if (errno == ERANGE || size > kMaxChunkSize) return kMoreData;
        // The last chunk must be followed by exactly the final empty line.
        if (size == 0) return left == 5 ? 0 : kMoreData;

        // Refused once announced, before its data gathers.
        if (!sink_.Streaming() && (delivered_ > bodyLimit_ || size > bodyLimit_ - delivered_))
            return kTooLarge;
        const uint64_t need = static_cast<uint64_t>(lineEnd) + 2 + size + 2;
        if (left < need) return kMoreData;
        if (!sink_.TakeBody(text + lineEnd + 2, static_cast<size_t>(size))) return kOutOfMemory;
        delivered_ += size;
        used += static_cast<size_t>(need);
    }
    return kMoreData;
}

}  // namespace platform::http
