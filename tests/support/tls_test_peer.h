/*
 * Makes EC certificates in memory and runs TLS servers that each serve a single connection with
 * one of them. A test makes a certificate, perhaps with a CA made first as its issuer, and hands
 * it to a server in the options together with a script. The server listens from its constructor
 * on, so the test can connect to its port at once, while a thread accepts, shakes hands, notes
 * what the client sent and runs the script on the session. Those notes are plain members without a
 * lock, so the test must join the server before it reads them.
 */
#pragma once
// Certificates made on the spot and a small TLS server on a loopback socket,
// for the tests of the TLS channel. Header-only: only those tests need OpenSSL.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/deadlines.h"

namespace testsupport::tls {

// A certificate with its private key. Copies share the same two OpenSSL objects through the shared
// pointers, which free them with the last copy, so passing one by value is cheap and an issuer may
// go away before what it signed.
class TestCertificate {
public:
    // sans: "DNS:name" or "IP:address" entries; issuer null makes it self-signed.
    static TestCertificate Make(const std::string& commonName, const std::vector<std::string>& sans,
                                const TestCertificate* issuer = nullptr, bool ca = false) {
        // The order of the steps matters: the public key goes in before the extensions, since the
        // subject key identifier is a hash of it, and the signature comes last because it covers
        // everything set before.
        TestCertificate made;
        made.key_ = std::shared_ptr<EVP_PKEY>(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), KeyFree());
        made.cert_ = std::shared_ptr<X509>(X509_new(), X509Free());
        X509* x = made.cert_.get();
        if (!made.key_ || !x) throw std::runtime_error("cannot make a key");
        // One counter for the whole process, atomic because tests may make certificates on several
        // threads: the first gets 1000, the next 1001, so no two from one issuer share a serial
        // number.
        static std::atomic<long> serial{1000};
        // Versions count from zero in the encoding: 2 means X.509 v3, which extensions require.
        X509_set_version(x, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(x), serial++);
        // Valid from an hour ago until a day from now, in seconds relative to the present, so a
        // small clock difference does not make it "not yet valid".
        X509_gmtime_adj(X509_getm_notBefore(x), -3600);
        X509_gmtime_adj(X509_getm_notAfter(x), 86400);
        X509_set_pubkey(x, made.key_.get());
        X509_NAME* name = X509_get_subject_name(x);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
        X509_set_issuer_name(x, issuer ? X509_get_subject_name(issuer->cert_.get()) : name);
        X509V3_CTX v3;
        X509V3_set_ctx_nodb(&v3);
        // Tells the extension code whose key identifiers to use: the subject's own for "hash", the
        // issuer's for "keyid". A self-signed certificate stands as its own issuer.
        X509V3_set_ctx(&v3, issuer ? issuer->cert_.get() : x, x, nullptr, nullptr, 0);
        std::string sanText;
        for (const auto& s : sans)
            sanText += (sanText.empty() ? "" : ",") + s;
        std::vector<std::pair<int, std::string>> extensions = {
            {NID_basic_constraints, ca ? "critical,CA:TRUE" : "CA:FALSE"},
            {NID_subject_key_identifier, "hash"},
        };
        if (ca) extensions.push_back({NID_key_usage, "critical,keyCertSign,cRLSign"});
        if (!sanText.empty()) extensions.push_back({NID_subject_alt_name, sanText});
        // Copied from the issuer's subject key identifier, which the issuer has because Make gives
        // one to every certificate.
        if (issuer) extensions.push_back({NID_authority_key_identifier, "keyid"});
        for (const auto& [nid, value] : extensions) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value.c_str());
            if (!ext) throw std::runtime_error("bad extension " + value);
            X509_add_ext(x, ext, -1);
            X509_EXTENSION_free(ext);
        }
        // The issuer's private key signs, or the new key itself when there is no issuer.
        EVP_PKEY* signer = issuer ? issuer->key_.get() : made.key_.get();
        if (X509_sign(x, signer, EVP_sha256()) == 0) throw std::runtime_error("cannot sign");
        return made;
    }

    // Borrowed pointers: the certificate object keeps ownership, so callers must not free them.
    X509* Cert() const { return cert_.get(); }
    EVP_PKEY* Key() const { return key_.get(); }

    std::string CertPem() const {
        BIO* b = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(b, cert_.get());
        std::string text = Drain(b);
        BIO_free(b);
        return text;
    }
    std::string KeyPem() const {
        BIO* b = BIO_new(BIO_s_mem());
        // No cipher and no passphrase: the key is written unencrypted, so it loads without a
        // prompt.
        PEM_write_bio_PrivateKey(b, key_.get(), nullptr, nullptr, 0, nullptr, nullptr);
        std::string text = Drain(b);
        BIO_free(b);
        return text;
    }
    void Write(const std::string& certPath, const std::string& keyPath) const {
        WriteText(certPath, CertPem());
        WriteText(keyPath, KeyPem());
    }
    // The fingerprint of the whole encoded certificate: 32 digest bytes give 64 lowercase hex
    // digits without separators.
    std::string Sha256Hex() const {
        unsigned char d[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        X509_digest(cert_.get(), EVP_sha256(), d, &n);
        std::string hex;
        // Two digits and the terminating zero; "%02x" keeps the leading zero, so byte 10 gives
        // "0a".
        char two[3];
        for (unsigned i = 0; i < n; ++i) {
            std::snprintf(two, sizeof two, "%02x", d[i]);
            hex += two;
        }
        return hex;
    }

    static void WriteText(const std::string& path, const std::string& text) {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) throw std::runtime_error("cannot write " + path);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

private:
    struct X509Free {
        void operator()(X509* p) const { X509_free(p); }
    };
    struct KeyFree {
        void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    };
    // The pointer leads into the BIO's own buffer, so the text is copied here, before the caller
    // frees the BIO.
    static std::string Drain(BIO* b) {
        char* data = nullptr;
        long n = BIO_get_mem_data(b, &data);
        return std::string(data, static_cast<size_t>(n));
    }

    std::shared_ptr<X509> cert_;
    std::shared_ptr<EVP_PKEY> key_;
};

