#pragma once
// TLS sessions kept per peer ("host:port", host in lower case) for the life of
// the process, so a repeated connection to one device resumes instead of
// running a full handshake. A session is offered only to the peer that made
// it, so it keeps the trust its first handshake earned (system store or pin).

#include <openssl/ssl.h>

#include <string>

namespace platform::tls {

struct CachedSession {
    SSL_SESSION* session = nullptr;  // a reference of the caller's own, or null
    int trust = 0;                   // ClientEngine::Trust of the handshake that made it
    std::string digest;              // SHA-256 of the certificate it was made with
};

// Keeps a reference of session for peer, replacing the one it held.
void StoreSession(const std::string& peer, SSL_SESSION* session, int trust, const std::string& digest);
// The session kept for peer (a new reference for the caller), or a null one.
CachedSession FindSession(const std::string& peer);
// Forgets peer's session (after a failed handshake with it).
void ForgetSession(const std::string& peer);

}  // namespace platform::tls
