/*
 * Checks the plug-ins' text helpers against literal expected output: two percent-encoders with
 * different rules, Base64 into allocated and caller-owned memory, splitting, formatting and
 * charset conversion. Much of the input is held in small tables that run through one call, while
 * boundary inputs such as null, empty text and a buffer one byte short stand as single checks. The
 * conversion test sets the legacy encoding to CP949 and then to UTF-8, so code that runs after it
 * in the same process finds UTF-8 in force.
 */
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text/text.h"
#include "plugin/protocol/codecs.h"
#include "plugin/protocol/text.h"

using protocol::UrlCodec;

TEST(PluginPercentEncode, KeepsOnlyTheSafeSetAndUsesLowerCaseHex) {
    // Escaping works on bytes: the two UTF-8 bytes of one accented letter become two escapes.
    EXPECT_EQ(protocol::PercentEncode("a b&c/\xc3\xa9"), "a%20b%26c/%c3%a9");
    EXPECT_EQ(protocol::PercentEncode("AZaz09@./\\-_:"), "AZaz09@./\\-_:");
    EXPECT_EQ(protocol::PercentEncode("+=?%#\"~\x7f\x01"), "%2b%3d%3f%25%23%22%7e%7f%01");
    EXPECT_EQ(protocol::PercentEncode(nullptr), "");
    // The wide form goes through UTF-8 before escaping, so U+00E9 gives two escapes and U+CE74
    // below gives three.
    EXPECT_EQ(protocol::PercentEncodeW(L"a b&c/\u00e9"), L"a%20b%26c/%c3%a9");
    EXPECT_EQ(protocol::PercentEncodeW(L"\uce74"), L"%ec%b9%b4");
    EXPECT_EQ(protocol::PercentEncodeW(nullptr), L"");
}

TEST(PluginUrlCodec, EscapesInItsOrderWithUpperCaseHex) {
    struct Case {
        std::wstring text;
        // True also escapes characters that have a role in URLs, so "@" becomes %40; false leaves
        // it as it is. Space and "%" are escaped either way.
        bool reserved;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"a@b c%d", true, L"a%40b%20c%25d"},
        {L"a@b c%d", false, L"a@b%20c%25d"},
        {L"$&+,./:;=?@-_!*()'", true, L"%24%26%2B%2C%2E%2F%3A%3B%3D%3F%40%2D%5F%21%2A%28%29%27"},
        {L"$&+,./:;=?@-_!*()'", false, L"$&+,./:;=?@-_!*()'"},
        {L" \"<>#{}|\\^~[]`", false, L"%20%22%3C%3E%23%7B%7D%7C%5C%5E%7E%5B%5D%60"},
        {L"\x01\x1f\x7f", false, L"%01%1F%7F"},
        {L"%25", false, L"%2525"},  // "%" is escaped first, once
        {L"\u00e9\uce74", false, L"%C3%A9%EC%B9%B4"},
        {L"\U0001F600", false, L"%F0%9F%98%80"},
        {L"Plain09", true, L"Plain09"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(UrlCodec::Encode(c.text, c.reserved), c.expected);
    }
    // A value below 0x10 keeps its leading zero, so that an escape has two digits.
    EXPECT_EQ(UrlCodec::EscapeChar(0x0a), L"%0A");
    UrlCodec codec;
    // Encode is called here on an object and above by class name; it has to stay a static member
    // for both forms to compile.
    EXPECT_EQ(codec.Encode(L"pass word", true), L"pass%20word");
}

TEST(PluginBase64, AllocatedOneLine) {
    struct Case {
        std::string data, expected;
    };
    // The length travels with the data, so the zero byte in the last case is encoded and does not
    // end the input. Empty input gives an empty string, not null.
    const Case cases[] = {{"abc", "YWJj"}, {"ab", "YWI="}, {"a", "YQ=="},
                          {"", ""},        {":", "Og=="},  {std::string("\xff\xfe\x00", 3), "//4A"}};
    for (const auto& c : cases) {
        char* text = protocol::Base64EncodeAlloc(c.data.data(), static_cast<int>(c.data.size()));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), c.expected);
        // The caller owns the returned text and releases it with free, not delete.
        std::free(text);
    }
    // 100 bytes: one line of 136 characters.
    const std::string hundred(100, 'z');
    char* text = protocol::Base64EncodeAlloc(hundred.data(), 100);
    // 33 full groups of three bytes and one padded group make 34 groups of 4 characters.
    EXPECT_EQ(std::string(text).size(), 136u);
    EXPECT_EQ(std::string(text).find('\n'), std::string::npos);
    std::free(text);
}

