#include "onvif/transport.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>

#include "onvif/onvif_manage.h"
#include "onvif/soap.h"
#include "platform/net/cancel.h"
#include "platform/text/helpers.h"
#include "platform/tls/client_engine.h"
#include "platform/tls/peer.h"
#include "platform/tls/pin_store.h"

namespace onvif {

namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// TLS sessions shared by every transport of the process, so a repeated call to
// one device resumes its session. curl keys them by host and port (and TLS
// settings), and offers one only to the peer that made it, whose certificate
// was checked when the session was made.
CURLSH* SharedTlsSessions() {
    static std::recursive_mutex lock;
    static CURLSH* share = [] {
        CURLSH* s = curl_share_init();
        if (s == nullptr) return s;
        curl_share_setopt(
            s, CURLSHOPT_LOCKFUNC, +[](CURL*, curl_lock_data, curl_lock_access, void*) { lock.lock(); });
        curl_share_setopt(
            s, CURLSHOPT_UNLOCKFUNC, +[](CURL*, curl_lock_data, void*) { lock.unlock(); });
        curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        return s;
    }();
    return share;
}

// The certificate each peer's last full handshake was trusted with, and whether
// that trust rested on a pin: a session is resumed only while that still holds.
struct TrustedPeer {
    std::string digest;
    bool pinned = false;
};
std::mutex g_peersLock;
std::map<std::string, TrustedPeer> g_peers;

void RememberTrust(const std::string& peer, const std::string& digest, bool pinned) {
    std::lock_guard guard(g_peersLock);
    g_peers[peer] = TrustedPeer{digest, pinned};
}

bool SessionMayResume(const std::string& host, uint16_t port) {
    TrustedPeer trusted;
    {
        std::lock_guard guard(g_peersLock);
        auto found = g_peers.find(platform::tls::PeerName(host, port));
        if (found == g_peers.end()) return true;  // no session was made with it
        trusted = found->second;
    }
    if (!trusted.pinned) return true;
    platform::tls::PinStore pins(platform::tls::PinFilePath());
    return pins.Check(host, port, trusted.digest) == platform::tls::PinStore::Result::kSame;
}

// Host (lower case, without brackets) and port of a URL, for the certificate check.
bool HostAndPort(const std::string& url, std::string& host, uint16_t& port) {
    CURLU* parts = curl_url();
    if (parts == nullptr) return false;
    bool ok = false;
    char* h = nullptr;
    char* p = nullptr;
    if (curl_url_set(parts, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parts, CURLUPART_HOST, &h, 0) == CURLUE_OK &&
        curl_url_get(parts, CURLUPART_PORT, &p, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        host = platform::tls::LowerHost(h);
        if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
            host = host.substr(1, host.size() - 2);
        port = static_cast<uint16_t>(std::strtoul(p, nullptr, 10));
        ok = !host.empty();
    }
    curl_free(h);
    curl_free(p);
    curl_url_cleanup(parts);
    return ok;
}

// What a device may list in one response head; more is not a device's answer.
constexpr size_t kMaxChallenges = 16;

// Path and query of a URL: the "uri" a Digest answer signs.
std::string RequestTarget(const std::string& url) {
    CURLU* parts = curl_url();
    if (parts == nullptr) return "/";
    char* path = nullptr;
    char* query = nullptr;
    std::string target = "/";
    if (curl_url_set(parts, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parts, CURLUPART_PATH, &path, 0) == CURLUE_OK) {
        target = path;
        if (curl_url_get(parts, CURLUPART_QUERY, &query, 0) == CURLUE_OK) target += std::string("?") + query;
    }
    curl_free(path);
    curl_free(query);
    curl_url_cleanup(parts);
    return target;
}

}  // namespace

struct TransportCallbacks {
    static size_t Write(char* data, size_t size, size_t count, void* arg) {
        auto* self = static_cast<Transport*>(arg);
        size_t bytes = size * count;
        if (self->replyBody_->size() + bytes > kMaxReplyBytes) {
            self->tooLarge_ = true;
            return 0;  // ends the transfer
        }
        self->replyBody_->append(data, bytes);
        return bytes;
    }

