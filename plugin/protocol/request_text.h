#pragma once
// Texts shared by the request client's files.

#include <string>

#include "platform/http/request_text.h"
#include "plugin/protocol/text.h"

namespace protocol::detail {

using platform::http::HostText;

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
