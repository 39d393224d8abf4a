/*
 * Speaks the client side of a multipart HTTP reply: it sends one GET when the connection is up and
 * cuts what comes back into parts for the receiver. The setters build the target, Host and
 * Authorization text under the client lock, and OnConnected turns them into the request. From then
 * on OnReceive appends to one buffer and steps a parser, first over the reply head, then part by
 * part. An empty boundary_ means the head is still awaited; boundaryAt_, bodyAt_ and scanFrom_
 * keep the progress within a part between receives. A negative result from OnReceive makes the
 * service end the session.
 */
#include "streaming/kestrow/http_stream.h"
#include "streaming/kestrow/record_delivery.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "common/text.h"
#include "streaming/kestrow/digest.h"
#include "streaming/kestrow/io_service.h"
#include "streaming/kestrow/stream_url.h"
#include "streaming/kestrow/text_search.h"
#include "streaming/kestrow/time_util.h"

namespace Live5::HTTP {
namespace {

constexpr char kHeadEnd[] = "\r\n\r\n";

bool StartsWithNoCase(const std::string& line, const char* prefix) {
    size_t n = std::strlen(prefix);
    return line.size() >= n && strncasecmp(line.c_str(), prefix, n) == 0;
}

// Lines of a header block (CR and LF both end a line; empty lines dropped).
template <class F>
void ForEachLine(const char* text, size_t length, F&& take) {
    // The loop takes one step past the last byte so that a final line without a line end is handed
    // over too; that step tests i == length first and does not read text[length]. "A\r\n\r\nB"
    // gives "A" and "B".
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i) {
        if (i == length || text[i] == '\r' || text[i] == '\n') {
            if (i > start) take(std::string(text + start, i - start));
            start = i + 1;
        }
    }
}

// Bytes that would break the request line or smuggle a header.
bool UsableInRequest(const std::string& text) {
    if (text.empty()) return false;
    // The unsigned type matters: bytes from 0x80 up, as in UTF-8 paths, pass, while as negative
    // char values they would fall under the 0x20 test.
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace

CHTTPStream::CHTTPStream(int sessionIndex, CIOService* service, _IStreamReceiver5* receiver)
    : CClient(sessionIndex, service, nullptr, receiver), receiveBuffer_(512) {
    SetKind(kKindHttpStream);
}

CHTTPStream::~CHTTPStream() = default;

std::shared_ptr<CClient> CHTTPStream::Make(CIOService& service, const Live5ConnectInfo& info) {
    if (info.url == nullptr) return nullptr;
    if (strncasecmp(info.url, "rtsps://", 8) == 0 || strncasecmp(info.url, "https://", 8) == 0)
        return nullptr;
    auto stream = std::make_shared<CHTTPStream>(info.sessionIndex, &service, info.receiver);
    stream->SetEventKeepAlive(info.protocol == 104 ? 1 : 0);
    return stream;
}

void CHTTPStream::SetUrl(const char* url, int port) {
    if (url == nullptr) return;
    std::lock_guard<std::recursive_mutex> guard(clientLock_);
    int ignored = port;
    StreamUrlParts parts;
    ParseStreamUrl(url, ignored, parts);
    // A URL with a scheme goes in absolute form; "host/path" (the setup pages' form) sends its path.
    requestTarget_ = url;
    if (std::strstr(url, "://") == nullptr)
        requestTarget_ = (parts.path.empty() ? std::string("/") : parts.path) +
                         (parts.query.empty() ? std::string() : "?" + parts.query);
    // An IPv6 literal needs its brackets in a Host header: "::1" becomes "[::1]".
    hostHeader_ = parts.ipv6 ? "[" + parts.host + "]" : parts.host;
    // Decided once here; OnConnected reads the flag and sends nothing while it is false, as it is
    // before the first SetUrl.
    targetUsable_ = UsableInRequest(requestTarget_) && UsableInRequest(hostHeader_);
}

void CHTTPStream::SetCredentials(const char* user, const char* password) {
    // A null user or password counts as empty. User "a" with password "b" makes "a:b", which
    // encodes to "YTpi".
    std::string pair = std::string(user ? user : "") + ":" + (password ? password : "");
    std::string line;
    common::FormatStdString(line, "Authorization: Basic %s\r\n",
                            EncodeBase64(pair.size(), pair.data()).c_str());
    std::lock_guard<std::recursive_mutex> guard(clientLock_);
    authorization_ = std::move(line);
}

// Reads the header strings without locking, so a caller holds clientLock_. authorization_ is
// either empty or ends with its own line break, so "Connection:" starts a fresh line in both
// cases.
std::string CHTTPStream::FormatRequest(const std::string& target) const {
    std::string request;
    common::FormatStdString(request,
                            "%s %s HTTP/1.1\r\nAccept: */*\r\nUser-Agent: %s\r\nHost: %s\r\n%sConnection: "
                            "Keep-Alive\r\n\r\n",
                            "GET", target.c_str(), UserAgent().c_str(), hostHeader_.c_str(),
                            authorization_.c_str());
    return request;
}

int CHTTPStream::OnConnected() {
    if (ProxyConnect() != 0) {
        Close();
        return -1;
    }
    // The text is copied out under the lock and sent after its release, so a slow send does not
    // hold up the setters.
    std::string request;
    {
        std::lock_guard<std::recursive_mutex> guard(clientLock_);
        if (!targetUsable_) return -1;
        request = FormatRequest(requestTarget_);
    }
    if (SendRequest(request.data(), static_cast<uint32_t>(request.size())) != 0) return -1;
    EnableOverlappedSend();
    // Queued before the receive is posted: a reply that ends the stream at once
    // must not report the close ahead of the connection.
    Service()->PostNotify(SessionIndex(), Receiver(), 0, 1, nullptr);
    int result = PostReceive();
    if (result != 0) return result;
    // Switched on last, when a receive is already posted: the watchdog applies its receive timeout
    // to sessions with this watch set.
    SetReceiveWatch(1);
    return 0;
}

int CHTTPStream::SendKeepAlive() {
    if (!eventKeepAlive_) return 0;
    std::string target;
    // The query carries the current second, so requests sent in different seconds have different
    // targets.
    common::FormatStdString(target, "%s?keepalive=%d", kKeepAlivePath,
                            static_cast<int32_t>(std::time(nullptr)));
    std::string request;
    {
        std::lock_guard<std::recursive_mutex> guard(clientLock_);
        request = FormatRequest(target);
    }
    return SendOverlapped(request.data(), static_cast<uint32_t>(request.size()));
}

int CHTTPStream::Notify(int kind, int value) {
    // Kind 0 posts nothing. The service passes it to end a connect quietly when a blocking opener
    // gets the failure as its result.
    if (kind != 0) Service()->PostNotify(SessionIndex(), Receiver(), value, kind, nullptr);
    return 0;
}

int CHTTPStream::OnError(int code) {
    Notify(0, code);
    Service()->PostNotify(SessionIndex(), Receiver(), code, 2, nullptr);
    return 0;
}

int CHTTPStream::OnReceive(const uint8_t* data, uint32_t length, int) {
    if (!receiveBuffer_.Append(data, length)) return -1;
    // Tested after the append, so the buffer can pass the limit by one receive before it is
    // emptied and the session ends.
    if (receiveBuffer_.GetLength() > kMaxBuffered) {
        receiveBuffer_.ConsumeFront(ByteBuffer::kAll);
        return -1;
    }
    TouchReceiveTime();
    // Every whole part already buffered goes out now; a part that is not
    // complete waits for the next receive.
    for (;;) {
        // A result of 1 means something was consumed and the next step may succeed too. A receive
        // holding the reply head and two whole parts takes four turns, the last returning 0.
        int result = boundary_.empty() ? ParseReplyHead() : ParsePart();
        if (result <= 0) return result;
    }
}

int CHTTPStream::ParseReplyHead() {
    const auto* text = reinterpret_cast<const char*>(receiveBuffer_.GetReadPtr());
    int length = static_cast<int>(receiveBuffer_.GetLength());
    if (length < 4 || std::memcmp(text, "HTTP", 4) != 0) return 0;
    int from = std::min(scanFrom_, length);
    int found = SearchBytes(text + from, length - from, kHeadEnd, 4);
    if (found < 0) {
        // The last three bytes stay in the search range because they may be the start of a split
        // terminator: with 200 bytes buffered the next search begins at 197.
        scanFrom_ = std::max(0, length - 3);
        return 0;
    }
    int end = from + found;
    int status = -1;
    // Two dashes precede the declared value on the wire, so boundary="frame" is stored as
    // "--frame". The stored text is thus not empty after success, which is how OnReceive knows
    // that the head is done.
    std::string boundary = "--";
    ForEachLine(text, static_cast<size_t>(end), [&](const std::string& line) {
        if (line.compare(0, 4, "HTTP") == 0) {
            size_t blank = line.find_first_of(" \t");
            // In "HTTP/1.1 200 OK" the blank is at 8, so the number is read from 9 and gives 200.
            // A status line without a blank gives -1 and is refused below.
            status =
                blank == std::string::npos ? -1 : std::atoi(line.c_str() + std::min(blank + 1, line.size()));
        } else if (StartsWithNoCase(line, "Content-Type:")) {
            size_t open = line.find('"');
            size_t close = open == std::string::npos ? std::string::npos : line.find('"', open + 1);
            boundary = "--";
            if (close != std::string::npos) boundary += line.substr(open + 1, close - open - 1);
        }
    });
    if (status != 200) return -1;
    boundary_ = boundary;
    receiveBuffer_.ConsumeFront(end + 4);
    scanFrom_ = 0;
    return 1;
}

int CHTTPStream::ParsePart() {
    const auto* text = reinterpret_cast<const char*>(receiveBuffer_.GetReadPtr());
    const int length = static_cast<int>(receiveBuffer_.GetLength());
    // A boundary found in an earlier receive is kept. Bytes ahead of it, such as the line break
    // after a body of known length, are skipped by the search.
    if (boundaryAt_ < 0) {
        int found = SearchOnward(boundary_.data(), static_cast<int>(boundary_.size()), 0);
        if (found < 0) return 0;
        boundaryAt_ = found;
    }
    if (bodyAt_ < 0 && !ReadPartHead()) return 0;
    if (partLength_ == kLengthInvalid) return -1;
    int32_t bodyLength = partLength_;
    // Meaningful for a known length; the branch below replaces it when the length is absent.
    int next = bodyAt_ + partLength_;
    if (partLength_ == kLengthAbsent) {
        // The body runs to the next boundary; the line break before it is the boundary's.
        next = SearchOnward(boundary_.data(), static_cast<int>(boundary_.size()), bodyAt_);
        if (next < 0) return 0;
        bodyLength = next - bodyAt_;
        // For "abc\r\n" before the boundary the length goes from 5 to 4 to 3; a lone LF is trimmed
        // as well.
        if (bodyLength >= 1 && text[bodyAt_ + bodyLength - 1] == '\n') --bodyLength;
        if (bodyLength >= 1 && text[bodyAt_ + bodyLength - 1] == '\r') --bodyLength;
    } else if (int64_t{bodyAt_} + partLength_ > length) {
        return 0;
    }
    // The body pointer leads into receiveBuffer_, so the record must be handed over before the
    // bytes are consumed.
    Deliver(reinterpret_cast<const uint8_t*>(text) + bodyAt_, bodyLength);
    receiveBuffer_.ConsumeFront(static_cast<uint32_t>(next));
    // The positions count from the buffer's read position, which has just moved, so they must
    // start afresh for the next part.
    boundaryAt_ = -1;
    bodyAt_ = -1;
    scanFrom_ = 0;
    return 1;
}

int CHTTPStream::SearchOnward(const char* pattern, int patternLength, int notBefore) {
    const auto* text = reinterpret_cast<const char*>(receiveBuffer_.GetReadPtr());
    const int length = static_cast<int>(receiveBuffer_.GetLength());
    // Bytes already searched are not searched again: a long body or junk
    // arriving in small receives must not cost a full scan per receive.
    int from = std::max(notBefore, std::min(scanFrom_, length));
    int found = from <= length ? SearchBytes(text + from, length - from, pattern, patternLength) : -1;
    if (found < 0) {
        // The pattern may be cut off at the buffer's end: with a 10-byte pattern and 500 bytes,
        // the next search starts at 491, keeping the last nine.
        scanFrom_ = std::max(notBefore, length - patternLength + 1);
        return -1;
    }
    // The next search may be for another pattern, so the progress of this one must not carry over.
    scanFrom_ = 0;
    return from + found;
}

bool CHTTPStream::ReadPartHead() {
    const auto* text = reinterpret_cast<const char*>(receiveBuffer_.GetReadPtr());
    // The 2 skips the line break that ends the boundary line.
    int headers = boundaryAt_ + static_cast<int>(boundary_.size()) + 2;
    if (headers > static_cast<int>(receiveBuffer_.GetLength())) return false;
    int end = SearchOnward(kHeadEnd, 4, headers);
    if (end < 0) return false;
    partLength_ = kLengthAbsent;
    ForEachLine(text + headers, static_cast<size_t>(end - headers), [&](const std::string& line) {
        if (line.size() >= 14 && StartsWithNoCase(line, "Content-Type:")) {
            // The value starts after the colon and one blank and stops at a semicolon:
            // "Content-Type: image/jpeg; x=1" gives "image/jpeg".
            std::string type = line.substr(
                14, line.find(';', 14) == std::string::npos ? std::string::npos : line.find(';', 14) - 14);
            size_t n = std::min(type.size(), sizeof frame_.contentType - 1);
            std::memcpy(frame_.contentType, type.data(), n);
            frame_.contentType[n] = '\0';
        } else if (line.size() >= 16 && StartsWithNoCase(line, "Content-Length:")) {
            // strtoll sets errno on overflow but does not clear it on success, so an older error
            // would otherwise spoil a good length.
            errno = 0;
            char* stop = nullptr;
            long long value = std::strtoll(line.c_str() + 16, &stop, 10);
            // A length that cannot fit the buffer can never complete.
            partLength_ = (errno != 0 || value < 0 || value > kMaxBuffered) ? kLengthInvalid
                                                                            : static_cast<int32_t>(value);
        }
    });
    // Set last, because a bodyAt_ of 0 or more tells ParsePart that this head has been read and
    // need not be parsed again.
    bodyAt_ = end + 4;
    return true;
}

void CHTTPStream::Deliver(const uint8_t* body, int32_t length) {
    _IStreamReceiver5* receiver = Receiver();
    // Without a receiver the part is dropped here, yet ParsePart still consumes it and the stream
    // goes on.
    if (receiver == nullptr) return;
    DeliverRecord(receiver, frame_, SessionIndex(), kRecordKind, body, static_cast<uint32_t>(length));
}

}  // namespace Live5::HTTP