    // Keeps the WWW-Authenticate values of the last response head.
    static size_t Header(char* data, size_t size, size_t count, void* arg) {
        auto* self = static_cast<Transport*>(arg);
        size_t bytes = size * count;
        std::string_view line(data, bytes);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.remove_suffix(1);
        constexpr std::string_view kName = "www-authenticate:";
        if (line.rfind("HTTP/", 0) == 0) {
            self->challenges_.clear();
        } else if (line.size() > kName.size() &&
                   platform::text::AsciiLower(line.substr(0, kName.size())) == kName &&
                   self->challenges_.size() < kMaxChallenges) {
            self->challenges_.emplace_back(line.substr(kName.size()));
        }
        return bytes;
    }

    static int Progress(void* arg, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto* self = static_cast<Transport*>(arg);
        // Also ended when run for a window's wait that was given up (a device command's).
        return self->abortGeneration_.load() != self->postGeneration_ || platform::net::CancelRequested() ? 1
                                                                                                          : 0;
    }

    // Sockets are tracked so that Abort can shut them from another thread.
    static curl_socket_t OpenSocket(void* arg, curlsocktype, curl_sockaddr* address) {
        auto* self = static_cast<Transport*>(arg);
        std::lock_guard guard(self->socketLock_);
        if (self->abortGeneration_.load() != self->postGeneration_) return CURL_SOCKET_BAD;
        int fd = socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        if (fd >= 0) self->sockets_.push_back(fd);
        return fd >= 0 ? fd : CURL_SOCKET_BAD;
    }

    static int CloseSocket(void* arg, curl_socket_t fd) {
        auto* self = static_cast<Transport*>(arg);
        std::lock_guard guard(self->socketLock_);
        auto& s = self->sockets_;
        s.erase(std::remove(s.begin(), s.end(), fd), s.end());
        return close(fd);
    }

    // Called for every new TLS connection, before its handshake: the name is
    // checked with the chain, and our check decides instead of OpenSSL's.
    static CURLcode SslContext(CURL*, void* context, void* arg) {
        auto* self = static_cast<Transport*>(arg);
        auto* ctx = static_cast<SSL_CTX*>(context);
        X509_VERIFY_PARAM* param = SSL_CTX_get0_param(ctx);
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        const std::string& host = self->tlsHost_;
        bool named = platform::tls::IsAddressLiteral(host)
                         ? X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) == 1
                         : X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size()) == 1;
        if (!named) {
            self->tlsError_ = "Cannot use \"" + host + "\" as a TLS server name";
            return CURLE_SSL_CERTPROBLEM;
        }
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
        SSL_CTX_set_cert_verify_callback(ctx, &TransportCallbacks::Verify, self);
        return CURLE_OK;
    }

    static int Verify(X509_STORE_CTX* store, void* arg) {
        return static_cast<Transport*>(arg)->Verify(store);
    }

    // The handshake has finished when the request is about to go out: only now
    // is a first-use certificate remembered, so a peer that could not prove
    // its key leaves no pin.
    static int Prerequest(void* arg, char*, char*, int, int) {
        auto* self = static_cast<Transport*>(arg);
        if (self->pendingPin_.empty()) return CURL_PREREQFUNC_OK;
        platform::tls::PinStore pins(platform::tls::PinFilePath());
        auto result = pins.Remember(self->tlsHost_, self->tlsPort_, self->pendingPin_);
        self->pendingPin_.clear();
        std::string peer = platform::tls::PeerName(self->tlsHost_, self->tlsPort_);
        if (result == platform::tls::PinStore::Result::kChanged) {
            self->tlsError_ = platform::tls::ChangedCertificateMessage(peer);
            return CURL_PREREQFUNC_ABORT;
        }
        if (result == platform::tls::PinStore::Result::kFailed) {
            self->tlsError_ = "Cannot remember the certificate of " + peer + ": " + pins.Error();
            return CURL_PREREQFUNC_ABORT;
        }
        return CURL_PREREQFUNC_OK;
    }
};

Transport::Transport(int timeoutSeconds) : timeoutMs_(1000L * (timeoutSeconds > 0 ? timeoutSeconds : 10)) {
    GlobalInit();
}

