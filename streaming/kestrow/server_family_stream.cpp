/*
 * Runs one media stream over its own connection. Once connected, it sends the XML request stored
 * by SetRequest, posts the first receive and reports the start. Received bytes are cut into
 * messages and passed to the receiver, and XML replies also update the last reply and its result.
 * When the stream ends, it takes itself out of the parent session's sets. The request has to be
 * set before the connection is made, because OnConnected sends whatever is stored.
 */
#include "streaming/kestrow/server_family_stream.h"

#include <sys/socket.h>

#include <cstring>

#include "streaming/kestrow/io_service.h"
#include "streaming/kestrow/record_delivery.h"
#include "streaming/kestrow/server_family_client.h"

namespace Live5::Brevant {

namespace {

constexpr int kStateKind = 3;
constexpr int kErrorKind = 4;

}  // namespace

// The parent is kept as a weak pointer because the session's sets own their streams through shared
// pointers, and a shared pointer back would keep both alive for good.
CBVStream::CBVStream(int sessionIndex, CIOService* service, const std::shared_ptr<CBVClient>& parent,
                     _IStreamReceiver5* receiver)
    : CClient(sessionIndex, service, parent.get(), receiver), parent_(parent) {
    SetKind(kKindServerStream);
    // A stream reports its state and its end with its own kinds, so that the
    // session's receiver can tell them from the session's.
    SetConnectNotifyKind(kStateKind);
}

CBVStream::~CBVStream() = default;

void CBVStream::SetRequest(const std::string& xml) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    request_ = xml;
    messageType_ = kXmlType;
    std::string id = StreamIdOf(xml.c_str());
    // A request without a StreamID keeps the id from an earlier one.
    if (!id.empty()) streamId_ = id;
}

std::string CBVStream::StreamId() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return streamId_;
}

std::string CBVStream::LastReply() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return lastReply_;
}

int CBVStream::SendMessage(uint32_t type, const void* data, uint32_t length) {
    // The lock covers both framing and sending, since all sends share sendBuffer_ and a second
    // thread could otherwise replace the bytes in between.
    std::lock_guard<std::mutex> guard(sendLock_);
    if (!FrameMessage(sendBuffer_, type, data, length)) return -1;
    return CClient::SendRequest(sendBuffer_.GetReadPtr(), sendBuffer_.GetLength());
}

int CBVStream::SendRequest(const void* data, uint32_t length) {
    uint32_t type;
    {
        // lock_ is released before SendMessage takes sendLock_. OnConnected nests them as lock_
        // then sendLock_, so code holding sendLock_ must not go on to take lock_.
        std::lock_guard<std::recursive_mutex> guard(lock_);
        type = messageType_;
    }
    return SendMessage(type, data, length);
}

int CBVStream::OnConnected() {
    if (useTunnel_ && TunnelGet() != 0) return -1;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    SetSendTimeout(kSocketTimeoutMs);
    int fd = NativeSocket();
    int size = kSocketReceiveBuffer;
    // The result is not checked: if the size is refused, the stream goes on with the buffer it
    // has.
    if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    EnableOverlappedSend();
    if (SendMessage(kXmlType, request_.data(), static_cast<uint32_t>(request_.size())) != 0) {
        Close();
        return -1;
    }
    if (PostReceive() != 0) {
        Close();
        startReported_ = true;
        Service()->PostNotify(SessionIndex(), Receiver(), 4, kStateKind, nullptr);
        return -1;
    }
    // A successful start posts value 0 with this stream, while a failed first receive posts 4 with
    // a null pointer.
    Service()->PostNotify(SessionIndex(), Receiver(), 0, kStateKind, this);
    return 0;
}

void CBVStream::Deliver(uint32_t type, const uint8_t* payload, uint32_t length) {
    _IStreamReceiver5* receiver = Receiver();
    if (receiver != nullptr)
        DeliverRecord(receiver, frame_, SessionIndex(), static_cast<int32_t>(type), payload, length);
}

int CBVStream::OnReceive(const uint8_t* data, uint32_t length, int) {
    if (!receiveBuffer_.Append(data, length)) return -1;
    uint32_t type = 0;
    uint32_t size = 0;
    const uint8_t* payload = nullptr;
    // One call may bring several messages or only part of one. With a 108-byte message and 20
    // bytes of the next, the first is delivered and the 20 bytes wait for a later call.
    while (receiveBuffer_.Next(type, payload, size)) {
        if (BigEndianWords(type) != 0) {
            // Conversion writes in place, so it works on a copy and the receive buffer keeps the
            // bytes as they arrived.
            record_.assign(payload, payload + size);
            // A record too short for its fixed words is not a record: dropped.
            if (ConvertRecordWords(type, record_.data(), size)) Deliver(type, record_.data(), size);
        } else {
            Deliver(type, payload, size);
        }
        if (type == kXmlType) {
            const auto* text = reinterpret_cast<const char*>(payload);
            int result = EvaluateReply(text, size);
            std::lock_guard<std::recursive_mutex> guard(lock_);
            lastReply_.assign(text, strnlen(text, size));
            replyResult_ = result;
        }
        // Consume comes last because payload points into the receive buffer until then.
        receiveBuffer_.Consume();
    }
    if (receiveBuffer_.Oversized()) return -1;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // The result of the latest XML reply persists, so after an error reply later calls return it
    // too, until another XML reply replaces it.
    return replyResult_;
}

int CBVStream::Notify(int kind, int value) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (auto parent = parent_.lock()) parent->DetachStream(this);
    // A start that failed after the connection reported itself already.
    if (kind != 0 && !(kind == ConnectNotifyKind() && startReported_))
        Service()->PostNotify(SessionIndex(), Receiver(), value, kind, this);
    return 0;
}

int CBVStream::OnError(int error) {
    // Kind 0 only detaches the stream from the session and posts nothing, so the receiver gets the
    // single error notification below.
    Notify(0, 0);
    Service()->PostNotify(SessionIndex(), Receiver(), error, kErrorKind, this);
    return 0;
}

void CBVStream::OnClosed() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (auto parent = parent_.lock()) parent->ReleaseLiveStream(this);
}

}  // namespace Live5::Brevant
