/*
 * Runs an OpenSSL client connection over two memory BIOs: received bytes are framed into records
 * and written to the read BIO, and what OpenSSL wants to send gathers in the write BIO until the
 * owner takes it. Start comes first, then Handshake is repeated, with input and output moved in
 * between, until it returns kOk; Encrypt and Decrypt fail before that. The verify callback decides
 * on trust, but pins and sessions are saved only once the handshake has finished. Engines share
 * one SSL_CTX and copy the mutex-guarded settings when they start.
 */
#include "platform/tls/client_engine.h"

#include "platform/tls/peer.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/tls/pin_store.h"
#include "platform/tls/session_cache.h"

namespace platform::tls {
namespace {

constexpr size_t kHeaderSize = 5;
// Largest record body a peer may send (TLS 1.2 ciphertext limit).
constexpr size_t kMaxRecordBody = 16384 + 2048;
constexpr size_t kMaxPlain = 16384;

struct Settings {
    std::mutex lock;
    std::string certPath;
    std::string keyPath;
    std::string pinFile;
    std::string programFolder;
};

Settings& GetSettings() {
    static Settings settings;
    return settings;
}

// One context for the process: loading the system store costs tens of
// milliseconds, and the status checks open many connections. Sessions are
// kept by peer in session_cache.h, not in the context's own store.
SSL_CTX* SharedContext(int (*verify)(X509_STORE_CTX*, void*), int (*newSession)(SSL*, SSL_SESSION*)) {
    // Built once, on the first call, so the callbacks passed then are the ones that stay.
    static SSL_CTX* context = [verify, newSession] {
        SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
        if (ctx == nullptr) return ctx;
        SSL_CTX_set_default_verify_paths(ctx);
        // Replaces OpenSSL's own chain verification, so the callback's return value is the
        // verdict.
        SSL_CTX_set_cert_verify_callback(ctx, verify, nullptr);
        // Client caching must be on for the new-session callback to run; the second flag leaves
        // the storing to that callback.
        SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
        SSL_CTX_sess_set_new_cb(ctx, newSession);
        // Leftovers from loading the store would otherwise show up in a later, unrelated error
        // message.
        ERR_clear_error();
        return ctx;
    }();
    return context;
}

// Empties the calling thread's error queue, oldest entry first, so a second call returns an empty
// string.
std::string OpenSslErrors() {
    std::string text;
    unsigned long code;
    while ((code = ERR_get_error()) != 0) {
        char line[256];
        ERR_error_string_n(code, line, sizeof line);
        if (!text.empty()) text += "; ";
        text += line;
    }
    return text;
}

// The last two header bytes hold the body length, high byte first: 16 03 03 00 50 gives 5 + 80 =
// 85. The result includes the header, which is why callers subtract kHeaderSize before comparing
// with kMaxRecordBody.
size_t RecordSize(const uint8_t* header) {
    return kHeaderSize + ((size_t{header[3]} << 8) | header[4]);
}

struct X509Free {
    void operator()(X509* p) const { X509_free(p); }
};
struct KeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct BioFree {
    void operator()(BIO* p) const { BIO_free(p); }
};

}  // namespace

// Affects engines started afterwards. The files are not opened here but when a server asks for a
// certificate.
void SetClientCertificate(const std::string& certPemPath, const std::string& keyPemPath) {
    Settings& s = GetSettings();
    std::lock_guard<std::mutex> guard(s.lock);
    s.certPath = certPemPath;
    s.keyPath = keyPemPath;
}

void SetPinFile(const std::string& path) {
    Settings& s = GetSettings();
    std::lock_guard<std::mutex> guard(s.lock);
    s.pinFile = path;
}

void SetProgramFolderName(const std::string& name) {
    Settings& s = GetSettings();
    std::lock_guard<std::mutex> guard(s.lock);
    s.programFolder = name;
}

std::string PinFilePath() {
    // The folder name is copied so the lock is released before the environment is read.
    std::string folder;
    {
        Settings& s = GetSettings();
        std::lock_guard<std::mutex> guard(s.lock);
        if (!s.pinFile.empty()) return s.pinFile;
        folder = s.programFolder;
    }
    if (folder.empty()) folder = program_invocation_short_name;
    std::string base;
    // A relative XDG_DATA_HOME is ignored, as the XDG rules demand, and the default below HOME is
    // used.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home != nullptr ? home : "") + "/.local/share";
    }
    return base + "/" + folder + "/pinned-certificates";
}

ClientEngine::ClientEngine() = default;

