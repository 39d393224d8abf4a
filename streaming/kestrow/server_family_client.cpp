/*
 * Holds one logged-in session with a server and opens its streams as connections of their own.
 * OnConnected logs in with blocking reads, then switches to overlapped sending and receiving,
 * after which OnReceive cuts the incoming bytes into messages for the receiver. A stream sits in
 * two sets: streams_, under lock_, is searched by handle and closed with the session, while
 * liveStreams_, under streamsLock_, keeps the object alive until ReleaseLiveStream and decides
 * IsBusy. sendLock_ covers the framing and sending of requests.
 */
#include "streaming/kestrow/server_family_client.h"

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "streaming/kestrow/io_service.h"
#include "streaming/kestrow/record_delivery.h"
#include "streaming/kestrow/server_family_stream.h"

namespace Live5::Brevant {

std::shared_ptr<CClient> CBVClient::Make(CIOService& service, const Live5ConnectInfo& info) {
    if (info.protocol < 0 || info.protocol > 3) return nullptr;
    auto client = std::make_shared<CBVClient>(info.sessionIndex, &service, info.receiver);
    client->SetProtocolCode(info.protocol);
    client->SetVersion(info.version);
    return client;
}

CBVClient::CBVClient(int sessionIndex, CIOService* service, _IStreamReceiver5* receiver)
    : CClient(sessionIndex, service, nullptr, receiver) {
    SetKind(kKindServerClient);
}

CBVClient::~CBVClient() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    streams_.clear();
}

// 1 turns on the setup login, 2 the tunnel, 3 both and 0 neither. No lock is taken, so this
// belongs before the connect, as in Make.
void CBVClient::SetProtocolCode(int code) {
    setupLogin_ = code == 1 || code == 3;
    useTunnel_ = code == 2 || code == 3;
}

void CBVClient::SetVersion(const Live5VersionInfo& version) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    protocolVersion_ = version.protocolVersion;
    indexVersion_ = version.indexVersion;
    apiVersion_ = version.apiVersion;
    passwordForm_ = version.passwordForm;
}

int CBVClient::GetVersion(Live5VersionInfo& out) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    out.protocolVersion = protocolVersion_;
    out.indexVersion = indexVersion_;
    out.apiVersion = apiVersion_;
    out.passwordForm = passwordForm_;
    return 1;
}

int64_t CBVClient::ClientId() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return clientId_;
}

std::string CBVClient::PendingRequest() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return pendingRequest_;
}

int CBVClient::Connect(const AddressRecord& address, int overlapped) {
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        // Cleared before each attempt, so that an earlier refused login can't hold back the report
        // on this one.
        loginReported_ = false;
    }
    return CClient::Connect(address, overlapped);
}

int CBVClient::Close() {
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        // Each stream gets the session's error before it is closed. The loop relies on Close not
        // leading back to DetachStream on this thread: lock_ is recursive and would let it erase
        // from the set being walked.
        for (const auto& stream : streams_) {
            stream->SetLastError(LastError());
            stream->Close();
        }
    }
    return CClient::Close();
}

int CBVClient::Notify(int kind, int value) {
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        for (const auto& stream : streams_)
            stream->Close();
    }
    // No lock is held during the wait, so other threads can take lock_ and detach the closing
    // streams.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    bool reported;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        reported = loginReported_;
    }
    // A refused login has been reported with its own value already.
    if (kind != 0 && !(kind == ConnectNotifyKind() && reported))
        Service()->PostNotify(SessionIndex(), Receiver(), value, kind, nullptr);
    return 0;
}

int CBVClient::OnError(int error) {
    // Kind 0 closes the streams without posting anything; the error itself follows with kind 2,
    // whether or not a login was reported.
    Notify(0, 0);
    Service()->PostNotify(SessionIndex(), Receiver(), error, 2, nullptr);
    return 0;
}

int CBVClient::SendRequest(const void* data, uint32_t length) {
    // Held until the send call returns, since sendBuffer_ and messageType_ are shared between
    // sending threads. The mutex isn't recursive, which is why Login and SendKeepAlive set
    // messageType_ in a block of their own and release it before they call this.
    std::lock_guard<std::mutex> guard(sendLock_);
    if (!FrameMessage(sendBuffer_, messageType_, data, length)) return -1;
    return CClient::SendRequest(sendBuffer_.GetReadPtr(), sendBuffer_.GetLength());
}

