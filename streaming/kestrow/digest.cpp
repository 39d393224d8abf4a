/*
 * Converts between bytes and Base64 and builds the MD5 hex strings of Digest authentication. The
 * digest functions join their parts with colons and hash the result through Md5Hex, so the HA1
 * from DigestHa1 is the first input to DigestResponse.
 */
#include "streaming/kestrow/digest.h"

#include <openssl/evp.h>

#include <cstring>

#include "common/base64.h"

namespace Live5 {
namespace {

void Md5Hex(const void* data, size_t length, char out[33]) {
    static constexpr char kHex[] = "0123456789abcdef";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // If the hash can't be made, out becomes an empty string, so callers always get terminated
    // text.
    if (EVP_Digest(data, length, digest, &size, EVP_md5(), nullptr) != 1 || size != 16) {
        out[0] = '\0';
        return;
    }
    for (unsigned int i = 0; i < 16; ++i) {
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 15];
    }
    out[32] = '\0';
}

std::string Joined(std::initializer_list<const char*> parts) {
    std::string text;
    bool first = true;
    for (const char* part : parts) {
        // A null part adds no text but keeps its colon, so the other fields stay in place.
        if (!first) text += ':';
        first = false;
        if (part) text += part;
    }
    return text;
}

}  // namespace

std::string EncodeBase64(size_t length, const void* data) {
    return common::Base64Encode(data, length);
}

bool DecodeBase64(const std::string& text, std::string& out) {
    out.clear();
    size_t end = text.size();
    // Strips at most two padding characters; a third one is left and fails in the loop.
    while (end > 0 && text[end - 1] == '=' && text.size() - end < 2)
        --end;
    // One leftover character holds only 6 bits, too few for a byte.
    if (end % 4 == 1) return false;
    uint32_t bits = 0;
    int held = 0;
    for (size_t i = 0; i < end; ++i) {
        char c = text[i];
        int value;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            value = c - '0' + 52;
        else if (c == '+')
            value = 62;
        else if (c == '/')
            value = 63;
        else {
            out.clear();
            return false;
        }
        // Old bits shifted out at the top were already written. TWE= gives 18 bits: two bytes, Ma,
        // and 2 spare bits that are dropped.
        bits = (bits << 6) | static_cast<uint32_t>(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out.push_back(static_cast<char>((bits >> held) & 0xFF));
        }
    }
    return true;
}

std::string Md5HexOfText(const std::string& text) {
    if (text.empty()) return {};
    char hex[33];
    Md5Hex(text.data(), text.size(), hex);
    return hex;
}

char* Md5HexOf12Bytes(char out[33], const uint8_t data[12]) {
    Md5Hex(data, 12, out);
    return out;
}

void DigestHa1(const char* user, const char* realm, const char* password, char out[33]) {
    std::string text = Joined({user, realm, password});
    Md5Hex(text.data(), text.size(), out);
}

// The method and uri are hashed first, because their hex digest is the last part of the outer
// text.
void DigestResponse(const char* ha1, const char* nonce, const char* method, const char* uri, char out[33]) {
    char ha2[33];
    std::string a2 = Joined({method, uri});
    Md5Hex(a2.data(), a2.size(), ha2);
    std::string text = Joined({ha1, nonce, ha2});
    Md5Hex(text.data(), text.size(), out);
}

}  // namespace Live5
