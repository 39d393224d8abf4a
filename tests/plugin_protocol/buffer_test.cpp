#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "plugin/protocol/byte_buffer.h"
#include "plugin/protocol/search.h"
#include "plugin/protocol/text_scanner.h"

using protocol::ByteBuffer;
using protocol::TextScanner;

namespace buffer_test {

std::string Contents(const ByteBuffer& b) {
    return std::string(b.GetText(), b.GetLength());
}

// The zero byte after the contents is part of every state.
void ExpectTerminated(const ByteBuffer& b) {
    EXPECT_EQ(b.GetData()[b.GetLength()], 0);
    EXPECT_EQ(b.GetLength(), b.GetWritePosition() - b.GetReadPosition());
}

TEST(PluginByteBuffer, ConstructionNumbers) {
    struct Case {
        uint32_t size, capacity, compaction, floor;
    };
    const Case cases[] = {
        {8192, 8224, 4112, 30720},
        {512, 544, 272, 30720},
        {30720, 30752, 15376, 30720},
        {30721, 30753, 15376, 30753},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        ByteBuffer b(c.size);
        EXPECT_EQ(b.GetCapacity(), c.capacity);
        EXPECT_EQ(b.GetCompactionPoint(), c.compaction);
        EXPECT_EQ(b.GetShrinkFloor(), c.floor);
        EXPECT_EQ(b.GetLength(), 0u);
        ExpectTerminated(b);
    }
}

TEST(PluginByteBuffer, GrowthRule) {
    ByteBuffer b(512);
    const std::string hundred(100, 'h');
    ASSERT_EQ(b.Append(hundred.data(), 100), 1);
    EXPECT_EQ(b.GetCapacity(), 544u);  // 100 + 32 fits

    ByteBuffer c(512);
    const std::string six(600, 's');
    ASSERT_EQ(c.Append(six.data(), 600), 1);
    // s = 632 + 544 + 0 + 32 = 1208; 1208 + 1208 mod 32 = 1232.
    EXPECT_EQ(c.GetCapacity(), 1232u);
    EXPECT_EQ(c.GetCompactionPoint(), 604u);
    EXPECT_EQ(Contents(c), six);
    ExpectTerminated(c);

    // Assign measures from the write position: refilling a full buffer grows it as an append would.
    ByteBuffer d(512);
    const std::string five(500, 'f');
    d.Assign(five.data(), 500);
    EXPECT_EQ(d.GetCapacity(), 544u);
    d.Assign(five.data(), 500);
    // s = 532 + 544 + 500 + 32 = 1608 -> 1616.
    EXPECT_EQ(d.GetCapacity(), 1616u);
    EXPECT_EQ(Contents(d), five);
}

TEST(PluginByteBuffer, EraseFrontInsideAndCut) {
    ByteBuffer b(64);  // capacity 96, compaction point 48
    const std::string text = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    ASSERT_EQ(b.Append(text.data(), static_cast<uint32_t>(text.size())), 1);

    b.Erase(0, 10);  // front: no copy yet
    EXPECT_EQ(b.GetReadPosition(), 10u);
    EXPECT_EQ(Contents(b), text.substr(10));
    ExpectTerminated(b);

    b.Erase(5, 3);  // inside: the gap closes
    EXPECT_EQ(Contents(b), text.substr(10, 5) + text.substr(18));
    ExpectTerminated(b);

    b.Erase(0, 40);  // the read position passes the compaction point: bytes move to the start
    EXPECT_EQ(b.GetReadPosition(), 0u);
    EXPECT_EQ(Contents(b), text.substr(53));
    ExpectTerminated(b);

    b.Erase(2, ByteBuffer::kAll);  // reaches the end: cut
    EXPECT_EQ(Contents(b), text.substr(53, 2));
    ExpectTerminated(b);

    b.Erase(3, 1);  // beyond the length: nothing
    EXPECT_EQ(Contents(b), text.substr(53, 2));

    b.Erase(0, ByteBuffer::kAll);
    EXPECT_EQ(b.GetLength(), 0u);
    EXPECT_EQ(b.GetReadPosition(), 0u);
    EXPECT_EQ(b.GetWritePosition(), 0u);
    ExpectTerminated(b);
}

TEST(PluginByteBuffer, LargeBufferGivesMemoryBackOnRemoval) {
    ByteBuffer b(512);
    const std::string big(100000, 'x');
    ASSERT_EQ(b.Append(big.data(), 100000), 1);
    EXPECT_GT(b.GetCapacity(), 30720u);
    b.Erase(0, 100000 - 45);  // 45 left: 45 mod 32 = 13, storage of 58
    EXPECT_EQ(b.GetCapacity(), 58u);
    EXPECT_EQ(Contents(b), std::string(45, 'x'));
    ExpectTerminated(b);
    // 64 left would be a multiple of 32: no shrink.
    ByteBuffer c(512);
    ASSERT_EQ(c.Append(big.data(), 100000), 1);
    const uint32_t before = c.GetCapacity();
    c.Erase(0, 100000 - 64);
    EXPECT_EQ(c.GetCapacity(), before);
}

TEST(PluginByteBuffer, ReserveSetLengthAndSelfAppend) {
    ByteBuffer b(16);  // capacity 48
    EXPECT_EQ(b.Reserve(40), 48u);
    EXPECT_EQ(b.Reserve(10240), 10240u);
    std::memcpy(b.GetData(), "written directly", 16);
    b.SetLength(16);
    EXPECT_EQ(Contents(b), "written directly");
    ExpectTerminated(b);

    ByteBuffer c(4);  // capacity 36: SetLength(40) needs 41 bytes -> 40 + 8 + 32
    c.SetLength(40);
    EXPECT_EQ(c.GetCapacity(), 80u);
    EXPECT_EQ(c.GetLength(), 40u);
    ExpectTerminated(c);

    // Appending the buffer's own bytes survives the reallocation.
    ByteBuffer d(8);
    d.Assign("abcdefgh", 8);
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(d.Append(d.GetData(), d.GetLength()), 1);
    EXPECT_EQ(d.GetLength(), 8u << 6);
    EXPECT_EQ(Contents(d).substr(504), "abcdefgh");

    // Assign without data only sets the counters; (null, 0) empties.
    d.Assign(nullptr, 0);
    EXPECT_EQ(d.GetLength(), 0u);
    ExpectTerminated(d);
}

TEST(PluginTextScanner, LinesAndReads) {
    const char text[] = "a\r\n\r\nb";
    TextScanner s(text);
    EXPECT_EQ(s.NextLine(), 1);
    EXPECT_EQ(s.GetCursor(), text + 5);
    EXPECT_EQ(s.NextLine(), 0);  // no line end after b
    EXPECT_EQ(*s.GetCursor(), '\0');

    TextScanner empty;
    EXPECT_EQ(empty.NextLine(), 0);
    EXPECT_EQ(empty.ReadInt(), 0);
    EXPECT_STREQ(empty.GetToken(), "");

    const char line[] = "content-length: 1234 rest";
    TextScanner h(line);
    EXPECT_EQ(h.StartsWithNoCase("Content-Length:"), 1);
    EXPECT_EQ(h.StartsWithNoCase("Content-Length: 1234 rest!"), 0);  // longer than the text
    EXPECT_EQ(h.GetCursor(), line);
    h.Skip(16);
    EXPECT_STREQ(h.GetToken(), "content-length: ");
    EXPECT_EQ(h.ReadInt(), 1234);
    EXPECT_STREQ(h.GetToken(), "1234");
    h.Skip(100);  // fewer remain: nothing
    EXPECT_STREQ(h.GetToken(), "1234");
    EXPECT_EQ(h.ReadUntil('r'), 1);
    EXPECT_STREQ(h.GetToken(), " ");
    h.ReadUntilAny(protocol::DigitClass());  // none left: runs to the end
    EXPECT_STREQ(h.GetToken(), "rest");
    EXPECT_EQ(*h.GetCursor(), '\0');
    EXPECT_EQ(h.ReadInt(), 0);
    EXPECT_STREQ(h.GetToken(), "");

    // Status line: to the blank, then to the first digit.
    TextScanner st("HTTP/1.1 404 Not Found");
    st.ReadUntilAny(protocol::WhiteSpaceClass());
    EXPECT_STREQ(st.GetToken(), "HTTP/1.1");
    st.ReadUntilAny(protocol::DigitClass());
    EXPECT_EQ(st.ReadInt(), 404);

    // A token longer than the first buffer, and a number past int.
    const std::string longText = std::string(20000, 'x') + "99999999999999";
    TextScanner l(longText.c_str());
    l.ReadUntilAny(protocol::DigitClass());
    EXPECT_EQ(std::strlen(l.GetToken()), 20000u);
    EXPECT_EQ(l.ReadInt(), 2147483647);
}

ptrdiff_t Naive(const std::string& text, const std::string& pattern, bool noCase) {
    auto fold = [noCase](char c) { return noCase && c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    const size_t end = std::min(text.size(), std::strlen(text.c_str()));
    if (pattern.empty() || pattern.size() > end) return -1;
    for (size_t i = 0; i + pattern.size() <= end; ++i) {
        size_t k = 0;
        while (k < pattern.size() && fold(text[i + k]) == fold(pattern[k]))
            ++k;
        if (k == pattern.size()) return static_cast<ptrdiff_t>(i);
    }
    return -1;
}

TEST(PluginSearch, Examples) {
    const std::string contentType = "text/html; CHARSET=utf-8";
    EXPECT_EQ(protocol::SearchTextNoCase(contentType.data(), contentType.size(), "charset=", 8), 11);
    EXPECT_EQ(protocol::SearchText(contentType.data(), contentType.size(), "charset=", 8), -1);
    const char bytes[] = {1, 'a', '\r', '\n'};
    EXPECT_EQ(protocol::SearchText(bytes, 4, "\r\n", 2), 2);
    EXPECT_EQ(protocol::SearchText(bytes, 3, "\r\n", 2), -1);  // only within the given length
    EXPECT_EQ(protocol::SearchText("abc", 3, "", 0), -1);
    EXPECT_EQ(protocol::SearchText("abc", 3, "abcd", 4), -1);
    EXPECT_EQ(protocol::SearchTextNoCase("xyZ", 3, "z", 1), 2);
    // A zero byte ends the text, also one the probes would jump over.
    const char zero[] = {'a', 'b', 0, 'x', 'c', 'd'};
    EXPECT_EQ(protocol::SearchText(zero, 6, "cd", 2), -1);
    EXPECT_EQ(protocol::SearchText(zero, 6, "ab", 2), 0);
}

TEST(PluginSearch, AgreesWithANaiveScanOnRandomText) {
    std::mt19937 random(7);
    const char alphabet[] = "abAB\r\n\0";
    for (int round = 0; round < 3000; ++round) {
        std::string text(random() % 64, ' ');
        for (char& c : text)
            c = alphabet[random() % 7];
        std::string pattern(1 + random() % 5, ' ');
        for (char& c : pattern)
            c = alphabet[random() % 6];  // patterns hold no zero byte
        const bool noCase = round % 2 == 1;
        const ptrdiff_t got =
            noCase ? protocol::SearchTextNoCase(text.data(), text.size(), pattern.data(), pattern.size())
                   : protocol::SearchText(text.data(), text.size(), pattern.data(), pattern.size());
        ASSERT_EQ(got, Naive(text, pattern, noCase)) << "round " << round;
    }
}

}  // namespace buffer_test