int CBVClient::SendKeepAlive() {
    std::string text = FormatKeepAliveRequest(Service()->NewId());
    {
        std::lock_guard<std::mutex> guard(sendLock_);
        messageType_ = kXmlType;
    }
    return SendRequest(text.data(), static_cast<uint32_t>(text.size()));
}

int CBVClient::ReadExactly(uint8_t* out, uint32_t length) {
    // ReceiveSome may return fewer bytes than asked for, so the rest is requested again; the
    // timeout applies to each call, not to the whole. A length of 0 succeeds without reading.
    uint32_t got = 0;
    while (got < length) {
        int n = ReceiveSome(out + got, length - got, kSocketTimeoutMs);
        if (n <= 0) return -1;
        got += static_cast<uint32_t>(n);
    }
    return 0;
}

void CBVClient::Deliver(uint32_t type, const uint8_t* payload, uint32_t length) {
    _IStreamReceiver5* receiver = Receiver();
    if (receiver != nullptr)
        DeliverRecord(receiver, frame_, SessionIndex(), static_cast<int32_t>(type), payload, length);
}

// The login reply's result: 0, the server's NRSError code, or -1.
int CBVClient::Login() {
    std::string user, password, request;
    {
        // One lock for password form and versions, so that SetVersion can't change them between
        // the password text and the request.
        std::lock_guard<std::recursive_mutex> guard(lock_);
        user = CredentialUser();
        password = PasswordText(CredentialPassword(), passwordForm_);
        request = FormatLoginRequest(Service()->NewId(), protocolVersion_, indexVersion_, apiVersion_, user,
                                     password, setupLogin_);
        pendingRequest_ = request;
    }
    {
        std::lock_guard<std::mutex> guard(sendLock_);
        messageType_ = kXmlType;
    }
    SetSendTimeout(kSocketTimeoutMs);
    if (SendRequest(request.data(), static_cast<uint32_t>(request.size())) != 0) return -1;
    uint8_t header[kHeaderBytes];
    if (ReadExactly(header, kHeaderBytes) != 0) return -1;
    uint32_t type = ReadBigEndian32(header);
    uint32_t length = ReadBigEndian32(header + 4);
    // The length is the peer's word: never allocate more than the cap for it.
    if (length > kMaxBufferedBytes - kHeaderBytes) return -1;
    // The extra zero byte ends the payload as text and keeps the buffer from being empty when
    // length is 0.
    std::vector<uint8_t> payload(size_t{length} + 1, 0);
    if (length > 0 && ReadExactly(payload.data(), length) != 0) return -1;
    // Comes before the evaluation, so the receiver sees the text of a refusal as well.
    Deliver(type, payload.data(), length);
    if (type != kXmlType) return 0;
    LoginValues values;
    int result = EvaluateReply(reinterpret_cast<const char*>(payload.data()), length, &values);
    // Stored even when the result is an error. From then on GetVersion reports this apiVersion,
    // and the next login request sends it unless SetVersion changes it.
    if (values.present) {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        clientId_ = values.clientId;
        apiVersion_ = static_cast<uint8_t>(values.apiVersion);
    }
    return result;
}

int CBVClient::OnConnected() {
    // loginReported_ isn't set on this path, so Notify doesn't hold back a connect notification
    // for a failed tunnel.
    if (useTunnel_ && TunnelGet() != 0) return -1;
    int result = Login();
    if (result != 0) {
        Close();
        {
            std::lock_guard<std::recursive_mutex> guard(lock_);
            // Set before the result is posted, so that Notify, if called with the connect kind for
            // the same failure, doesn't report it a second time.
            loginReported_ = true;
        }
        Service()->PostNotify(SessionIndex(), Receiver(), result, 1, nullptr);
        return -1;
    }
    EnableOverlappedSend();
    // Posted only after Login: an earlier receive could take the bytes of the reply that its
    // blocking reads wait for.
    if (PostReceive() != 0) {
        Close();
        {
            std::lock_guard<std::recursive_mutex> guard(lock_);
            loginReported_ = true;
        }
        Service()->PostNotify(SessionIndex(), Receiver(), 4, 1, nullptr);
        return -1;
    }
    Service()->PostNotify(SessionIndex(), Receiver(), 0, 1, nullptr);
    SetReceiveWatch(1);
    return 0;
}

