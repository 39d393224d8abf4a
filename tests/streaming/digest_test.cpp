/*
 * Checks the MD5, Base64 and digest-login helpers against published test vectors and against each
 * other. Md5HexOfText is compared with fixed digests first and then serves as the reference for
 * the fixed-length MD5 and for the login values. DigestHa1 has to run before DigestResponse, which
 * takes its hex text as input.
 */
#include "streaming/kestrow/digest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace digest_test {

TEST(KestrowDigest, Md5MatchesRfc1321Suite) {
    struct Case {
        const char* text;
        const char* hex;
    };
    const Case cases[] = {
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Live5::Md5HexOfText(c.text), c.hex) << c.text;
    // The login form wants an empty password to stay empty, not the digest of nothing.
    EXPECT_EQ(Live5::Md5HexOfText(""), "");
}

TEST(KestrowDigest, Md5OfTwelveBytesTakesExactlyTwelve) {
    // The thirteenth byte would change the digest if it were read, so a match with the digest of
    // the twelve-byte text proves the length.
    const uint8_t data[13] = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', 'X'};
    char out[40];
    // The digest needs 32 hex characters and a terminator, so index 33 must still hold the fill
    // character afterwards.
    std::memset(out, 'Z', sizeof out);
    EXPECT_EQ(Live5::Md5HexOf12Bytes(out, data), out);
    EXPECT_STREQ(out, Live5::Md5HexOfText("hello world!").c_str());
    EXPECT_EQ(out[33], 'Z');
}

TEST(KestrowDigest, Base64MatchesRfc4648Vectors) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {{"", ""},
                          {"f", "Zg=="},
                          {"fo", "Zm8="},
                          {"foo", "Zm9v"},
                          {"foob", "Zm9vYg=="},
                          {"fooba", "Zm9vYmE="},
                          {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases)
        EXPECT_EQ(Live5::EncodeBase64(std::strlen(c.in), c.in), c.out) << c.in;

    // The first three bytes split into the 6-bit values 62, 63, 62, 63, which cover the alphabet's
    // last two characters; the lone fourth byte needs two padding signs.
    const uint8_t binary[] = {0xFB, 0xFF, 0xBF, 0x00};
    EXPECT_EQ(Live5::EncodeBase64(sizeof binary, binary), "+/+/AA==");
    std::string longText(200, 'a');
    std::string encoded = Live5::EncodeBase64(longText.size(), longText.data());
    // 200 bytes make 67 groups of three, the last one padded, and 67 * 4 = 268 characters.
    // Mail-style encoders would break such a line, which the next check excludes.
    EXPECT_EQ(encoded.size(), 268u);
    EXPECT_EQ(encoded.find_first_of("\r\n"), std::string::npos);
}

TEST(KestrowDigest, ResponseMatchesRfc2069Example) {
    // Both buffers hold 32 hex characters plus the terminator.
    char ha1[33];
    char response[33];
    Live5::DigestHa1("Mufasa", "testrealm@host.com", "CircleOfLife", ha1);
    EXPECT_STREQ(ha1, Live5::Md5HexOfText("Mufasa:testrealm@host.com:CircleOfLife").c_str());
    Live5::DigestResponse(ha1, "dcd98b7102dd2f0e8b11d0f600bfb0c093", "GET", "/dir/index.html", response);
    EXPECT_STREQ(response, "1949323746fe6a43ef61f9606e7febea");

    // An RTSP request over the same values, worked through by hand.
    std::string ha2 = Live5::Md5HexOfText("DESCRIBE:rtsp://10.0.0.5/stream1");
    // The response is the MD5 of HA1, nonce and HA2 joined by colons, where HA2 is the MD5 of
    // method and URI. HA1 does not depend on the request, so it is reused here.
    std::string expected = Live5::Md5HexOfText(std::string(ha1) + ":abc123:" + ha2);
    Live5::DigestResponse(ha1, "abc123", "DESCRIBE", "rtsp://10.0.0.5/stream1", response);
    EXPECT_EQ(response, expected);
}

}  // namespace digest_test
