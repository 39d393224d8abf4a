#pragma once
// Client side of TLS on OpenSSL memory BIOs: the owner moves raw bytes between
// the socket and the engine, the engine turns them into plain text and records.
// Records are framed here, so an owner can keep an incomplete record in its own
// buffer (PushWhole) or hand every byte over (Push).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <openssl/ssl.h>

namespace platform::tls {

// Process-wide settings, read by each engine when it starts.
// A client certificate (PEM; the certificate file may carry its chain) is
// offered only when both paths are set; empty paths switch it off.
void SetClientCertificate(const std::string& certPemPath, const std::string& keyPemPath);
// The name of the program's folder under the XDG data folder, passed in by
// the program; empty (the start) takes the running program's file name, so a
// library with its own copy of this layer finds the program's pins too.
void SetProgramFolderName(const std::string& name);
// Where pins are kept; empty selects the default under the XDG data folder.
void SetPinFile(const std::string& path);
// $XDG_DATA_HOME (or ~/.local/share) + "/<program folder>/pinned-certificates", or the set path.
std::string PinFilePath();

class ClientEngine {
public:
    enum class Status {
        kOk,         // step done / plain bytes delivered
        kWantInput,  // nothing more can be done with the bytes pushed so far
        kClosed,     // the peer sent close_notify
        kFailed,     // see Error()
    };
    enum class Trust {
        kNone,      // no handshake finished yet
        kSystem,    // chain and name verified against the system store
        kPinned,    // matches the certificate pinned for host and port
        kFirstUse,  // not verifiable; pinned by this handshake
    };

    ClientEngine();
    ~ClientEngine();
    ClientEngine(const ClientEngine&) = delete;
    ClientEngine& operator=(const ClientEngine&) = delete;

    // host: the name or address literal the owner connected to (brackets allowed);
    // host and port also key the certificate pin.
    bool Start(const std::string& host, uint16_t port);
    // Advances the handshake on what was pushed; send Output() after every call.
    Status Handshake();
    bool Established() const { return established_; }

    // Takes every byte; whole records go to TLS, a trailing part is held here.
    void Push(const uint8_t* data, size_t length);
    // Takes only bytes that complete records (the held part first) and returns
    // how many; the rest stays with the caller.
    size_t PushWhole(const uint8_t* data, size_t length);
    // Part of a record is held by the engine.
    bool HoldsPartialRecord() const { return !partial_.empty(); }

    // One record per call; length at most 16384.
    Status Encrypt(const void* data, size_t length);
    // Plain bytes from the records pushed so far, in order; kWantInput when all is used.
    Status Decrypt(uint8_t* buffer, size_t capacity, size_t& produced);
    // Queues close_notify.
    void Close();

    // Bytes to send to the peer; valid until the next call on the engine.
    const uint8_t* OutputData() const;
    size_t OutputSize() const;
    void ClearOutput();

    Trust TrustedBy() const { return established_ ? trust_ : Trust::kNone; }
    // The handshake resumed a session this peer (same host and port) gave before.
    bool Resumed() const { return resumed_; }
    bool OfferedClientCertificate() const { return offeredCertificate_; }
    const std::string& Error() const { return error_; }
    // "host:port", with brackets around an IPv6 literal.
    const std::string& PeerName() const { return peerName_; }

private:
    static int VerifyThunk(X509_STORE_CTX* store, void* arg);
    static int CertificateThunk(SSL* ssl, void* arg);
    static int NewSessionThunk(SSL* ssl, SSL_SESSION* session);
    void OfferKeptSession();
    int VerifyPeer(X509_STORE_CTX* store);
    int OfferCertificate();
    void Feed(const uint8_t* data, size_t length);
    Status Fail(const std::string& what);

    SSL* ssl_ = nullptr;
    std::string host_;
    uint16_t port_ = 0;
    std::string peerName_;
    std::string pinFile_;
    std::string certPath_;
    std::string keyPath_;
    std::string pendingPin_;  // digest to remember once the handshake has finished
    std::string peerDigest_;  // SHA-256 of the certificate of the first handshake
    std::vector<uint8_t> partial_;
    SSL_SESSION* pendingSession_ = nullptr;  // given before the handshake finished
    Trust offeredTrust_ = Trust::kNone;      // of the kept session offered
    std::string offeredDigest_;
    bool offeredSession_ = false;
    bool resumed_ = false;
    Trust trust_ = Trust::kNone;
    bool established_ = false;
    bool malformed_ = false;
    bool offeredCertificate_ = false;
    std::string error_;
};

}  // namespace platform::tls
