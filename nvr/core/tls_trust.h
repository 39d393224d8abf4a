#pragma once
// The platform's TLS trust rule for one libcurl transfer: the system store
// and the host name first, else the certificate pinned for host and port on
// first use; a changed certificate is refused. No session is kept.

#include <cstdint>
#include <string>

#include <openssl/types.h>

typedef void CURL;

namespace nvr {

class TlsTrust {
public:
    // Sets the transfer's TLS options; this object must outlive the transfer.
    void Configure(CURL* curl, const std::string& host, uint16_t port);
    // Why the certificate was refused; empty when it was not.
    const std::string& Error() const { return error_; }

private:
    friend struct TlsTrustCallbacks;
    int Verify(X509_STORE_CTX* store);
    bool RememberPending();

    std::string host_;
    uint16_t port_ = 0;
    std::string pendingPin_;
    std::string error_;
};

}  // namespace nvr