Transport::~Transport() {
    if (curl_ != nullptr) curl_easy_cleanup(curl_);
}

void Transport::SetProxy(const std::string& host, uint16_t port, const std::string& user,
                         const std::string& password) {
    proxyHost_ = host;
    proxyPort_ = port;
    proxyUser_ = user;
    proxyPassword_ = password;
}

void Transport::SetAccount(const std::string& user, const std::string& password) {
    user_ = user;
    password_ = password;
}

void Transport::Abort() {
    abortGeneration_.fetch_add(1);
    std::lock_guard guard(socketLock_);
    for (int fd : sockets_)
        shutdown(fd, SHUT_RDWR);
}

// The system store and the host name decide first; a certificate they do not
// vouch for (a device's self-signed one) is held to the one seen first.
int Transport::Verify(X509_STORE_CTX* store) {
    pendingPin_.clear();
    std::string digest;
    const platform::tls::PeerTrust trust = platform::tls::CheckPeerCertificate(
        store, tlsHost_, tlsPort_, platform::tls::PinFilePath(), digest, tlsError_);
    if (trust == platform::tls::PeerTrust::kRefused) return 0;
    if (trust == platform::tls::PeerTrust::kFirstUse) pendingPin_ = digest;
    RememberTrust(platform::tls::PeerName(tlsHost_, tlsPort_), digest,
                  trust != platform::tls::PeerTrust::kSystem);
    return 1;
}

// A 401 is answered once per Digest challenge; a refused answer is tried
// again only when the device says the nonce went stale, so a wrong account
// costs one refused attempt per call.
int Transport::Post(const std::string& url, const std::string& action, const std::string& body,
                    HttpReply& reply, std::string& error) {
    return Post(url, action, body, reply, error, AbortMark());
}

int Transport::Post(const std::string& url, const std::string& action, const std::string& body,
                    HttpReply& reply, std::string& error, unsigned mark) {
    postGeneration_ = mark;
    bool staleTried = false;
    for (;;) {
        std::string authorization;
        if (!user_.empty() && digest_.HasChallenge())
            authorization = digest_.Authorization(user_, password_, "POST", RequestTarget(url));
        int result = Perform(url, action, body, authorization, reply, error);
        if (result != kOnvifOk || reply.status != 401 || user_.empty()) return result;
        std::optional<DigestChallenge> challenge;
        for (const std::string& value : challenges_)
            if ((challenge = ParseDigestChallenge(value))) break;
        if (!challenge) return result;
        // The newest nonce serves the next call either way.
        digest_.Accept(*challenge);
        if (!authorization.empty() && (!challenge->stale || staleTried)) return result;
        staleTried = staleTried || !authorization.empty();
    }
}

