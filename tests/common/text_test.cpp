/*
 * Checks the text helpers, mostly with tables of cases: a scanner over zero-terminated text,
 * searches limited by a length, formatting, encoding conversion, splitting and Base64. TextScanner
 * copies what it reads into token and leaves its cursor on the character that stopped it, so a
 * caller has to step over that character before the next read. The conversion test changes a
 * process-wide encoding and therefore runs in a fixture that restores it.
 */
#include "common/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "common/base64.h"
#include "common/text_scanner.h"
#include "platform/text/text.h"

using namespace common;

TEST(TextScannerTest, NextLineStopsAtTheNextLineStart) {
    TextScanner s("a\r\n\r\nb");
    EXPECT_TRUE(s.NextLine());
    // One call passes both line ends, so blank lines are skipped and a caller cannot use NextLine
    // to notice one.
    EXPECT_EQ(*s.cursor, 'b');
    EXPECT_FALSE(s.NextLine());
    EXPECT_EQ(*s.cursor, '\0');

    TextScanner noEnd("no line end here");
    EXPECT_FALSE(noEnd.NextLine());
    TextScanner trailing("last\r\n");
    // The result tells whether text follows, not whether a line end was found, so a final line end
    // gives false.
    EXPECT_FALSE(trailing.NextLine());
    TextScanner none(nullptr);
    EXPECT_FALSE(none.NextLine());
}