int CBVClient::OnReceive(const uint8_t* data, uint32_t length, int) {
    // One call may bring part of a message or several. Complete ones are delivered in order; the
    // remainder waits in the buffer for the next call.
    if (!receiveBuffer_.Append(data, length)) return -1;
    uint32_t type = 0;
    uint32_t size = 0;
    const uint8_t* payload = nullptr;
    // The session's own replies (keep-alive answers) go to the receiver as they are.
    while (receiveBuffer_.Next(type, payload, size)) {
        Deliver(type, payload, size);
        // Only after Deliver, which still reads the payload the buffer handed out.
        receiveBuffer_.Consume();
    }
    return receiveBuffer_.Oversized() ? -1 : 0;
}

int CBVClient::IsBusy() {
    // Takes streamsLock_ rather than lock_, so the answer doesn't wait while Close holds lock_ to
    // close the streams.
    std::lock_guard<std::mutex> guard(streamsLock_);
    return liveStreams_.empty() ? 0 : 1;
}

intptr_t CBVClient::ConnectStream(const char* request, _IStreamReceiver5* receiver) {
    if (request == nullptr) return 0;
    // The client must be owned by a shared_ptr, as Make arranges; otherwise shared_from_this
    // throws.
    auto self = std::static_pointer_cast<CBVClient>(shared_from_this());
    auto stream =
        std::make_shared<CBVStream>(SessionIndex(), Service(), self, receiver ? receiver : Receiver());
    stream->SetCredentials(CredentialUser().c_str(), CredentialPassword().c_str());
    stream->SetRequest(request);
    stream->SetUseTunnel(useTunnel_);
    // Streams connect to the very address the session reached.
    const AddressRecord address = Target();
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        // In the sets before the connect starts, so that a stream ending at
        // once still finds itself there.
        streams_.insert(stream);
    }
    {
        std::lock_guard<std::mutex> guard(streamsLock_);
        liveStreams_.insert(stream);
    }
    // Without a known target or a started connect, both insertions are undone and the caller gets
    // 0 for a handle.
    if (address.family == 0 || stream->Connect(address, 1) != 0) {
        {
            std::lock_guard<std::recursive_mutex> guard(lock_);
            streams_.erase(stream);
        }
        std::lock_guard<std::mutex> guard(streamsLock_);
        liveStreams_.erase(stream);
        return 0;
    }
    return reinterpret_cast<intptr_t>(stream.get());
}

void CBVClient::DisconnectStream(intptr_t handle) {
    // Declared before the guard and so destroyed after it: if this was the last reference, the
    // stream's destructor runs with lock_ released.
    std::shared_ptr<CBVStream> stream;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // The handle is only compared, never followed: it may be stale or foreign.
    for (auto it = streams_.begin(); it != streams_.end(); ++it) {
        if (reinterpret_cast<intptr_t>(it->get()) == handle) {
            stream = *it;
            streams_.erase(it);
            break;
        }
    }
    if (!stream) return;
    stream->SetLastError(0);
    stream->Close();
}

void CBVClient::DetachStream(CBVStream* stream) {
    DisconnectStream(reinterpret_cast<intptr_t>(stream));
}

void CBVClient::ReleaseLiveStream(CBVStream* stream) {
    // Outlives the guard, as in DisconnectStream. streamsLock_ isn't recursive, so a destructor
    // that reached IsBusy while it was held would deadlock.
    std::shared_ptr<CBVStream> released;
    std::lock_guard<std::mutex> guard(streamsLock_);
    for (auto it = liveStreams_.begin(); it != liveStreams_.end(); ++it) {
        if (it->get() == stream) {
            released = *it;
            liveStreams_.erase(it);
            break;
        }
    }
}

int CBVClient::SendDataStream(int type, intptr_t stream, const void* data, int length) {
    // The cast below would turn -1 into 4294967295.
    if (length < 0) return 0;
    return SendStreamMessage(type, stream, data, static_cast<uint32_t>(length));
}

int CBVClient::SendStreamMessage(int type, intptr_t handle, const void* data, uint32_t length) {
    // Null data is accepted only with length 0. The result is 1 for sent and 0 for failure, unlike
    // the 0 and -1 of SendRequest.
    if (data == nullptr && length > 0) return 0;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    for (const auto& stream : streams_)
        if (reinterpret_cast<intptr_t>(stream.get()) == handle)
            return stream->SendMessage(static_cast<uint32_t>(type), data, length) == 0 ? 1 : 0;
    return 0;
}

}  // namespace Live5::Brevant
