/*
 * Checks a growable byte buffer and the pattern searches that run over such bytes. The first
 * buffer test takes one buffer through appends, drops and assigns, so its numbers rest on the
 * capacity and length left by the steps before. The searches return the offset of a match or -1;
 * they stop at the length given, and the text search at a zero byte too. The last test runs two of
 * them from four threads over one shared string.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "streaming/kestrow/byte_buffer.h"
#include "streaming/kestrow/text_search.h"

namespace buffer_search_test {

using Live5::ByteBuffer;

TEST(KestrowByteBuffer, StorageGrowsCompactsAndShrinksByItsRules) {
    // The storage is the size asked for plus 32, and the compaction point is half of it. The
    // shrink floor is 30720 or the first capacity, whichever is larger: 40032 is above it, 544 is
    // not.
    ByteBuffer b(512);
    EXPECT_EQ(b.Capacity(), 544u);
    EXPECT_EQ(b.CompactionPoint(), 272u);
    EXPECT_EQ(b.ShrinkFloor(), 30720u);
    EXPECT_EQ(ByteBuffer(40000).ShrinkFloor(), 40032u);

    std::string text(500, 'a');
    ASSERT_EQ(b.Append(text.data(), 500), 1);
    EXPECT_EQ(b.Capacity(), 544u);
    // Growth: s = capacity + end + n + 32, storage s + s mod 32.
    ASSERT_EQ(b.Append("bcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMN", 50), 1);
    // s is 1126 and s % 32 is 6, so the capacity becomes 1132: the remainder is added, which does
    // not round to a multiple of 32. The compaction point comes from s (563), not from the
    // capacity (566).
    uint32_t s = 544 + 500 + 50 + 32;
    EXPECT_EQ(b.Capacity(), s + s % 32);
    EXPECT_EQ(b.CompactionPoint(), s / 2);
    EXPECT_EQ(b.GetLength(), 550u);
    EXPECT_EQ(b.GetReadPtr()[550], 0);  // always zero-terminated

    // Dropping past the compaction point moves the rest to the front.
    b.ConsumeFront(600 / 2 + 10);
    EXPECT_EQ(b.GetLength(), 550u - 310);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.GetReadPtr()), 3),
              std::string(190, 'a').substr(0, 3));
    EXPECT_EQ(b.GetReadPtr()[b.GetLength()], 0);
    b.ConsumeFront(ByteBuffer::kAll);
    EXPECT_EQ(b.GetLength(), 0u);

    // A large buffer drained gives its storage back, down to the floor.
    std::vector<uint8_t> big(200000, 7);
    ASSERT_EQ(b.Assign(big.data(), 200000), 1);
    EXPECT_GE(b.Capacity(), 200001u);
    b.ConsumeFront(199990);
    EXPECT_EQ(b.Capacity(), 30720u);
    EXPECT_EQ(b.GetLength(), 10u);
    EXPECT_EQ(b.GetReadPtr()[9], 7);

    // Null data: the length is set (or the end advanced) over bytes written in place.
    ASSERT_EQ(b.EnsureSpace(4), 1);
    std::memcpy(b.GetWritePtr(), "wxyz", 4);
    ASSERT_EQ(b.Append(nullptr, 4), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.GetReadPtr()) + 10), "wxyz");
    ASSERT_EQ(b.Assign(nullptr, 3), 1);
    EXPECT_EQ(b.GetLength(), 3u);
}

TEST(KestrowByteBuffer, AppendingItsOwnBytesSurvivesGrowth) {
    ByteBuffer b(8);
    ASSERT_EQ(b.Assign("abcdefgh", 8), 1);
    ASSERT_EQ(b.Append(b.GetReadPtr(), 8), 1);  // forces a reallocation
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.GetReadPtr())), "abcdefghabcdefgh");
    // The 16 bytes already held are lost with the failure, so a caller cannot go on with the old
    // content.
    EXPECT_EQ(b.EnsureSpace(UINT32_MAX), 0);  // cannot be had: the buffer empties
    EXPECT_EQ(b.GetLength(), 0u);
}

TEST(KestrowSearch, TextBytesAndCase) {
    const char text[] = "RTSP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n";
    int n = static_cast<int>(std::strlen(text));
    EXPECT_EQ(Live5::SearchText(text, n, "\r\n\r\n", 4), n - 4);
    EXPECT_EQ(Live5::SearchText(text, n, "content-length", 14), -1);
    EXPECT_EQ(Live5::SearchTextNoCase(text, n, "content-LENGTH", 14), 17);
    EXPECT_EQ(Live5::SearchText(text, 10, "200", 3), -1);  // beyond the length given
    EXPECT_EQ(Live5::SearchText(text, n, "", 0), -1);
    EXPECT_EQ(Live5::SearchText("ab", 2, "abc", 3), -1);

    const char zero[] = "abc\0def";
    EXPECT_EQ(Live5::SearchText(zero, 7, "def", 3), -1);  // text ends at the zero byte
    EXPECT_EQ(Live5::SearchBytes(zero, 7, "def", 3), 4);
    const uint8_t start[] = {0, 0, 0, 1, 0x67};
    const uint8_t stream[] = {9, 0, 0, 0, 0, 1, 0x67, 0x42};
    // The stream has four zeros and the pattern three, so after the mismatch at 1 the search may
    // move on by just one byte; a longer step would miss the match at 2.
    EXPECT_EQ(Live5::SearchBytes(stream, 8, start, 5), 2);
}

TEST(KestrowSearch, ConcurrentSearchesKeepTheirOwnTables) {
    std::string hay(20000, 'x');
    hay.replace(15000, 6, "needle");
    hay.replace(5000, 5, "pin!!");
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        // Odd and even threads search the same text for patterns of different length at once, so
        // tables shared between calls could give wrong offsets. Misses are only counted here, in
        // an atomic, and judged after the joins.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                int a = t % 2 ? Live5::SearchText(hay.c_str(), 20000, "needle", 6)
                              : Live5::SearchTextNoCase(hay.c_str(), 20000, "PIN!!", 5);
                if (a != (t % 2 ? 15000 : 5000)) wrong++;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace buffer_search_test
