/*
 * Turns a WWW-Authenticate value into a DigestChallenge and computes the Authorization value that
 * answers it. ParseDigestChallenge walks the parameters with NextParam and returns nothing for a
 * challenge whose hash HashOf does not know. DigestAccount holds one accepted challenge and the
 * number of times its nonce was used. Accept has to come before Authorization, which returns an
 * empty string while no challenge is held.
 */
#include "onvif/http_digest.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>

namespace onvif {

namespace {

// Compares without regard to ASCII case and independently of the locale, so "Digest" equals
// "DIGEST". Bytes outside A-Z must match exactly.
bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool Blank(char c) {
    return c == ' ' || c == '\t';
}

// Reads one name=value (value a token or a quoted string) from text at at;
// false at the end or on a malformed pair.
bool NextParam(std::string_view text, size_t& at, std::string& name, std::string& value) {
    // Commas and blanks before a name are skipped together, so empty list entries such as ",
    // ,realm=x" do no harm.
    while (at < text.size() && (Blank(text[at]) || text[at] == ','))
        ++at;
    size_t start = at;
    while (at < text.size() && text[at] != '=' && !Blank(text[at]) && text[at] != ',')
        ++at;
    name.assign(text.substr(start, at - start));
    while (at < text.size() && Blank(text[at]))
        ++at;
    // A word without "=" ends the walk. In "Digest nonce=\"a\", Basic realm=\"b\"" the name read
    // is "Basic", the next character is "r", and parameters of the second scheme are not mixed
    // into the first.
    if (name.empty() || at >= text.size() || text[at] != '=') return false;
    ++at;
    while (at < text.size() && Blank(text[at]))
        ++at;
    value.clear();
    if (at < text.size() && text[at] == '"') {
        for (++at; at < text.size() && text[at] != '"'; ++at) {
            // A backslash makes the next character literal, so \" adds a quote to the value
            // instead of closing it.
            if (text[at] == '\\' && at + 1 < text.size()) ++at;
            value += text[at];
        }
        if (at >= text.size()) return false;  // no closing quote
        ++at;
    } else {
        while (at < text.size() && text[at] != ',' && !Blank(text[at]))
            value += text[at++];
    }
    return true;
}

// Whether a comma-separated qop list offers "auth".
bool OffersAuth(std::string_view list) {
    size_t at = 0;
    // at may equal the size after a trailing comma; substr accepts that and yields an empty item.
    // For "auth-int, auth" the first item fails as a whole word, the second matches once its blank
    // is trimmed.
    while (at <= list.size()) {
        size_t comma = list.find(',', at);
        std::string_view item =
            list.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
        while (!item.empty() && Blank(item.front()))
            item.remove_prefix(1);
        while (!item.empty() && Blank(item.back()))
            item.remove_suffix(1);
        if (SameLetters(item, "auth")) return true;
        if (comma == std::string_view::npos) break;
        at = comma + 1;
    }
    return false;
}

// The -sess variants use the same hash as their base name; they differ in how Authorization builds
// ha1. nullptr marks an unknown algorithm, and ParseDigestChallenge relies on that to refuse it.
const EVP_MD* HashOf(const std::string& algorithm) {
    if (SameLetters(algorithm, "MD5") || SameLetters(algorithm, "MD5-sess")) return EVP_md5();
    if (SameLetters(algorithm, "SHA-256") || SameLetters(algorithm, "SHA-256-sess")) return EVP_sha256();
    return nullptr;
}

std::string Hex(const unsigned char* bytes, size_t count) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        // High half first: 0x4f becomes "4f". The digits must stay lower case because
        // Authorization hashes them again as text.
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

std::string HexHash(const EVP_MD* md, const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, md, nullptr) != 1) return {};
    return Hex(digest, length);
}

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // NextParam drops these escapes when reading, so they are put back when a value goes into
        // the header. The hashes use the plain text.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// 16 random bytes give 32 hex digits; an empty result means the random source failed.
std::string FreshCnonce() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
    return Hex(bytes, sizeof bytes);
}

}  // namespace

