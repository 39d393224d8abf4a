/*
 * Decides whether a TLS server's certificate is accepted, and spells hosts, peers and digests the
 * way pins and messages need them. CheckPeerCertificate hashes the leaf, lets OpenSSL verify the
 * chain, and turns to the PinStore when that does not succeed. Nothing here writes a pin: a
 * first-use result leaves that to the caller.
 */
#include "platform/tls/peer.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509_vfy.h>

#include "platform/tls/pin_store.h"

namespace platform::tls {

std::string LowerHost(std::string host) {
    for (char& c : host)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return host;
}

// inet_pton wants the bare address, so "::1" is a literal and "[::1]" is not. Sixteen bytes hold
// either family.
bool IsAddressLiteral(const std::string& host) {
    unsigned char address[16];
    return inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// A colon marks an IPv6 literal: "::1" with port 443 gives "[::1]:443", so the port stays
// distinguishable.
std::string PeerName(const std::string& host, uint16_t port) {
    return (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::string CertificateSha256Hex(X509* certificate) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (X509_digest(certificate, EVP_sha256(), digest, &size) != 1) return {};
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < size; ++i) {
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 15];
    }
    return text;
}

std::string PemCertificateSha256Hex(const std::string& pem) {
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (bio == nullptr) return {};
    X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    // A PEM text without a certificate leaves an entry in OpenSSL's per-thread error queue, which
    // a later TLS call on this thread could mistake for its own.
    ERR_clear_error();
    if (certificate == nullptr) return {};
    std::string digest = CertificateSha256Hex(certificate);
    X509_free(certificate);
    return digest;
}

std::string ChangedCertificateMessage(const std::string& peerName) {
    return "The certificate of " + peerName + " has changed since it was first trusted";
}

PeerTrust CheckPeerCertificate(X509_STORE_CTX* store, const std::string& host, uint16_t port,
                               const std::string& pinFile, std::string& digest, std::string& error) {
    const std::string peer = PeerName(host, port);
    X509* leaf = X509_STORE_CTX_get0_cert(store);
    // Filled in before any verdict, so the caller has the digest for a system-trusted peer too.
    digest = leaf != nullptr ? CertificateSha256Hex(leaf) : std::string();
    if (digest.empty()) {
        error = "The server " + peer + " sent no usable certificate";
        return PeerTrust::kRefused;
    }
    if (X509_verify_cert(store) == 1) return PeerTrust::kSystem;
    PinStore pins(pinFile);
    PeerTrust trust = PeerTrust::kPinned;
    switch (pins.Check(host, port, digest)) {
        case PinStore::Result::kSame:
            break;
        case PinStore::Result::kUnknown:
            trust = PeerTrust::kFirstUse;
            break;
        case PinStore::Result::kChanged:
            error = ChangedCertificateMessage(peer);
            X509_STORE_CTX_set_error(store, X509_V_ERR_CERT_REJECTED);
            return PeerTrust::kRefused;
        // A pin file that cannot be read refuses the peer; taking it for first use would let a
        // changed certificate through.
        default:
            error = "Cannot check the certificate of " + peer + ": " + pins.Error();
            X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
            return PeerTrust::kRefused;
    }
    // The failed chain check left its error in the store. The pin overrides that verdict, so the
    // error must go as well.
    X509_STORE_CTX_set_error(store, X509_V_OK);
    return trust;
}

}  // namespace platform::tls
