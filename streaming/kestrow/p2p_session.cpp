/*
 * Runs the client side of a relay session on top of CClient. Once connected it posts a receive and
 * sends the login; the reply supplies the session number that later messages carry. Incoming bytes
 * gather in a buffer and are handled as fixed-size messages, which may trigger an answer and a
 * record for the receiver. Identity, options and session state are shared under lock_, which is
 * released before anything is sent or delivered.
 */
#include "streaming/kestrow/p2p_session.h"
#include "streaming/kestrow/record_delivery.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

#include "streaming/kestrow/io_service.h"
#include "streaming/kestrow/time_util.h"

namespace Live5::VSaaS {

namespace {

constexpr int kStateKind = 1;
constexpr int kErrorKind = 2;
constexpr int kNoReceive = 4;

// The connection's own IPv4 address (network order) and port (host order).
void LocalAddressOf(int fd, uint32_t& address, uint16_t& port) {
    address = 0;
    port = 0;
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (fd < 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) return;
    if (local.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&local);
        address = in->sin_addr.s_addr;
        port = ntohs(in->sin_port);
    } else if (local.ss_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&local);
        if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr)) std::memcpy(&address, in6->sin6_addr.s6_addr + 12, 4);
        port = ntohs(in6->sin6_port);
    }
}

}  // namespace

std::shared_ptr<CClient> CVXVSaaS::Make(CIOService& service, const Live5ConnectInfo& info) {
    if (info.protocol != 106) return nullptr;
    auto client = std::make_shared<CVXVSaaS>(info.sessionIndex, &service, info.receiver);
    // In mode 2 modeData must point to a Live5P2PParameters. In other modes the device id stays
    // empty, and OnConnected then refuses to log in.
    if (info.mode == 2 && info.modeData != nullptr)
        client->SetP2pParameters(*static_cast<const Live5P2PParameters*>(info.modeData));
    return client;
}

CVXVSaaS::CVXVSaaS(int sessionIndex, CIOService* service, _IStreamReceiver5* receiver)
    : CClient(sessionIndex, service, nullptr, receiver) {}

CVXVSaaS::~CVXVSaaS() = default;

// Has to run before OnConnected to affect the login. A null deviceId keeps the earlier one, while
// the options are replaced regardless.
void CVXVSaaS::SetP2pParameters(const Live5P2PParameters& parameters) {
    std::lock_guard<std::mutex> guard(lock_);
    if (parameters.deviceId != nullptr) deviceId_ = parameters.deviceId;
    option1_ = parameters.option1;
    option2_ = parameters.option2;
    option3_ = parameters.option3;
}

uint32_t CVXVSaaS::Session() const {
    std::lock_guard<std::mutex> guard(lock_);
    return session_;
}

int CVXVSaaS::Action() const {
    std::lock_guard<std::mutex> guard(lock_);
    return action_;
}

int CVXVSaaS::SendMessage(const Message& message) {
    return CClient::SendRequest(message.data(), kMessageBytes);
}

// Kind 0 posts nothing. PostNotify takes the value before the kind, the reverse of this method's
// order.
int CVXVSaaS::Notify(int kind, int value) {
    if (kind != 0) Service()->PostNotify(SessionIndex(), Receiver(), value, kind, nullptr);
    return 0;
}

int CVXVSaaS::OnError(int error) {
    Notify(0, 0);
    Service()->PostNotify(SessionIndex(), Receiver(), error, kErrorKind, nullptr);
    return 0;
}

int CVXVSaaS::OnConnected() {
    Message login;
    {
        // The login is built under the lock so that id and options belong together; sending waits
        // until the lock is released.
        std::lock_guard<std::mutex> guard(lock_);
        if (deviceId_.empty()) {
            SetLastError(kNoReceive);
            return -1;
        }
        login = BuildLogin(deviceId_, CredentialUser(), CredentialPassword(), option1_, option2_, option3_);
    }
    EnableOverlappedSend();
    // The receive is posted before the login goes out, so it is already pending when the reply
    // arrives.
    if (PostReceive() != 0) {
        Close();
        Notify(kStateKind, kNoReceive);
        return -1;
    }
    return SendMessage(login);
}

int CVXVSaaS::SendKeepAlive() {
    return SendMessage(BuildSessionMessage(kKeepAlive, Session()));
}

int CVXVSaaS::OnLoginReply(const uint8_t* message) {
    uint32_t session = LoginSessionOf(message);
    {
        // Session and flag change under one lock, so OnAction cannot see the flag set with an old
        // session number.
        std::lock_guard<std::mutex> guard(lock_);
        session_ = session;
        loggedIn_ = true;
    }
    Notify(kStateKind, 0);
    SetReceiveWatch(1);
    uint32_t address;
    uint16_t port;
    LocalAddressOf(NativeSocket(), address, port);
    // LocalAddressOf gives the port in host order, but the report wants network order, hence the
    // swap.
    return SendMessage(BuildAddressReport(session, address, htons(port)));
}

int CVXVSaaS::OnAction(const uint8_t* message, uint16_t answer, bool connected) {
    ActionMessage action = ParseAction(message);
    uint32_t session;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Actions for another session (or before the login) are not ours to answer.
        if (!loggedIn_ || action.session != session_) return 0;
        action_ = action.action;
        session = session_;
    }
    // Each action of this session is answered, even one that is not delivered. Delivery does not
    // depend on the send result, but a nonzero result makes OnReceive fail.
    int result = SendMessage(BuildSessionMessage(answer, session));
    // A connected message (790) is delivered only for action 4, a plain one (775) only for 1, 2, 3
    // and 6.
    bool deliver = connected
                       ? action.action == 4
                       : action.action == 1 || action.action == 2 || action.action == 3 || action.action == 6;
    if (deliver) DeliverAction(action);
    return result;
}

void CVXVSaaS::DeliverAction(const ActionMessage& action) {
    _IStreamReceiver5* receiver = Receiver();
    if (receiver == nullptr) return;
    uint32_t address;
    uint16_t port;
    LocalAddressOf(NativeSocket(), address, port);
    std::string text = FormatActionRecord(action, address, port);
    DeliverRecord(receiver, frame_, SessionIndex(), kActionRecordKind,
                  reinterpret_cast<const uint8_t*>(text.c_str()), static_cast<uint32_t>(text.size()));
}

int CVXVSaaS::OnReceive(const uint8_t* data, uint32_t length, int) {
    if (!receiveBuffer_.Append(data, length)) return -1;
    // Reads need not match message borders: of 300 buffered bytes, two messages are handled and 44
    // wait for the next call.
    while (receiveBuffer_.GetLength() >= kMessageBytes) {
        const uint8_t* message = receiveBuffer_.GetReadPtr();
        int result = 0;
        switch (CodeOf(message)) {
            case kLoginReply:
                result = OnLoginReply(message);
                break;
            case kAction:
                result = OnAction(message, kActionAnswer, false);
                break;
            case kConnectedAction:
                result = OnAction(message, kConnectedActionAnswer, true);
                break;
            default:  // 774 and unknown codes
                break;
        }
        if (result != 0) return -1;
        // Consumed only after handling, because message points into the buffer. A failed handler
        // leaves its message there.
        receiveBuffer_.ConsumeFront(kMessageBytes);
    }
    return 0;
}

}  // namespace Live5::VSaaS
