#pragma once
// A self-signed P-256 certificate made on the spot for a server context, for
// the benchmarks' and fuzz targets' own TLS servers. Header-only: only they
// link OpenSSL for it.

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace testsupport {

// A self-signed P-256 certificate made now, with its key, for a server context.
inline bool UseSelfSignedCertificate(SSL_CTX* ctx, const char* commonName) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (key == nullptr || cert == nullptr) return false;
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName),
                               -1, -1, 0);
    X509_set_issuer_name(cert, name);
    const bool ok = X509_sign(cert, key, EVP_sha256()) > 0 && SSL_CTX_use_certificate(ctx, cert) == 1 &&
                    SSL_CTX_use_PrivateKey(ctx, key) == 1;
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

}  // namespace testsupport
