/*
 * Checks the conversions between byte strings and wide strings, mostly through tables of input and
 * expected output. The common rule is that conversion never fails: undecodable input becomes
 * U+FFFD, and characters the target cannot hold become a question mark, or the encoded U+FFFD in
 * UTF-8. The legacy encoding is a setting shared by the program, so the test that changes it puts
 * it back for the tests that follow.
 */
#include "platform/text/text.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace pt = platform::text;

namespace text_encoding_test {

// Takes integers so that zero bytes, common in UTF-16, can be listed without ending a string
// literal early.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

TEST(TextEncodingTest, DecodeUtf8ReplacesInvalidSequences) {
    struct Case {
        const char* name;
        std::string in;
        std::wstring out;
    };
    // The number of replacements follows how far a sequence was valid. E2 82 is a good start cut
    // short and gives one; in E0 80 AF the 80 may not follow E0, so each of the three bytes gives
    // its own.
    const Case cases[] = {
        {"ascii", "abc", L"abc"},
        {"two to four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", L"\u00e9\u20ac\U0001F600"},
        {"embedded zero", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
        {"stray continuation", "a\x80z", L"a\uFFFDz"},
        {"overlong slash", "\xC0\xAF", L"\uFFFD\uFFFD"},
        {"overlong three bytes", "\xE0\x80\xAF", L"\uFFFD\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"truncated at the end", "ab\xE2\x82", L"ab\uFFFD"},
        {"truncated before ascii", "\xE2\x82z", L"\uFFFDz"},
        {"invalid lead", "\xFF\xFEx", L"\uFFFD\uFFFDx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pt::DecodeUtf8(c.in), c.out);
    }
}

TEST(TextEncodingTest, EncodeUtf8ReplacesWhatIsNoCharacter) {
    EXPECT_EQ(pt::EncodeUtf8(L"a\u00e9\U0001F600"), "a\xC3\xA9\xF0\x9F\x98\x80");
    // A surrogate, the first value past the Unicode range and a negative one: each must become EF
    // BF BD on its own.
    std::wstring bad;
    bad.push_back(static_cast<wchar_t>(0xD800));
    bad.push_back(static_cast<wchar_t>(0x110000));
    bad.push_back(static_cast<wchar_t>(-1));
    EXPECT_EQ(pt::EncodeUtf8(bad), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(TextEncodingTest, DecodeUtf16FollowsTheByteOrderMark) {
    struct Case {
        const char* name;
        std::string in;
        std::wstring out;
    };
    // Little endian is assumed without a mark. The pair D83D DE00 combines as 0x10000 + (0x3D <<
    // 10) + 0x200 = 0x1F600; half a pair gives one U+FFFD and leaves the next unit intact.
    const Case cases[] = {
        {"little endian without mark", Bytes({0xE9, 0x00, 0xAC, 0x20}), L"\u00e9\u20ac"},
        {"little endian mark dropped", Bytes({0xFF, 0xFE, 0x41, 0x00}), L"A"},
        {"big endian mark", Bytes({0xFE, 0xFF, 0x00, 0x41, 0xD8, 0x3D, 0xDE, 0x00}), L"A\U0001F600"},
        {"pair little endian", Bytes({0x3D, 0xD8, 0x00, 0xDE}), L"\U0001F600"},
        {"lone high surrogate", Bytes({0x3D, 0xD8, 0x41, 0x00}), L"\uFFFDA"},
        {"lone low surrogate", Bytes({0x00, 0xDE, 0x41, 0x00}), L"\uFFFDA"},
        {"high surrogate at the end", Bytes({0x41, 0x00, 0x3D, 0xD8}), L"A\uFFFD"},
        {"odd byte at the end", Bytes({0x41, 0x00, 0x42}), L"A\uFFFD"},
        {"empty", "", L""},
        {"mark only", Bytes({0xFF, 0xFE}), L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pt::DecodeUtf16(c.in), c.out);
    }
}

TEST(TextEncodingTest, DecodeEucKr) {
    struct Case {
        const char* name;
        std::string in;
        std::wstring out;
    };
    const Case cases[] = {
        {"hangul", "\xC7\xD1\xB1\xB9", L"\uD55C\uAD6D"},    {"ascii around", "a\xC7\xD1z", L"a\uD55Cz"},
        {"code page 949 extension", "\x8C\x63", L"\uB620"}, {"invalid byte", "a\xFFz", L"a\uFFFDz"},
        {"truncated at the end", "a\xC7", L"a\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pt::DecodeEucKr(c.in), c.out);
    }
}

TEST(TextEncodingTest, UnknownEncodingsNeverFail) {
    // An unknown encoding still yields one replacement per input byte or character, so the length
    // survives.
    EXPECT_EQ(pt::Decode("ab", "NO-SUCH-ENCODING"), L"\uFFFD\uFFFD");
    EXPECT_EQ(pt::Encode(L"ab", "NO-SUCH-ENCODING"), "??");
    EXPECT_EQ(pt::Encode(L"caf\u00e9", "ISO-8859-1"), "caf\xE9");
    EXPECT_EQ(pt::Encode(L"\u4E2D", "ISO-8859-1"), "?");
}

TEST(TextEncodingTest, LegacyEncodingIsSettableAndRefusesUnknownNames) {
    std::string previous = pt::LegacyEncoding();
    EXPECT_EQ(previous, "UTF-8");
    EXPECT_FALSE(pt::SetLegacyEncoding("NO-SUCH-ENCODING"));
    EXPECT_FALSE(pt::SetLegacyEncoding(""));
    // A refused name must leave the current setting untouched.
    EXPECT_EQ(pt::LegacyEncoding(), "UTF-8");

    ASSERT_TRUE(pt::SetLegacyEncoding("EUC-KR"));
    EXPECT_EQ(pt::LegacyToWide("\xC7\xD1"), L"\uD55C");
    // The middle question mark is real input; the last stands for a letter EUC-KR lacks.
    EXPECT_EQ(pt::WideToLegacy(L"\uD55C?\u00e9"), "\xC7\xD1??");
    ASSERT_TRUE(pt::SetLegacyEncoding("ISO-8859-1"));
    EXPECT_EQ(pt::LegacyToWide("caf\xE9"), L"caf\u00e9");
    ASSERT_TRUE(pt::SetLegacyEncoding(previous));
    EXPECT_EQ(pt::LegacyToWide("\xC3\xA9"), L"\u00e9");
}

TEST(TextEncodingTest, ConversionsRunOnManyThreadsAtOnce) {
    std::vector<std::thread> threads;
    // One slot per thread, read only after all joins, so counting needs no lock.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 500; ++i) {
                if (pt::DecodeEucKr("\xC7\xD1\xB1\xB9") != L"\uD55C\uAD6D") ++failures[t];
                if (pt::Encode(L"\uD55C", "EUC-KR") != "\xC7\xD1") ++failures[t];
                if (pt::LegacyToWide("x") != L"x") ++failures[t];
            }
        });
    }
    for (auto& th : threads)
        th.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
}

}  // namespace text_encoding_test
