#pragma once
// How a TLS peer is named in pins and messages, shared by every TLS client.

#include <openssl/x509.h>

#include <cstdint>
#include <string>

namespace platform::tls {

// Host names compare without case in pins.
std::string LowerHost(std::string host);
bool IsAddressLiteral(const std::string& host);
// "host:port", an IPv6 literal in brackets.
std::string PeerName(const std::string& host, uint16_t port);
// SHA-256 of the DER certificate in lower-case hex; empty on failure.
std::string CertificateSha256Hex(X509* certificate);
// The same for the first certificate of a PEM text; empty when it holds none.
std::string PemCertificateSha256Hex(const std::string& pem);
std::string ChangedCertificateMessage(const std::string& peerName);

// The trust rule, for a certificate check that replaces OpenSSL's: the chain
// (and the name set on the store's parameters) against the system store first;
// otherwise the certificate is held to the one pinned for host and port in
// pinFile. kFirstUse means no pin exists: the caller pins digest once the
// handshake has finished. kRefused sets the store's error and says why in error.
enum class PeerTrust { kRefused, kSystem, kPinned, kFirstUse };
PeerTrust CheckPeerCertificate(X509_STORE_CTX* store, const std::string& host, uint16_t port,
                               const std::string& pinFile, std::string& digest, std::string& error);

}  // namespace platform::tls
