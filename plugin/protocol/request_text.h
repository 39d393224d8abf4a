#pragma once
// Texts shared by the request client's files.

#include <string>

#include "plugin/protocol/text.h"

namespace protocol::detail {

// The Host header's text: an IPv6 literal in brackets, whatever the socket's
// family (it may be an IPv4 proxy's); no other host text holds a colon.
std::string HostText(const char* host);

// False when the Base64 form of "user:password" would exceed 260 characters.
bool EncodeCredentials(const char* user, const char* password, std::string& out);

// A wide argument in the legacy encoding; null stays null, so "no credentials"
// stays distinct from empty ones.
class Narrow {
public:
    explicit Narrow(const wchar_t* text) : null_(text == nullptr), text_(WideToAnsi(text)) {}
    const char* Get() const { return null_ ? nullptr : text_.c_str(); }

private:
    bool null_;
    std::string text_;
};

}  // namespace protocol::detail
