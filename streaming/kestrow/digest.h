#pragma once
// Base64 for Basic authorization and tunnel bodies, MD5 hex digests, and the
// RFC 2069 Digest response (MD5 only, no qop, cnonce or nonce count).

#include <cstddef>
#include <cstdint>
#include <string>

namespace Live5 {

// Standard alphabet, "=" padding, one line.
std::string EncodeBase64(size_t length, const void* data);
// RFC 4648 alphabet, "=" padding optional; false (out empty) for any other
// character or a dangling sextet.
bool DecodeBase64(const std::string& text, std::string& out);
// 32 lower-case hex characters; an empty text gives an empty result.
std::string Md5HexOfText(const std::string& text);
// Writes the hex digest of exactly 12 bytes and a terminating zero; returns out.
char* Md5HexOf12Bytes(char out[33], const uint8_t data[12]);
// out = hex MD5(user ":" realm ":" password).
void DigestHa1(const char* user, const char* realm, const char* password, char out[33]);
// out = hex MD5(ha1 ":" nonce ":" hex MD5(method ":" uri)).
void DigestResponse(const char* ha1, const char* nonce, const char* method, const char* uri, char out[33]);

}  // namespace Live5