int Transport::Perform(const std::string& url, const std::string& action, const std::string& body,
                       const std::string& authorization, HttpReply& reply, std::string& error) {
    reply = HttpReply{};
    challenges_.clear();
    error.clear();
    if (curl_ == nullptr) curl_ = curl_easy_init();
    if (curl_ == nullptr) {
        error = "Cannot set up an HTTP transfer";
        return kOnvifConnectFailed;
    }
    if (!HostAndPort(url, tlsHost_, tlsPort_)) {
        error = "Cannot use the address " + url;
        return kOnvifBadArgument;
    }
    if (abortGeneration_.load() != postGeneration_) {
        error = "The operation was cancelled";
        return kOnvifAborted;
    }
    replyBody_ = &reply.body;
    tooLarge_ = false;
    pendingPin_.clear();
    tlsError_.clear();

    CURL* c = curl_;
    char curlError[CURL_ERROR_SIZE] = {};
    // No reset between requests: the connection stays open for the next one.
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, curlError);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeoutMs_);
    const bool tls = url.compare(0, 6, "https:") == 0 || url.compare(0, 6, "HTTPS:") == 0;
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                     std::min(timeoutMs_, tls ? kTlsConnectTimeoutMs : kConnectTimeoutMs));
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    std::string contentType = "Content-Type: application/soap+xml; charset=utf-8; action=\"" + action + "\"";
    curl_slist* headers = curl_slist_append(nullptr, contentType.c_str());
    headers = curl_slist_append(headers, "Expect:");
    std::string authorizationLine = "Authorization: " + authorization;
    if (!authorization.empty()) headers = curl_slist_append(headers, authorizationLine.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    // The device's Authorization never goes to a proxy's CONNECT.
    curl_easy_setopt(c, CURLOPT_HEADEROPT, CURLHEADER_SEPARATE);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &TransportCallbacks::Header);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &TransportCallbacks::Write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &TransportCallbacks::Progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, &TransportCallbacks::OpenSocket);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, &TransportCallbacks::CloseSocket);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETDATA, this);
    curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, &TransportCallbacks::Prerequest);
    curl_easy_setopt(c, CURLOPT_PREREQDATA, this);

    // Peer verification stays on; the name is checked inside our own check,
    // which falls back to the pinned certificate.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, &TransportCallbacks::SslContext);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, this);
    curl_easy_setopt(c, CURLOPT_SHARE, SharedTlsSessions());
    curl_easy_setopt(c, CURLOPT_SSL_SESSIONID_CACHE, SessionMayResume(tlsHost_, tlsPort_) ? 1L : 0L);
    // The same system store as the platform's TLS, which honours these.
    if (const char* file = std::getenv("SSL_CERT_FILE"); file != nullptr && *file != '\0')
        curl_easy_setopt(c, CURLOPT_CAINFO, file);
    if (const char* dir = std::getenv("SSL_CERT_DIR"); dir != nullptr && *dir != '\0')
        curl_easy_setopt(c, CURLOPT_CAPATH, dir);

    // HTTP Digest is answered by Post, never by curl.
    curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_NONE);
    if (proxyHost_.empty()) {
        curl_easy_setopt(c, CURLOPT_PROXY, "");  // nor one from the environment
    } else {
        curl_easy_setopt(c, CURLOPT_PROXY, proxyHost_.c_str());
        curl_easy_setopt(c, CURLOPT_PROXYPORT, static_cast<long>(proxyPort_));
        curl_easy_setopt(c, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
    }
    bool proxyAccount = !proxyHost_.empty() && !proxyUser_.empty();
    curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, proxyAccount ? proxyUser_.c_str() : nullptr);
    curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, proxyAccount ? proxyPassword_.c_str() : nullptr);
    curl_easy_setopt(c, CURLOPT_PROXYAUTH, proxyAccount ? CURLAUTH_BASIC | CURLAUTH_DIGEST : CURLAUTH_NONE);

    CURLcode rc = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_slist_free_all(headers);
    // Nothing of this transfer may be reached through the handle afterwards.
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
    replyBody_ = nullptr;

    if (rc == CURLE_OK) return kOnvifOk;
    if (abortGeneration_.load() != postGeneration_) {
        error = "The operation was cancelled";
        return kOnvifAborted;
    }
    if (tooLarge_) {
        error = "The reply is larger than " + std::to_string(kMaxReplyBytes) + " bytes";
        return kOnvifReplyTooLarge;
    }
    std::string detail = curlError[0] != '\0' ? curlError : curl_easy_strerror(rc);
    if (!tlsError_.empty()) {
        error = tlsError_;
        return kOnvifTlsRefused;
    }
    switch (rc) {
        case CURLE_OPERATION_TIMEDOUT:
            error = "No reply from " + url + " within " + std::to_string(timeoutMs_ / 1000) + " s";
            return kOnvifTimeout;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
            error = "TLS with " + platform::tls::PeerName(tlsHost_, tlsPort_) + " failed: " + detail;
            return kOnvifTlsRefused;
        case CURLE_PARTIAL_FILE:
            // Shorter than announced, or chunked without its last chunk: a read that is not whole.
            error = "The reply from " + url + " was cut before its end: " + detail;
            return kOnvifBadReply;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            error = "Cannot use the address " + url + ": " + detail;
            return kOnvifBadArgument;
        default:
            error = "Cannot reach " + url + ": " + detail;
            return kOnvifConnectFailed;
    }
}

}  // namespace onvif