TEST(PluginBase64, FlagsLineBreaksAndRoom) {
    const std::string data(60, 'x');  // 80 characters: one break after 76
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    char out[200];
    // The length goes in as the room in the buffer and comes out as the characters written, so it
    // is set again before each successful call below.
    int length = sizeof out;
    ASSERT_TRUE(protocol::Base64Encode(bytes, 60, out, &length, 0));
    const std::string broken(out, static_cast<size_t>(length));
    // The 80 characters plus CR and LF; the break counts toward the length and toward the room
    // needed.
    EXPECT_EQ(broken.size(), 82u);
    EXPECT_EQ(broken.substr(76, 2), "\r\n");

    length = sizeof out;
    ASSERT_TRUE(protocol::Base64Encode(bytes, 60, out, &length, protocol::kBase64NoLineBreaks));
    EXPECT_EQ(length, 80);

    const unsigned char ab[] = {'a', 'b'};
    length = sizeof out;
    ASSERT_TRUE(protocol::Base64Encode(ab, 2, out, &length, protocol::kBase64NoPadding));
    EXPECT_EQ(std::string(out, static_cast<size_t>(length)), "YWI");

    // 57 bytes make exactly 76 characters: no break after the last line.
    length = sizeof out;
    ASSERT_TRUE(protocol::Base64Encode(bytes, 57, out, &length, 0));
    EXPECT_EQ(length, 76);

    length = 81;  // one short
    // The output needs 82 characters with its break, so room for 81 fails the call.
    EXPECT_FALSE(protocol::Base64Encode(bytes, 60, out, &length, 0));
    EXPECT_FALSE(protocol::Base64Encode(nullptr, 1, out, &length, 0));
}

TEST(PluginTextHelpers, Splitting) {
    using V = std::vector<std::wstring>;
    // Empty pieces between separators are kept, but a separator at the end adds no empty piece
    // after it.
    EXPECT_EQ(protocol::SplitByCharW(L"a||b|", L'|'), (V{L"a", L"", L"b"}));
    EXPECT_EQ(protocol::SplitByCharW(L"|a", L'|'), (V{L"", L"a"}));
    EXPECT_EQ(protocol::SplitByCharW(L"", L'|'), V{});
    EXPECT_EQ(protocol::SplitByCharW(nullptr, L'|'), V{});
    EXPECT_EQ(protocol::SplitByCharW(L"ptz audio  wifi", L' '), (V{L"ptz", L"audio", L"", L"wifi"}));
    // A piece of any length stays whole, also one past 1,023 characters.
    const std::wstring longPiece(5000, L'u');
    EXPECT_EQ(protocol::SplitByCharW((longPiece + L"|x").c_str(), L'|'), (V{longPiece, L"x"}));

    std::set<std::wstring> set;
    // Empty pieces are dropped here, unlike in SplitByCharW. The result tells whether the set
    // holds anything after the call, not whether this text added something.
    EXPECT_TRUE(protocol::SplitToSetW(L"||x||y|", L'|', set));
    EXPECT_EQ(set, (std::set<std::wstring>{L"x", L"y"}));
    EXPECT_TRUE(protocol::SplitToSetW(L"", L'|', set));  // not cleared: still holds x and y
    std::set<std::wstring> empty;
    EXPECT_FALSE(protocol::SplitToSetW(L"", L'|', empty));
    EXPECT_FALSE(protocol::SplitToSetW(L"|||", L'|', empty));
    EXPECT_TRUE(protocol::SplitToSetW(L"x|x", L'|', empty));
    EXPECT_EQ(empty.size(), 1u);
}

TEST(PluginTextHelpers, Formatting) {
    std::string out = "old";
    const std::string big(5000, 'b');
    protocol::FormatStdString(out, "<%s>%d", big.c_str(), 42);
    EXPECT_EQ(out, "<" + big + ">42");

    char buffer[260];
    EXPECT_EQ(protocol::FormatToBuffer(buffer, "%s:%d", "host", 65535), 10);
    EXPECT_STREQ(buffer, "host:65535");
    // Longer results are cut, never written past the buffer.
    EXPECT_EQ(protocol::FormatToBuffer(buffer, "%s", big.c_str()), 259);
    EXPECT_EQ(std::string(buffer), big.substr(0, 259));

    const char text[] = "Content-Disposition: attachment; filename=\"a.bin\"";
    EXPECT_EQ(protocol::FindSubstring(text, "filename="), text + 33);
    EXPECT_EQ(protocol::FindSubstring(text, "missing"), nullptr);
    EXPECT_EQ(protocol::FindSubstring(nullptr, "x"), nullptr);
}

TEST(PluginTextHelpers, Conversions) {
    EXPECT_EQ(protocol::WideToUtf8(static_cast<const wchar_t*>(nullptr)), "");
    EXPECT_EQ(protocol::WideToUtf8(L"\u00e9\uce74"), "\xc3\xa9\xec\xb9\xb4");
    EXPECT_EQ(protocol::Utf8ToWide("\xc3\xa9\xec\xb9\xb4"), L"\u00e9\uce74");
    EXPECT_EQ(protocol::Utf8ToWide(static_cast<const char*>(nullptr)), L"");
    EXPECT_EQ(protocol::AnsiToWide(static_cast<const char*>(nullptr)), L"");
    EXPECT_EQ(protocol::WideToAnsi(static_cast<const wchar_t*>(nullptr)), "");

    // On a Korean system the legacy encoding is code page 949.
    ASSERT_TRUE(platform::text::SetLegacyEncoding("CP949"));
    // Each of these syllables takes two bytes in code page 949, so six bytes become three
    // characters.
    EXPECT_EQ(protocol::AnsiToWide("\xc4\xab\xb8\xde\xb6\xf3"), L"\uce74\uba54\ub77c");
    EXPECT_EQ(protocol::WideToAnsi(L"\uce74\uba54\ub77c"), "\xc4\xab\xb8\xde\xb6\xf3");
    ASSERT_TRUE(platform::text::SetLegacyEncoding("UTF-8"));
    EXPECT_EQ(protocol::AnsiToWide("\xc3\xa9"), L"\u00e9");
}
