#pragma once
// HTTP Digest (RFC 7616) answered by our own code rather than curl's, so that
// the session decides how often a refused account is tried: once per
// challenge, and again only when the server says the nonce went stale.

#include <optional>
#include <string>
#include <string_view>

namespace onvif {

struct DigestChallenge {
    std::string realm;
    std::string nonce;
    std::string opaque;
    std::string algorithm;  // "MD5", "MD5-sess", "SHA-256" or "SHA-256-sess"
    bool qopAuth = false;   // qop="auth" offered; else the old form without qop
    bool stale = false;     // the server refused the nonce, not the account
};

// The Digest challenge of one WWW-Authenticate value ("Digest realm=...").
// Nothing for another scheme, a missing nonce, or an algorithm or qop we
// cannot answer (auth-int only).
std::optional<DigestChallenge> ParseDigestChallenge(std::string_view value);

class DigestAccount {
public:
    // A challenge that replaces the one in use; the nonce count starts again.
    void Accept(const DigestChallenge& challenge);
    void Forget() { challenge_.reset(); }
    bool HasChallenge() const { return challenge_.has_value(); }

    // The Authorization value for one request ("Digest username=..."); each
    // call counts one use of the nonce. cnonce: fresh random text when empty.
    std::string Authorization(const std::string& user, const std::string& password, const std::string& method,
                              const std::string& uri, std::string cnonce = {});

private:
    std::optional<DigestChallenge> challenge_;
    unsigned nonceCount_ = 0;
};

}  // namespace onvif
