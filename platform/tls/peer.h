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
std::string ChangedCertificateMessage(const std::string& peerName);

}  // namespace platform::tls