ClientEngine::~ClientEngine() {
    // This reference is the engine's own, separate from the one held by ssl_. Freeing ssl_ also
    // frees both BIOs, and both calls accept null.
    SSL_SESSION_free(pendingSession_);
    SSL_free(ssl_);
}

bool ClientEngine::Start(const std::string& host, uint16_t port) {
    // An engine serves one connection; a second Start would leak ssl_ and mix the state of two
    // peers.
    if (ssl_ != nullptr) {
        error_ = "TLS was started already";
        return false;
    }
    error_.clear();
    std::string name = host;
    // "[::1]" becomes "::1", the form that the address check and the certificate match work with.
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    host_ = LowerHost(name);
    port_ = port;
    bool literal = IsAddressLiteral(host_);
    peerName_ = ::platform::tls::PeerName(host_, port);
    pinFile_ = PinFilePath();
    {
        Settings& s = GetSettings();
        std::lock_guard<std::mutex> guard(s.lock);
        // With only one of the two set, certPath_ stays empty, which OfferCertificate takes as
        // having no certificate.
        if (!s.certPath.empty() && !s.keyPath.empty()) {
            certPath_ = s.certPath;
            keyPath_ = s.keyPath;
        }
    }
    if (host_.empty()) {
        error_ = "No server name to verify the TLS certificate against";
        return false;
    }

    ERR_clear_error();
    SSL_CTX* ctx = SharedContext(&ClientEngine::VerifyThunk, &ClientEngine::NewSessionThunk);
    if (ctx == nullptr || (ssl_ = SSL_new(ctx)) == nullptr) {
        error_ = "Cannot set up TLS: " + OpenSslErrors();
        return false;
    }
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
    if (in == nullptr || out == nullptr) {
        // ssl_ does not own the BIOs yet, so they are released here; BIO_free accepts null.
        BIO_free(in);
        BIO_free(out);
        error_ = "Cannot set up TLS: out of memory";
        return false;
    }
    // An empty input BIO means "read more", never end of stream.
    BIO_set_mem_eof_return(in, -1);
    // From here on ssl_ owns both BIOs.
    SSL_set_bio(ssl_, in, out);
    SSL_set_connect_state(ssl_);
    // The static callbacks find their engine through this pointer, so the object must keep its
    // address as long as ssl_ lives.
    SSL_set_app_data(ssl_, this);

    X509_VERIFY_PARAM* param = SSL_get0_param(ssl_);
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // An address is matched against the certificate's IP entries and sends no server name, since
    // that TLS extension carries only DNS names.
    bool named = literal ? X509_VERIFY_PARAM_set1_ip_asc(param, host_.c_str()) == 1
                         : X509_VERIFY_PARAM_set1_host(param, host_.c_str(), host_.size()) == 1 &&
                               SSL_set_tlsext_host_name(ssl_, host_.c_str()) == 1;
    if (!named) {
        error_ = "Cannot use \"" + host_ + "\" as a TLS server name";
        return false;
    }
    // With SSL_VERIFY_PEER, a 0 from the verify callback ends the handshake.
    SSL_set_verify(ssl_, SSL_VERIFY_PEER, nullptr);
    SSL_set_cert_cb(ssl_, &ClientEngine::CertificateThunk, this);
    // Comes last because it needs peerName_, pinFile_ and ssl_ to be set.
    OfferKeptSession();
    return true;
}

// A session this peer gave before skips the certificate exchange: it carries
// the trust of the handshake that made it. One that rested on a pin is
// offered only while the pin still names the certificate it was made with.
void ClientEngine::OfferKeptSession() {
    CachedSession kept = FindSession(peerName_);
    if (kept.session == nullptr) return;
    const auto trust = static_cast<Trust>(kept.trust);
    const bool pinned = trust == Trust::kPinned || trust == Trust::kFirstUse;
    if (pinned && PinStore(pinFile_).Check(host_, port_, kept.digest) != PinStore::Result::kSame) {
        ForgetSession(peerName_);
    } else if (SSL_set_session(ssl_, kept.session) == 1) {
        // Its first use was pinned when it was made.
        offeredTrust_ = trust == Trust::kFirstUse ? Trust::kPinned : trust;
        // Kept aside until Handshake sees that the server really resumed; if it declines,
        // VerifyPeer settles trust_ and peerDigest_ as usual.
        offeredDigest_ = kept.digest;
        offeredSession_ = true;
    }
    // SSL_set_session took its own reference, so this one is dropped on each path. A session that
    // could not be set merely leads to a full handshake, so its errors are cleared.
    SSL_SESSION_free(kept.session);
    ERR_clear_error();
}