std::optional<DigestChallenge> ParseDigestChallenge(std::string_view value) {
    while (!value.empty() && Blank(value.front()))
        value.remove_prefix(1);
    // Needs the six letters and a blank after them, so parameters start at index 7 and "Digest"
    // alone is refused.
    if (value.size() < 7 || !SameLetters(value.substr(0, 6), "Digest") || !Blank(value[6]))
        return std::nullopt;
    DigestChallenge challenge;
    // Stands when the challenge names no algorithm, as the standard prescribes.
    challenge.algorithm = "MD5";
    bool qopGiven = false;
    std::string name, text;
    size_t at = 7;
    while (NextParam(value, at, name, text)) {
        if (SameLetters(name, "realm")) {
            challenge.realm = text;
        } else if (SameLetters(name, "nonce")) {
            challenge.nonce = text;
        } else if (SameLetters(name, "opaque")) {
            challenge.opaque = text;
        } else if (SameLetters(name, "algorithm")) {
            challenge.algorithm = text;
        } else if (SameLetters(name, "stale")) {
            challenge.stale = SameLetters(text, "true");
        } else if (SameLetters(name, "qop")) {
            qopGiven = true;
            challenge.qopAuth = OffersAuth(text);
        }
    }
    if (challenge.nonce.empty() || HashOf(challenge.algorithm) == nullptr) return std::nullopt;
    // qopGiven tells a missing qop, which selects the old form, from one that lists no "auth",
    // which cannot be answered.
    if (qopGiven && !challenge.qopAuth) return std::nullopt;
    return challenge;
}

void DigestAccount::Accept(const DigestChallenge& challenge) {
    challenge_ = challenge;
    // The count belongs to one nonce. Authorization increments before printing, so the first use
    // is 00000001.
    nonceCount_ = 0;
}

std::string DigestAccount::Authorization(const std::string& user, const std::string& password,
                                         const std::string& method, const std::string& uri,
                                         std::string cnonce) {
    if (!challenge_) return {};
    const DigestChallenge& c = *challenge_;
    const EVP_MD* md = HashOf(c.algorithm);
    if (cnonce.empty()) cnonce = FreshCnonce();
    if (cnonce.empty()) return {};
    // Eight hex digits and the terminating zero; a 32-bit count cannot need more.
    char count[9];
    // Counted after the early returns, so a call that gives up for want of a cnonce uses up no
    // number. The tenth use prints as 0000000a.
    std::snprintf(count, sizeof count, "%08x", ++nonceCount_);
    std::string ha1 = HexHash(md, user + ":" + c.realm + ":" + password);
    // The size test keeps size() - 5 from wrapping around for "MD5". For "MD5-sess" the substring
    // starts at 3.
    bool session = c.algorithm.size() > 5 && SameLetters(c.algorithm.substr(c.algorithm.size() - 5), "-sess");
    if (session) ha1 = HexHash(md, ha1 + ":" + c.nonce + ":" + cnonce);
    // method and uri must be exactly those of the request being sent, or the server computes
    // another hash.
    std::string ha2 = HexHash(md, method + ":" + uri);
    std::string response =
        c.qopAuth ? HexHash(md, ha1 + ":" + c.nonce + ":" + count + ":" + cnonce + ":auth:" + ha2)
                  : HexHash(md, ha1 + ":" + c.nonce + ":" + ha2);
    std::string header = "Digest username=" + Quoted(user) + ", realm=" + Quoted(c.realm) +
                         ", nonce=" + Quoted(c.nonce) + ", uri=" + Quoted(uri) +
                         ", algorithm=" + c.algorithm + ", response=" + Quoted(response);
    // count is the same text that went into the response hash; qop and nc are written without
    // quotes.
    if (c.qopAuth) header += ", qop=auth, nc=" + std::string(count) + ", cnonce=" + Quoted(cnonce);
    if (!c.opaque.empty()) header += ", opaque=" + Quoted(c.opaque);
    return header;
}

}  // namespace onvif