TEST(TextScannerTest, StartsWithNoCaseComparesOnlyAsciiLettersWithoutCase) {
    struct Case {
        const char* text;
        // Number of characters to compare, and both sides must have that many: "abc" does not
        // match "ab" with n = 3, while n = 0 matches even "x".
        size_t n;
        const char* prefix;
        bool expected;
    };
    const Case cases[] = {
        {"http/1.1 200 OK", 4, "HTTP", true},
        {"HtTp/1.0", 5, "HTTP/", true},
        {"content-length: 5", 15, "Content-Length:", true},
        {"htt", 4, "HTTP", false},  // fewer than n characters remain
        {"HTTX", 4, "HTTP", false},
        {"\xC3\xA9t", 2, "\xC3\x89", false},  // only A-Z fold
        {"abc", 3, "ab", false},              // prefix shorter than n
        {"abc", 0, "x", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TextScanner s(c.text);
        EXPECT_EQ(s.StartsWithNoCase(c.n, c.prefix), c.expected);
        // Compares the pointer, not the text: a match must not advance the cursor.
        EXPECT_EQ(s.cursor, c.text);
    }
}

TEST(TextScannerTest, SkipOnlyWhenEnoughRemains) {
    const char* text = "HTTP/1.1 200";
    TextScanner s(text);
    s.Skip(9);
    EXPECT_EQ(s.cursor, text + 9);
    // The text has 12 characters and 9 are passed. A skip that is too long does nothing at all; it
    // does not move to the end.
    s.Skip(4);  // three remain
    EXPECT_EQ(s.cursor, text + 9);
    s.Skip(3);
    EXPECT_EQ(*s.cursor, '\0');
}

TEST(TextScannerTest, ReadUntilCopiesIntoTheTokenAndStopsOnTheStop) {
    TextScanner s("Host: example\r\nNext");
    s.ReadUntil(':');
    EXPECT_EQ(s.token, "Host");
    EXPECT_EQ(*s.cursor, ':');
    // Passes the colon, on which the cursor still stands, and the blank after it.
    s.Skip(2);
    s.ReadUntilAny(LineEndStops());
    EXPECT_EQ(s.token, "example");
    EXPECT_EQ(*s.cursor, '\r');
    s.NextLine();
    s.ReadUntilAny(WhitespaceStops());
    EXPECT_EQ(s.token, "Next");
    EXPECT_EQ(*s.cursor, '\0');
    s.ReadUntil(':');  // at the end: empty token, cursor stays
    EXPECT_EQ(s.token, "");
    EXPECT_EQ(*s.cursor, '\0');

    TextScanner none(nullptr);
    // The old token shows that a read clears it even when there is no text to read.
    none.token = "stale";
    none.ReadUntilAny(WhitespaceStops());
    EXPECT_EQ(none.token, "");

    // Longer than the initial token room: the token grows.
    std::string longText(20000, 'x');
    longText += ' ';
    TextScanner big(longText.c_str());
    big.ReadUntilAny(WhitespaceStops());
    EXPECT_EQ(big.token.size(), 20000u);
    EXPECT_EQ(*big.cursor, ' ');
}

TEST(TextScannerTest, StopSets) {
    // The sets are indexed by byte value. All 256 are tried, because bytes above 0x7F must not
    // count as blanks either.
    for (int c = 0; c < 256; ++c) {
        bool space = c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
        EXPECT_EQ(WhitespaceStops()[c], space) << c;
        EXPECT_EQ(DigitStops()[c], c >= '0' && c <= '9') << c;
        EXPECT_EQ(LineEndStops()[c], c == '\r' || c == '\n') << c;
    }
}

TEST(TextScannerTest, ReadInt) {
    struct Case {
        const char* text;
        int value;
        // The digits as written, which value alone cannot give back: "007" reads as 7, and
        // 2147483648 returns INT_MAX. An empty token also tells "x12", which has no number, from a
        // real 0.
        const char* token;
        char stop;
    };
    const Case cases[] = {
        {"200 OK", 200, "200", ' '},
        {"x12", 0, "", 'x'},
        {"", 0, "", '\0'},
        {"007z", 7, "007", 'z'},
        {"2147483647;", INT_MAX, "2147483647", ';'},
        {"2147483648;", INT_MAX, "2147483648", ';'},  // saturates instead of wrapping
        {"99999999999999999999999 ", INT_MAX, "99999999999999999999999", ' '},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TextScanner s(c.text);
        EXPECT_EQ(s.ReadInt(), c.value);
        EXPECT_EQ(s.token, c.token);
        EXPECT_EQ(*s.cursor, c.stop);
    }
    TextScanner none(nullptr);
    EXPECT_EQ(none.ReadInt(), 0);
}

TEST(TextScannerTest, SetTextIgnoresNull) {
    const char* text = "abc";
    TextScanner s(text);
    // Null leaves the scanner where it was, whereas a null passed to the constructor gives an
    // empty text.
    s.SetText(nullptr);
    EXPECT_EQ(s.cursor, text);
    s.SetText("xyz");
    EXPECT_EQ(*s.cursor, 'x');
}

TEST(SearchTest, FindLineEnd) {
    struct Case {
        const char* name;
        std::string text;
        int length;
        // Index of the carriage return in the first complete pair, or -1. In "a\rb\r\nc" the lone
        // one at 1 is passed and the pair at 3 counts. With length 3, "ab\r\n" shows only the
        // carriage return, so nothing is found.
        int expected;
    };
    const Case cases[] = {
        {"chunk size", "1f\r\ndata", 8, 2},
        {"no line feed", "1f\rdata", 7, -1},
        {"lone line feed", "1f\ndata", 7, -1},
        {"at the start", "\r\n", 2, 0},
        {"length below 2", "\r\n", 1, -1},
        {"line feed past the length", "ab\r\n", 3, -1},
        {"zero byte first", std::string("ab\0\r\n", 5), 5, -1},
        {"second pair", "a\rb\r\nc", 6, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindLineEnd(c.text.data(), c.length), c.expected);
    }
    EXPECT_EQ(FindLineEnd(nullptr, 10), -1);
}

TEST(SearchTest, FindCharsetNoCase) {
    struct Case {
        std::string text;
        int length;
        // Index where "charset=" starts, or -1. The equals sign is part of the word, so "charset
        // charset=" gives 8. At index 11 the word needs a length of 19, which is why 18 finds
        // nothing.
        int expected;
    };
    const Case cases[] = {
        {"text/html; charset=utf-8", 24, 11},
        {"text/html; CHARSET=utf-8", 24, 11},
        {"text/html; ChArSeT=euc-kr", 25, 11},
        {"text/html", 9, -1},
        {"charset=", 8, 0},
        {"charset=", 7, -1},                        // length below 8
        {"text/html; charset=x", 18, -1},           // the word does not fit
        {std::string("a\0charset=x", 11), 11, -1},  // a zero ends the search
        {"charset charset=", 16, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FindCharsetNoCase(c.text.data(), c.length), c.expected);
    }
}

TEST(FormatTest, FormatsWholeResultAndResizesExactly) {
    // Longer than the result on purpose: the string has to shrink to six characters without
    // keeping a tail of the old text.
    std::string out = "previous contents that are longer than the result";
    FormatStdString(out, "%s %d", "GET", 42);
    EXPECT_EQ(out, "GET 42");
    EXPECT_EQ(out.size(), 6u);

    // The result has 10002 characters, so a fixed-size buffer of ordinary length would cut it.
    std::string big(10000, 'q');
    FormatStdString(out, "<%s>", big.c_str());
    EXPECT_EQ(out, "<" + big + ">");

    FormatStdString(out, "%s", "");
    EXPECT_EQ(out, "");
}

class LegacyEncodingTest : public ::testing::Test {
protected:
    // The encoding is shared by the whole process. It is saved here and put back even when an
    // assertion ends the test early.
    void SetUp() override { previous_ = platform::text::LegacyEncoding(); }
    void TearDown() override { platform::text::SetLegacyEncoding(previous_); }

private:
    std::string previous_;
};

TEST_F(LegacyEncodingTest, ConversionsFollowTheLegacyEncoding) {
    EXPECT_EQ(WideToUtf8(static_cast<const wchar_t*>(nullptr)), "");
    EXPECT_EQ(Utf8ToWide(nullptr), L"");
    EXPECT_EQ(AnsiToWide(static_cast<const char*>(nullptr)), L"");
    EXPECT_EQ(WideToAnsi(static_cast<const wchar_t*>(nullptr)), "");

    // The three characters take two, three and four bytes in UTF-8.
    EXPECT_EQ(WideToUtf8(L"\u00e9\u20ac\U0001F600"), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8ToWide("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), L"\u00e9\u20ac\U0001F600");

    // UTF-8 is the legacy encoding until one is configured.
    ASSERT_TRUE(platform::text::SetLegacyEncoding("UTF-8"));
    EXPECT_EQ(AnsiToWide("\xED\x95\x9C"), L"\uD55C");
    EXPECT_EQ(WideToAnsi(L"\uD55C"), "\xED\x95\x9C");

    ASSERT_TRUE(platform::text::SetLegacyEncoding("EUC-KR"));
    // The same function now reads two bytes for each syllable, so a caller's result depends on the
    // encoding set at the time of the call.
    EXPECT_EQ(AnsiToWide("\xC7\xD1\xB1\xB9"), L"\uD55C\uAD6D");
    EXPECT_EQ(WideToAnsi(std::wstring(L"\uD55C\uAD6D")), "\xC7\xD1\xB1\xB9");
    EXPECT_EQ(WideToAnsi(L"a\u00E9b"), "a?b");  // no e-acute in EUC-KR
}

TEST(SplitTest, SplitAtBlanks) {
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> pieces;
    };
    const Case cases[] = {
        {L"http://10.0.0.1/onvif http://[fe80::1]/onvif",
         {L"http://10.0.0.1/onvif", L"http://[fe80::1]/onvif"}},
        {L"http://a/x http://b/y ", {L"http://a/x", L"http://b/y"}},
        {L" a", {L"", L"a"}},
        {L"a  b", {L"a", L"", L"b"}},
        {L"", {}},
        {L"one", {L"one"}},
        {L"a\tb", {L"a\tb"}},  // only U+0020 splits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.text));
        EXPECT_EQ(SplitAtBlanks(c.text), c.pieces);
    }
    EXPECT_TRUE(SplitAtBlanks(nullptr).empty());

    std::wstring longPiece(5000, L'x');
    auto pieces = SplitAtBlanks((longPiece + L" y").c_str());
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0], longPiece);
}

TEST(Base64Test, StandardAlphabetWithPadding) {
    struct Case {
        // A std::string keeps its length, so zero bytes are encoded too: the five bytes 0 to 4
        // give eight characters, the last one padding.
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"", ""},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"abc", "YWJj"},
        {"admin:1234", "YWRtaW46MTIzNA=="},
        {std::string("\0\1\2\3\4", 5), "AAECAwQ="},
        {"\xFB\xFF\xBF", "+/+/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Base64Encode(c.in.data(), c.in.size()), c.out);
    }
    // One line however long the input.
    std::string longText(1000, 'z');
    std::string encoded = Base64Encode(longText.data(), longText.size());
    // 1000 bytes make 333 groups of three and one byte over, so 334 groups of four characters,
    // 1336 in all.
    EXPECT_EQ(encoded.size(), 1336u);
    EXPECT_EQ(encoded.find('\n'), std::string::npos);
}