int ClientEngine::NewSessionThunk(SSL* ssl, SSL_SESSION* session) {
    auto* self = static_cast<ClientEngine*>(SSL_get_app_data(ssl));
    if (self == nullptr) return 0;
    if (!self->established_) {
        // Kept only once the handshake has finished (and its pin was remembered).
        SSL_SESSION_free(self->pendingSession_);
        self->pendingSession_ = session;
        return 1;
    }
    // TLS 1.3 servers send sessions after the handshake, so this runs from within SSL_read, when
    // trust_ and peerDigest_ are final. Returning 0 lets OpenSSL drop its reference.
    StoreSession(self->peerName_, session, static_cast<int>(self->trust_), self->peerDigest_);
    return 0;
}

int ClientEngine::VerifyThunk(X509_STORE_CTX* store, void*) {
    auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* self = ssl != nullptr ? static_cast<ClientEngine*>(SSL_get_app_data(ssl)) : nullptr;
    // Without an engine to ask, the certificate is rejected.
    return self != nullptr ? self->VerifyPeer(store) : 0;
}

int ClientEngine::CertificateThunk(SSL*, void* arg) {
    return static_cast<ClientEngine*>(arg)->OfferCertificate();
}

// The system store and the host name decide first; a certificate they do not
// vouch for (a device's self-signed one) is held to the one seen first.
int ClientEngine::VerifyPeer(X509_STORE_CTX* store) {
    // A renegotiation keeps the identity the connection was opened with.
    if (established_) {
        X509* leaf = X509_STORE_CTX_get0_cert(store);
        // After a resumed handshake peerDigest_ is the digest kept with the session, so the
        // comparison works there too.
        if (leaf != nullptr && CertificateSha256Hex(leaf) == peerDigest_) return 1;
        error_ = leaf != nullptr ? "The certificate of " + peerName_ + " changed during the connection"
                                 : "The server " + peerName_ + " sent no usable certificate";
        X509_STORE_CTX_set_error(store, X509_V_ERR_CERT_REJECTED);
        return 0;
    }
    // Drops a digest left from an earlier check, so Handshake cannot pin a certificate other than
    // the one accepted last.
    pendingPin_.clear();
    std::string digest;
    switch (CheckPeerCertificate(store, host_, port_, pinFile_, digest, error_)) {
        case PeerTrust::kSystem:
            trust_ = Trust::kSystem;
            break;
        case PeerTrust::kPinned:
            trust_ = Trust::kPinned;
            break;
        case PeerTrust::kFirstUse:
            // Remembered only once the server has proved it holds the key.
            trust_ = Trust::kFirstUse;
            // Handshake writes this to the pin store after SSL_do_handshake succeeds.
            pendingPin_ = digest;
            break;
        case PeerTrust::kRefused:
            return 0;
    }
    // Reached only for an accepted certificate; a refusal returns above and leaves the digest
    // alone.
    peerDigest_ = digest;
    return 1;
}