// A TCP connection to a loopback port with both socket time-outs set, as the
// owner of a TLS channel leaves it (by default as long as work may take on a
// busy machine; a test of the time-out itself names a short one).
inline int ConnectLoopback(uint16_t port, int timeoutMs = kWorkEndsMs, bool ipv6 = false) {
    // Returns -1 when the socket cannot be made or the connect fails; otherwise the caller owns
    // the descriptor and closes it.
    int fd = socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int rc;
    if (ipv6) {
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_addr = in6addr_loopback;
        a.sin6_port = htons(port);
        rc = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    } else {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        rc = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    if (rc != 0) {
        close(fd);
        return -1;
    }
    // Splits milliseconds into seconds and microseconds: 1500 gives 1 and 500000. Zero would mean
    // no time-out at all. Set after connect, the values bound only later reads and writes.
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    return fd;
}

// Everything the peer sends until it closes (or the receive time-out).
inline std::string ReadUntilClosed(int fd) {
    std::string all;
    char chunk[4096];
    for (;;) {
        ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        all.append(chunk, static_cast<size_t>(n));
    }
    return all;
}

// Accepts one connection on a loopback port, shakes hands as a TLS server and
// runs the test's script on the session, on its own thread.
class TlsTestServer {
public:
    // What the server does besides a plain handshake. The defaults ask for no client certificate
    // and leave the highest version to the library.
    struct Options {
        Options(TestCertificate cert) : certificate(std::move(cert)) {}  // NOLINT: {cert} reads well
        TestCertificate certificate;
        bool ipv6 = false;
        bool askClientCertificate = false;
        std::vector<TestCertificate> acceptedIssuers;  // names sent with the request
        int maxVersion = 0;                            // e.g. TLS1_2_VERSION
        uint16_t port = 0;                             // 0: any free port
        bool sessionTickets = true;                    // off: no tickets, no session cache
        // Records written right behind the server's last handshake message, in
        // the same send; with splitLast the last one is cut in two and its
        // second half follows once the test calls SendRest (so the client has
        // surely read the first half alone, however busy the machine).
        std::vector<std::string> sendWithFinished;
        bool splitLast = false;
    };
    using Script = std::function<void(SSL*)>;

    // Binds and listens before it returns, so Port() is final and a client may connect before the
    // thread reaches accept: the connection waits in the backlog. Ignoring SIGPIPE holds for the
    // whole process and is not undone; without it, a write to a closed socket would end the test
    // program.
    TlsTestServer(Options options, Script script) : options_(std::move(options)), script_(std::move(script)) {
        // Clients in these tests hang up whenever they like.
        signal(SIGPIPE, SIG_IGN);
        listenFd_ = socket(options_.ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (options_.ipv6) {
            sockaddr_in6 a{};
            a.sin6_family = AF_INET6;
            a.sin6_addr = in6addr_loopback;
            a.sin6_port = htons(options_.port);
            if (bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
                throw std::runtime_error("bind ::1");
            socklen_t len = sizeof a;
            // With port 0 the kernel picked one at bind; it is read back here.
            getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
            port_ = ntohs(a.sin6_port);
        } else {
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(options_.port);
            if (bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
                throw std::runtime_error("bind 127.0.0.1");
            socklen_t len = sizeof a;
            getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
            port_ = ntohs(a.sin_port);
        }
        listen(listenFd_, 4);
        // Started last, when the port and the listening socket that Run uses are settled.
        thread_ = std::thread([this] { Run(); });
    }
    ~TlsTestServer() { Join(); }
    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    uint16_t Port() const { return port_; }
    // With splitLast: lets the second half of the last record go.
    void SendRest() {
        // The flag stays set, so a call that comes before the server waits is not lost.
        std::lock_guard<std::mutex> lock(restMutex_);
        restMayGo_ = true;
        restAllowed_.notify_all();
    }
    // Releases a thread still waiting to send the second half, then shuts the listening socket
    // down so that a pending accept returns. A connection already accepted is not cut: the call
    // waits for the script to end. The descriptor is closed only after the thread is done with it.
    // A second call, such as the destructor's, finds nothing left to do.
    void Join() {
        SendRest();
        if (thread_.joinable()) {
            shutdown(listenFd_, SHUT_RDWR);
            thread_.join();
        }
        if (listenFd_ >= 0) close(listenFd_);
        listenFd_ = -1;
    }
    // Valid after Join.
    bool HandshakeDone() const { return handshakeDone_; }
    const std::string& ServerNameSeen() const { return serverName_; }
    bool ServerNameSent() const { return serverNameSent_; }
    const std::string& ClientSubject() const { return clientSubject_; }

private:
    void Run() {
        timeval tv{static_cast<time_t>(kWorkEnds.count()), 0};
        // On a listening socket this bounds accept, so the thread ends even if no client comes.
        setsockopt(listenFd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(ctx, options_.certificate.Cert());
        SSL_CTX_use_PrivateKey(ctx, options_.certificate.Key());
        if (options_.maxVersion) SSL_CTX_set_max_proto_version(ctx, options_.maxVersion);
        if (!options_.sessionTickets) {
            SSL_CTX_set_num_tickets(ctx, 0);
            SSL_CTX_set_options(ctx, SSL_OP_NO_TICKET);
            SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_OFF);
        }
        if (options_.askClientCertificate) {
            // Asks for a certificate and takes whatever comes, verified or not, so the test can
            // look at its subject. A client that sends none still gets through.
            SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, [](int, X509_STORE_CTX*) { return 1; });
            STACK_OF(X509_NAME)* names = sk_X509_NAME_new_null();
            // The names are duplicated because the context takes over the list and frees it with
            // its entries.
            for (const auto& issuer : options_.acceptedIssuers)
                sk_X509_NAME_push(names, X509_NAME_dup(X509_get_subject_name(issuer.Cert())));
            SSL_CTX_set_client_CA_list(ctx, names);
        }
        SSL* ssl = SSL_new(ctx);
        bool accepted;
        if (options_.sendWithFinished.empty()) {
            SSL_set_fd(ssl, fd);
            accepted = SSL_accept(ssl) == 1;
        } else {
            accepted = AcceptCoalesced(ssl, fd);
        }
        if (accepted) {
            handshakeDone_ = true;
            if (const char* sni = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name)) {
                serverNameSent_ = true;
                serverName_ = sni;
            }
            // A borrowed reference, not to be freed; the subject is copied because the session
            // goes away below.
            if (X509* peer = SSL_get0_peer_certificate(ssl)) {
                char line[256];
                X509_NAME_oneline(X509_get_subject_name(peer), line, sizeof line);
                clientSubject_ = line;
            }
            if (script_) script_(ssl);
        }
        ERR_clear_error();
        SSL_free(ssl);
        SSL_CTX_free(ctx);
        // SSL_set_fd does not hand the descriptor over, so it is closed here. Freeing the session
        // sends no close_notify; a script that wants one calls SSL_shutdown itself.
        close(fd);
    }

    // send may take only a part, so it goes on from where the last call stopped.
    static bool SendAll(int fd, const char* data, size_t n) {
        while (n > 0) {
            ssize_t k = send(fd, data, n, MSG_NOSIGNAL);
            if (k <= 0) return false;
            data += k;
            n -= static_cast<size_t>(k);
        }
        return true;
    }

    // Handshake on memory BIOs, so the last flight and the first records leave
    // in one send; then the session moves over to the socket.
    bool AcceptCoalesced(SSL* ssl, int fd) {
        BIO* in = BIO_new(BIO_s_mem());
        BIO* out = BIO_new(BIO_s_mem());
        // An empty memory BIO then reads as "try again" instead of end of file, which gives
        // SSL_ERROR_WANT_READ below. The session owns both BIOs from SSL_set_bio on.
        BIO_set_mem_eof_return(in, -1);
        SSL_set_bio(ssl, in, out);
        SSL_set_accept_state(ssl);
        char buf[16384];
        char* data = nullptr;
        for (;;) {
            // Each pass sends what the handshake wrote, then feeds it what the client sent. Output
            // goes out before the error check, so a failed handshake still delivers its alert. On
            // success the loop ends without sending: the last flight stays in the buffer, and the
            // records are written behind it.
            int rc = SSL_do_handshake(ssl);
            if (rc == 1) break;
            long pending = BIO_get_mem_data(out, &data);
            if (pending > 0 && !SendAll(fd, data, static_cast<size_t>(pending))) return false;
            (void)BIO_reset(out);
            if (SSL_get_error(ssl, rc) != SSL_ERROR_WANT_READ) return false;
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return false;
            BIO_write(in, buf, static_cast<int>(n));
        }
        for (const auto& record : options_.sendWithFinished)
            SSL_write(ssl, record.data(), static_cast<int>(record.size()));
        long total = BIO_get_mem_data(out, &data);
        // Copied first, since the reset makes the BIO's pointer stale.
        std::string flight(data, static_cast<size_t>(total));
        (void)BIO_reset(out);
        // Holds back the last 7 bytes: a flight of 300 goes out as 293 and 7, leaving the final
        // record incomplete at the client.
        size_t cut = options_.splitLast ? flight.size() - 7 : flight.size();
        if (!SendAll(fd, flight.data(), cut)) return false;
        if (cut < flight.size()) {
            {
                std::unique_lock<std::mutex> lock(restMutex_);
                // Bounded, so a test that never calls SendRest gets the rest late instead of
                // hanging the thread.
                restAllowed_.wait_for(lock, kWorkEnds, [this] { return restMayGo_; });
            }
            if (!SendAll(fd, flight.data() + cut, flight.size() - cut)) return false;
        }
        // Replaces and frees both memory BIOs; from here the script reads and writes the socket
        // directly.
        SSL_set_fd(ssl, fd);
        return true;
    }

    Options options_;
    Script script_;
    int listenFd_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
    bool handshakeDone_ = false;
    bool serverNameSent_ = false;
    // Guards restMayGo_ alone, the one member the test and the server thread both touch during the
    // handshake.
    std::mutex restMutex_;
    std::condition_variable restAllowed_;
    bool restMayGo_ = false;
    std::string serverName_;
    std::string clientSubject_;
};

}  // namespace testsupport::tls
