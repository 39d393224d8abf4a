#include "streaming/kestrow/rtsp_tunnel.h"

#include <strings.h>
#include <sys/time.h>

#include <atomic>
#include <cstring>

#include "common/text.h"
#include "streaming/kestrow/digest.h"
#include "streaming/kestrow/rtsp_session.h"
#include "streaming/kestrow/stream_url.h"

namespace Live5::RTSP {
namespace {

void PutLe32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

COverHTTP::COverHTTP(int sessionIndex, CIOService* service, CRTSPClient* session, _IStreamReceiver5* receiver)
    : CSubChannel(sessionIndex, service, session, receiver), session_(session) {}

std::string CRTSPClient::MakeSessionCookie() {
    // The counter keeps two cookies of the same microsecond apart.
    static std::atomic<uint32_t> counter{0};
    timeval now{};
    gettimeofday(&now, nullptr);
    uint8_t record[12];
    PutLe32(record, static_cast<uint32_t>(now.tv_sec));
    PutLe32(record + 4, static_cast<uint32_t>(now.tv_usec));
    PutLe32(record + 8, counter.fetch_add(1) + 1);
    char hex[33];
    Md5HexOf12Bytes(hex, record);
    return std::string(hex, 19);
}

std::string CRTSPClient::TunnelPath() const {
    std::string path = m_url;
    if (strncasecmp(m_url.c_str(), "rtsp://", 7) == 0) {
        size_t slash = m_url.find('/', 7);
        if (slash != std::string::npos) path = m_url.substr(slash);
    }
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

int CRTSPClient::OpenTunnelGet() {
    if (m_requestSent) return -1;
    std::string path = TunnelPath();
    if (path.find_first_of("\r\n ") != std::string::npos) return -1;
    m_sessionCookie = MakeSessionCookie();
    common::FormatStdString(m_sendBuffer,
                            "GET %s HTTP/1.0\r\n%sUser-Agent: %s\r\nx-sessioncookie: %s\r\n"
                            "Accept: application/x-rtsp-tunnelled\r\nPragma: no-cache\r\n"
                            "Cache-Control: no-cache\r\n\r\n",
                            path.c_str(), m_authorizationLine.c_str(), m_rtspUserAgent.c_str(),
                            m_sessionCookie.c_str());
    if (m_sendBuffer.size() >= kBufferSize) return -1;
    // Only the end of the reply head counts; a challenge fails the tunnel.
    return Transact(nullptr) == kAccepted ? 0 : -1;
}

int CRTSPClient::OpenTunnelPost() {
    // The POST half goes to the very address the GET half reached.
    const AddressRecord target = Target();
    if (target.family == 0) return -1;
    std::string proxyHost, proxyUser, proxyPassword;
    int proxyPort = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(clientLock_);
        proxyHost = proxyHost_;
        proxyPort = proxyPort_;
        proxyUser = proxyUser_;
        proxyPassword = proxyPassword_;
    }
    auto post = std::make_shared<COverHTTP>(SessionIndex(), Service(), this, Receiver());
    if (!proxyHost.empty()) {
        StreamUrlParts parts;
        int port = proxyPort;
        if (ParseStreamUrl(proxyHost.c_str(), port, parts) == 1)
            post->SetProxy(parts.host.c_str(), port, proxyUser.c_str(), proxyPassword.c_str());
    }
    {
        // Known before its connect completes, so that its end finds the session.
        std::lock_guard<std::recursive_mutex> guard(clientLock_);
        m_postChannel = post;
        postRef_ = post.get();
        m_channelCount = 1;
    }
    if (post->Connect(target, 1) == 0) return 0;  // OnPostChannelReady goes on
    // Nothing is outstanding on it: nothing will detach it.
    std::lock_guard<std::recursive_mutex> guard(clientLock_);
    m_postChannel.reset();
    postRef_ = nullptr;
    m_channelCount = 0;
    return -1;
}

int CRTSPClient::StartTunnelPost(COverHTTP& post) {
    {
        std::lock_guard<std::recursive_mutex> guard(clientLock_);
        m_postSocket = post.NativeSocket();
    }
    std::string text;
    common::FormatStdString(text,
                            "POST %s HTTP/1.0\r\n%sUser-Agent: %s\r\nx-sessioncookie: %s\r\n"
                            "Content-Type: application/x-rtsp-tunnelled\r\nPragma: no-cache\r\n"
                            "Cache-Control: no-cache\r\nContent-Length: 32767\r\n"
                            "Expires: Sun, 9 Jan 1972 00:00:00 GMT\r\n\r\n",
                            TunnelPath().c_str(), m_authorizationLine.c_str(), m_rtspUserAgent.c_str(),
                            m_sessionCookie.c_str());
    if (SendRequest(text.data(), static_cast<uint32_t>(text.size())) != 0) return -1;
    // From now on requests leave Base64-encoded on the POST half. Under the client
    // lock, where the session's receive handler reads it.
    std::lock_guard<std::recursive_mutex> guard(clientLock_);
    m_interleaved = 1;
    m_overHttp = 1;
    return 0;
}

int COverHTTP::OnConnected() {
    const bool proxy = UsesProxy();
    awaitingProxy_ = proxy;  // before the receive is posted that reads it
    if (PostReceive() != 0) return -1;
    if (!proxy) return session_->OnPostChannelReady(*this);
    const std::string request = ConnectRequest();
    return SendRaw(request.data(), static_cast<uint32_t>(request.size()));
}

int COverHTTP::OnReceive(const uint8_t* data, uint32_t length, int) {
    if (!awaitingProxy_) return 0;  // what the device sends on this half is ignored
    proxyHead_.append(reinterpret_cast<const char*>(data), length);
    const size_t end = proxyHead_.find("\r\n\r\n");
    if (end == std::string::npos) return proxyHead_.size() < kMaxHead ? 0 : -1;
    awaitingProxy_ = false;
    if (end + 4 > kMaxHead || !ProxyAccepted(proxyHead_)) return -1;
    return session_->OnPostChannelReady(*this);
}

}  // namespace Live5::RTSP