// Called when the server asks for a certificate. Without a configured one, or
// when the server names issuers and ours is not among them, none is sent and
// the server decides whether to go on.
int ClientEngine::OfferCertificate() {
    // In this callback 1 lets the handshake go on, with or without a certificate, and 0 aborts it.
    if (certPath_.empty()) return 1;
    std::unique_ptr<BIO, BioFree> certFile(BIO_new_file(certPath_.c_str(), "r"));
    std::unique_ptr<BIO, BioFree> keyFile(BIO_new_file(keyPath_.c_str(), "r"));
    std::unique_ptr<X509, X509Free> leaf(
        certFile ? PEM_read_bio_X509(certFile.get(), nullptr, nullptr, nullptr) : nullptr);
    std::unique_ptr<EVP_PKEY, KeyFree> key(
        keyFile ? PEM_read_bio_PrivateKey(keyFile.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!leaf || !key) {
        error_ = "Cannot load the client certificate " + certPath_ + " with its key " + keyPath_;
        return 0;
    }
    // Reading continues after the leaf in the same file, so the leaf has to come first and its
    // chain after it.
    std::vector<std::unique_ptr<X509, X509Free>> chain;
    while (X509* extra = PEM_read_bio_X509(certFile.get(), nullptr, nullptr, nullptr))
        chain.emplace_back(extra);
    // The loop above ends with a "no more PEM" error in the queue, which is not a failure here.
    ERR_clear_error();

    const STACK_OF(X509_NAME)* accepted = SSL_get0_peer_CA_list(ssl_);
    // An empty list means the server names no preference, and the certificate is offered as it is.
    if (accepted != nullptr && sk_X509_NAME_num(accepted) > 0) {
        auto named = [&](const X509_NAME* issuer) {
            for (int i = 0; i < sk_X509_NAME_num(accepted); ++i)
                if (X509_NAME_cmp(sk_X509_NAME_value(accepted, i), issuer) == 0) return true;
            return false;
        };
        // Any link of the chain may match: if the leaf is issued by A, A by R, and the server
        // names only R, the issuer of A's certificate in the chain makes the match.
        bool match = named(X509_get_issuer_name(leaf.get()));
        for (const auto& cert : chain)
            match =
                match || named(X509_get_issuer_name(cert.get())) || named(X509_get_subject_name(cert.get()));
        if (!match) return 1;
    }
    // OpenSSL takes its own references to the certificate and key, so the smart pointers can still
    // release theirs.
    if (SSL_use_certificate(ssl_, leaf.get()) != 1 || SSL_use_PrivateKey(ssl_, key.get()) != 1 ||
        SSL_check_private_key(ssl_) != 1) {
        error_ = "The client certificate " + certPath_ + " does not fit its key: " + OpenSslErrors();
        return 0;
    }
    for (const auto& cert : chain)
        SSL_add1_chain_cert(ssl_, cert.get());
    offeredCertificate_ = true;
    return 1;
}

ClientEngine::Status ClientEngine::Fail(const std::string& what) {
    // Called even if the text goes unused, because it also empties the error queue.
    std::string detail = OpenSslErrors();
    // A more precise message set earlier wins, such as the one VerifyPeer leaves before
    // SSL_do_handshake reports a general failure.
    if (error_.empty()) error_ = what + (detail.empty() ? std::string() : ": " + detail);
    return Status::kFailed;
}

ClientEngine::Status ClientEngine::Handshake() {
    if (ssl_ == nullptr) return Fail("TLS was not started");
    if (established_) return Status::kOk;
    if (malformed_) return Fail("The server " + peerName_ + " does not speak TLS");
    ERR_clear_error();
    int rc = SSL_do_handshake(ssl_);
    if (rc == 1) {
        // Pinning comes before established_ is set: if the pin cannot be saved, the engine stays
        // unestablished and carries no data.
        if (!pendingPin_.empty()) {
            PinStore pins(pinFile_);
            PinStore::Result result = pins.Remember(host_, port_, pendingPin_);
            // Possible although VerifyPeer found no pin, if another connection stored a different
            // certificate for this peer in the meantime.
            if (result == PinStore::Result::kChanged) {
                error_ = ChangedCertificateMessage(peerName_);
                return Status::kFailed;
            }
            if (result == PinStore::Result::kFailed) {
                error_ = "Cannot remember the certificate of " + peerName_ + ": " + pins.Error();
                return Status::kFailed;
            }
            pendingPin_.clear();
        }
        established_ = true;
        // Resumption skips the certificate, so VerifyPeer did not run and the trust comes from the
        // session that was offered.
        if (SSL_session_reused(ssl_) == 1) {
            resumed_ = true;
            trust_ = offeredTrust_;
            peerDigest_ = offeredDigest_;
        }
        // Has to follow the block above, because the session is stored together with the final
        // trust_ and peerDigest_.
        if (pendingSession_ != nullptr) {
            StoreSession(peerName_, pendingSession_, static_cast<int>(trust_), peerDigest_);
            SSL_SESSION_free(pendingSession_);
            pendingSession_ = nullptr;
        }
        return Status::kOk;
    }
    if (SSL_get_error(ssl_, rc) == SSL_ERROR_WANT_READ) return Status::kWantInput;
    // The kept session may be the cause, so it is forgotten and the next attempt does a full
    // handshake.
    if (offeredSession_) ForgetSession(peerName_);
    return Fail("TLS handshake with " + peerName_ + " failed");
}

void ClientEngine::Feed(const uint8_t* data, size_t length) {
    // BIO_write copies the bytes, so callers may clear or reuse their buffer at once.
    if (length > 0 && ssl_ != nullptr) BIO_write(SSL_get_rbio(ssl_), data, static_cast<int>(length));
}

void ClientEngine::Push(const uint8_t* data, size_t length) {
    size_t used = PushWhole(data, length);
    if (malformed_) return;
    // Keeps what PushWhole left over. That is less than one record together with the held bytes,
    // which PushWhole relies on when it computes need.
    partial_.insert(partial_.end(), data + used, data + length);
    // Framing is checked as soon as a header is complete, not when the body is.
    if (partial_.size() >= kHeaderSize && RecordSize(partial_.data()) - kHeaderSize > kMaxRecordBody) {
        malformed_ = true;
        partial_.clear();
    }
}

size_t ClientEngine::PushWhole(const uint8_t* data, size_t length) {
    if (malformed_) return length;
    size_t pos = 0;
    if (!partial_.empty()) {
        // The header is put together in a copy, so returning 0 leaves partial_ untouched and the
        // caller still owns its bytes.
        uint8_t header[kHeaderSize];
        size_t held = std::min(partial_.size(), kHeaderSize);
        std::copy_n(partial_.data(), held, header);
        if (held + length < kHeaderSize) return 0;
        std::copy_n(data, kHeaderSize - held, header + held);
        // With 3 bytes held of an 85-byte record, need is 82: given 100 new bytes, 82 complete it
        // and the scan below starts at the remaining 18.
        size_t need = RecordSize(header) - partial_.size();
        if (RecordSize(header) - kHeaderSize > kMaxRecordBody) {
            malformed_ = true;
            partial_.clear();
            // Claims every byte, so the caller does not hold on to data that can no longer be
            // used.
            return length;
        }
        if (length < need) return 0;
        partial_.insert(partial_.end(), data, data + need);
        Feed(partial_.data(), partial_.size());
        partial_.clear();
        pos = need;
    }
    size_t start = pos;
    // Only counts whole records; they lie side by side and are fed in one piece afterwards.
    while (length - pos >= kHeaderSize) {
        size_t size = RecordSize(data + pos);
        if (size - kHeaderSize > kMaxRecordBody) {
            // Records before the bad one are still delivered, so Decrypt can return their data
            // before it reports the malformed one.
            Feed(data + start, pos - start);
            malformed_ = true;
            return length;
        }
        if (length - pos < size) break;
        pos += size;
    }
    Feed(data + start, pos - start);
    return pos;
}

ClientEngine::Status ClientEngine::Encrypt(const void* data, size_t length) {
    if (!established_) return Fail("TLS is not established");
    // Staying within this limit lets SSL_write put the data into a single record.
    if (length > kMaxPlain) return Fail("More than one record of data");
    if (length == 0) return Status::kOk;
    ERR_clear_error();
    int rc = SSL_write(ssl_, data, static_cast<int>(length));
    // The memory BIO grows as needed, so there is no partial write to resume, and any other result
    // is a failure.
    if (rc == static_cast<int>(length)) return Status::kOk;
    return Fail("Cannot encrypt for " + peerName_);
}

ClientEngine::Status ClientEngine::Decrypt(uint8_t* buffer, size_t capacity, size_t& produced) {
    produced = 0;
    if (!established_) return Fail("TLS is not established");
    ERR_clear_error();
    // The cap keeps the size within int. One call returns data from at most one record, so the
    // caller repeats until kWantInput.
    int rc = SSL_read(ssl_, buffer, static_cast<int>(std::min<size_t>(capacity, 1 << 30)));
    if (rc > 0) {
        produced = static_cast<size_t>(rc);
        return Status::kOk;
    }
    switch (SSL_get_error(ssl_, rc)) {
        case SSL_ERROR_WANT_READ:
            // Checked only when OpenSSL has run out of input, so good data received before the bad
            // header comes out first.
            if (malformed_) return Fail("Malformed TLS record from " + peerName_);
            return Status::kWantInput;
        case SSL_ERROR_ZERO_RETURN:
            return Status::kClosed;
        default:
            return Fail("Cannot decrypt what " + peerName_ + " sent");
    }
}

void ClientEngine::Close() {
    if (ssl_ == nullptr || !established_) return;
    ERR_clear_error();
    // Only queues the notice in the write BIO; the peer's answer is not awaited, so the result is
    // not needed.
    SSL_shutdown(ssl_);
    ERR_clear_error();
}

const uint8_t* ClientEngine::OutputData() const {
    if (ssl_ == nullptr) return nullptr;
    char* data = nullptr;
    // Points into the BIO's own buffer without copying, which is why later writes or ClearOutput
    // invalidate it.
    BIO_get_mem_data(SSL_get_wbio(ssl_), &data);
    return reinterpret_cast<const uint8_t*>(data);
}

size_t ClientEngine::OutputSize() const {
    if (ssl_ == nullptr) return 0;
    return BIO_ctrl_pending(SSL_get_wbio(ssl_));
}

void ClientEngine::ClearOutput() {
    // Reading through OutputData does not consume anything, so without this reset after sending,
    // the same bytes would go out again.
    if (ssl_ != nullptr) (void)BIO_reset(SSL_get_wbio(ssl_));
}

}  // namespace platform::tls
