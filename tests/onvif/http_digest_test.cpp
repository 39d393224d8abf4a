// Reading Digest challenges and answering them, against the worked example
// of RFC 7616 (section 3.9.1).

#include "onvif/http_digest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace http_digest_test {

using onvif::DigestAccount;
using onvif::DigestChallenge;
using onvif::ParseDigestChallenge;

// The single %s takes the algorithm name, the only part that differs between the two worked
// answers. The text holds no other percent sign, so the nonce and opaque reach the parser
// unchanged.
const char kExample[] =
    "Digest realm=\"http-auth@example.org\", qop=\"auth, auth-int\", algorithm=%s, "
    "nonce=\"7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v\", "
    "opaque=\"FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS\"";

// The buffer must hold the whole filled template, because snprintf cuts longer text silently and
// the parser would then see an unterminated field.
std::string Example(const char* algorithm) {
    char text[512];
    std::snprintf(text, sizeof text, kExample, algorithm);
    return text;
}

TEST(HttpDigest, AnswersTheWorkedExample) {
    struct Case {
        const char* algorithm;
        const char* response;
    } cases[] = {{"MD5", "8ca523f5e9506fed4657c9700eebdbec"},
                 {"SHA-256", "753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1"}};
    for (const Case& c : cases) {
        auto challenge = ParseDigestChallenge(Example(c.algorithm));
        ASSERT_TRUE(challenge) << c.algorithm;
        EXPECT_EQ(challenge->realm, "http-auth@example.org");
        EXPECT_TRUE(challenge->qopAuth);
        EXPECT_FALSE(challenge->stale);
        DigestAccount account;
        account.Accept(*challenge);
        // The last argument fixes the client nonce, which makes the response hash reproducible.
        // The later calls leave it out, so they can check only the use count.
        std::string answer = account.Authorization("Mufasa", "Circle of Life", "GET", "/dir/index.html",
                                                   "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ");
        EXPECT_NE(answer.find(std::string("response=\"") + c.response + "\""), std::string::npos) << answer;
        EXPECT_NE(answer.find("nc=00000001"), std::string::npos) << answer;
        EXPECT_NE(answer.find("opaque=\"FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS\""), std::string::npos);
        // Each answer counts one more use of the nonce; a new challenge starts again.
        EXPECT_NE(account.Authorization("Mufasa", "x", "GET", "/").find("nc=00000002"), std::string::npos);
        // The count goes 1, 2 and back to 1 here, although the nonce is the same as before:
        // accepting a challenge resets it, not a change of nonce.
        account.Accept(*challenge);
        EXPECT_NE(account.Authorization("Mufasa", "x", "GET", "/").find("nc=00000001"), std::string::npos);
    }
}

// An offer of auth-int alone is refused, while the worked example's "auth, auth-int" is usable
// because auth is among the choices. A nonce is required, and the scheme word must match whole but
// in either case.
TEST(HttpDigest, ReadsOnlyChallengesItCanAnswer) {
    struct Case {
        const char* value;
        bool usable;
        bool stale;
    } cases[] = {
        {"Digest realm=\"r\", nonce=\"n\", qop=\"auth\", stale=TRUE", true, true},
        {"digest nonce=abc,realm=\"a \\\"quoted\\\" realm\"", true, false},
        {"Digest realm=\"r\", nonce=\"n\", qop=\"auth-int\"", false, false},
        {"Digest realm=\"r\", nonce=\"n\", algorithm=SHA-512-256", false, false},
        {"Digest realm=\"r\"", false, false},
        {"Digest realm=\"r\", nonce=\"unterminated", false, false},
        {"Basic realm=\"r\"", false, false},
        {"Digestive nonce=\"n\"", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        auto challenge = ParseDigestChallenge(c.value);
        EXPECT_EQ(challenge.has_value(), c.usable) << c.value;
        if (challenge) {
            EXPECT_EQ(challenge->stale, c.stale) << c.value;
        }
    }
    auto quoted = ParseDigestChallenge("digest nonce=abc,realm=\"a \\\"quoted\\\" realm\"");
    ASSERT_TRUE(quoted);
    // On the wire the realm is written with a backslash before each inner quote; the parsed value
    // has the backslashes removed.
    EXPECT_EQ(quoted->realm, "a \"quoted\" realm");
    EXPECT_EQ(quoted->nonce, "abc");
    // A challenge without qop is still usable; it just leaves this flag unset.
    EXPECT_FALSE(quoted->qopAuth);
    // A user name with a quote cannot break out of its field.
    DigestAccount account;
    account.Accept(*quoted);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. The name a"b must appear there as a\"b.
    EXPECT_EQ(account.Authorization("a\"b", "p", "POST", "/x").rfind("Digest username=\"a\\\"b\", ", 0), 0u);
}

}  // namespace http_digest_test
