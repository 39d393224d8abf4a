/*
 * Decides during a libcurl transfer whether the peer's certificate is accepted, and pins one met
 * for the first time. Configure comes first and registers the callbacks; SslContext then prepares
 * the OpenSSL context before the handshake, Verify judges the certificate during it, and
 * Prerequest stores a new pin before the request leaves. They share host_, port_, pendingPin_ and
 * error_ through the object's pointer.
 */
#include "nvr/core/tls_trust.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <cstdlib>

#include "platform/tls/client_engine.h"
#include "platform/tls/peer.h"
#include "platform/tls/pin_store.h"

namespace nvr {

struct TlsTrustCallbacks {
    static CURLcode SslContext(CURL*, void* context, void* arg) {
        auto* self = static_cast<TlsTrust*>(arg);
        auto* ctx = static_cast<SSL_CTX*>(context);
        X509_VERIFY_PARAM* param = SSL_CTX_get0_param(ctx);
        // A wildcard must fill a whole label: "*.example" can still match, "w*.example" cannot.
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        const std::string& host = self->host_;
        // Certificates list IP addresses apart from DNS names, so a literal needs the IP setter.
        // The expected name reaches Verify through the parameters its store context inherits.
        const bool named = platform::tls::IsAddressLiteral(host)
                               ? X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) == 1
                               : X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size()) == 1;
        if (!named) return CURLE_SSL_CERTPROBLEM;
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
        // Replaces OpenSSL's own chain verification, so Verify's return value is the verdict: 1
        // continues the handshake, 0 ends it.
        SSL_CTX_set_cert_verify_callback(
            ctx, [](X509_STORE_CTX* store, void* me) { return static_cast<TlsTrust*>(me)->Verify(store); },
            self);
        return CURLE_OK;
    }

    // The handshake has finished once the request is about to go out.
    static int Prerequest(void* arg, char*, char*, int, int) {
        return static_cast<TlsTrust*>(arg)->RememberPending() ? CURL_PREREQFUNC_OK : CURL_PREREQFUNC_ABORT;
    }
};

void TlsTrust::Configure(CURL* c, const std::string& host, uint16_t port) {
    host_ = platform::tls::LowerHost(host);
    port_ = port;
    // A pin or error left by an earlier transfer must not carry over to this one.
    pendingPin_.clear();
    error_.clear();
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 0L);  // checked with the chain, in SslContext
    // A resumed session would skip the certificate exchange, and with it Verify.
    curl_easy_setopt(c, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, &TlsTrustCallbacks::SslContext);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, this);
    curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, &TlsTrustCallbacks::Prerequest);
    curl_easy_setopt(c, CURLOPT_PREREQDATA, this);
    if (const char* file = std::getenv("SSL_CERT_FILE"); file != nullptr && *file != '\0')
        curl_easy_setopt(c, CURLOPT_CAINFO, file);
    if (const char* dir = std::getenv("SSL_CERT_DIR"); dir != nullptr && *dir != '\0')
        curl_easy_setopt(c, CURLOPT_CAPATH, dir);
}

int TlsTrust::Verify(X509_STORE_CTX* store) {
    pendingPin_.clear();
    std::string digest;
    const platform::tls::PeerTrust trust = platform::tls::CheckPeerCertificate(
        store, host_, port_, platform::tls::PinFilePath(), digest, error_);
    // Only held here: the pin is written after the handshake has finished, when the peer has
    // proved it owns the certificate's key.
    if (trust == platform::tls::PeerTrust::kFirstUse) pendingPin_ = digest;
    return trust == platform::tls::PeerTrust::kRefused ? 0 : 1;
}

bool TlsTrust::RememberPending() {
    if (pendingPin_.empty()) return true;
    platform::tls::PinStore pins(platform::tls::PinFilePath());
    const auto result = pins.Remember(host_, port_, pendingPin_);
    pendingPin_.clear();
    // The store can hold another certificate by now although Verify found none, so the answer is
    // checked again before anything is sent.
    if (result == platform::tls::PinStore::Result::kChanged) {
        error_ = platform::tls::ChangedCertificateMessage(platform::tls::PeerName(host_, port_));
        return false;
    }
    return result != platform::tls::PinStore::Result::kFailed;
}

}  // namespace nvr
