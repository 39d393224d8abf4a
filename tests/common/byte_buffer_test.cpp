/*
 * Checks a growable byte buffer through its public fields, so the tests pin exact capacities and
 * offsets as well as contents. Valid bytes lie between readPos and writePos, with a zero kept
 * behind them. Writing grows the storage when the bytes plus that zero no longer fit, while
 * dropping bytes from the front moves readPos and may compact or shrink the storage. The helpers
 * build recognisable data and check the position and terminator rules after each kind of change.
 */
#include "common/byte_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

using common::ByteBuffer;

namespace byte_buffer_test {

// The letters repeat every 26 bytes, so data shifted by a smaller offset compares unequal.
std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>('a' + i % 26);
    return s;
}

// Takes the length explicitly instead of stopping at the first zero, so stray or missing bytes
// show up in a comparison.
std::string Contents(const ByteBuffer& b) {
    return std::string(b.Text(), b.Length());
}

// The byte after the valid data must always be zero.
void ExpectTerminated(const ByteBuffer& b) {
    // A fatal assertion leaves only this helper, before the null pointer would be read; the
    // calling test carries on.
    ASSERT_NE(b.data, nullptr);
    EXPECT_EQ(b.data[b.writePos], 0);
    EXPECT_EQ(b.length, b.writePos - b.readPos);
}

TEST(ByteBufferTest, ConstructionAddsFourBytes) {
    ByteBuffer b(512);
    EXPECT_EQ(b.capacity, 516u);
    EXPECT_EQ(b.initialSize, 516u);
    // Half of the enlarged capacity: 516 / 2 = 258.
    EXPECT_EQ(b.compactionPoint, 258u);
    EXPECT_EQ(b.shrinkFloor, 307200u);
    EXPECT_EQ(b.length, 0u);
    EXPECT_EQ(b.readPos, 0u);
    EXPECT_EQ(b.writePos, 0u);
    EXPECT_STREQ(b.Text(), "");
}

// One growth scenario: a buffer of the given size takes the prefill, then one Append or Assign,
// and the last two fields are the expected results.
struct GrowthCase {
    const char* name;
    uint32_t size;
    uint32_t prefill;  // appended first
    bool assign;       // then Assign instead of Append
    uint32_t len;
    uint32_t capacity;
    uint32_t compactionPoint;
};

TEST(ByteBufferTest, GrowthOfAssignAndAppend) {
    const GrowthCase cases[] = {
        // base 516 + 0 + 600 + 1 + 1024 = 2141, plus 2141 mod 32
        {"append 600 to 512", 512, 0, false, 600, 2170, 1070},
        {"append that fits", 512, 0, false, 100, 516, 258},
        {"append filling all but the zero", 512, 0, false, 515, 516, 258},
        {"append one past", 512, 0, false, 516, 2066, 1028},
        {"append after data", 512, 400, false, 200, 2170, 1070},
        // Assign measures from the old write position although it writes from 0.
        {"assign after data", 512, 400, true, 200, 2170, 1070},
        {"assign into empty", 512, 0, true, 200, 516, 258},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ByteBuffer b(c.size);
        std::string first = Pattern(c.prefill);
        b.Append(first.data(), c.prefill);
        std::string second(c.len, 'Z');
        if (c.assign) {
            b.Assign(second.data(), c.len);
        } else {
            b.Append(second.data(), c.len);
        }
        EXPECT_EQ(b.capacity, c.capacity);
        // When these calls grow the storage, the point is half the base before the remainder is
        // added: 2141 / 2 = 1070, not 2170 / 2 = 1085.
        EXPECT_EQ(b.compactionPoint, c.compactionPoint);
        EXPECT_EQ(Contents(b), c.assign ? second : first + second);
        EXPECT_EQ(b.readPos, 0u);
        ExpectTerminated(b);
    }
}

TEST(ByteBufferTest, SetLengthAndReserveGrowFromTheWantedSize) {
    ByteBuffer b(512);
    b.Reserve(1000);  // base 2024, plus 2024 mod 32 = 8
    EXPECT_EQ(b.capacity, 2032u);
    EXPECT_EQ(b.length, 0u);
    EXPECT_EQ(b.compactionPoint, 258u);  // unchanged by this growth
    // Writing straight into the storage moves no position, so SetLength has to follow to make the
    // 16 bytes count and to put the zero behind them.
    std::memcpy(b.data, "GET / HTTP/1.1\r\n", 16);
    b.SetLength(16);
    EXPECT_EQ(Contents(b), "GET / HTTP/1.1\r\n");
    ExpectTerminated(b);

    ByteBuffer c(512);
    c.SetLength(515);  // the zero still fits
    EXPECT_EQ(c.capacity, 516u);
    c.SetLength(516);
    // 516 bytes and the zero need 517, one more than the capacity; the new base is 516 + 1024 =
    // 1540, and the old capacity is not added as it is in Append.
    EXPECT_EQ(c.capacity, 1540u + 1540u % 32);
    EXPECT_EQ(c.length, 516u);
    ExpectTerminated(c);
}

TEST(ByteBufferTest, ConsumeFrontEmptiesOrAdvances) {
    struct Case {
        const char* name;
        uint32_t drop;
        std::string rest;
    };
    const Case cases[] = {
        {"all", ByteBuffer::kAll, ""}, {"more than held", 11, ""}, {"exactly held", 10, ""},
        {"part", 4, "efghij"},         {"none", 0, "abcdefghij"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ByteBuffer b(512);
        b.Append("abcdefghij", 10);
        b.ConsumeFront(c.drop);
        EXPECT_EQ(Contents(b), c.rest);
        // Dropping everything, or more than is held, puts both positions back to 0 instead of
        // leaving them at the old end.
        if (c.rest.empty()) {
            EXPECT_EQ(b.readPos, 0u);
            EXPECT_EQ(b.writePos, 0u);
            EXPECT_EQ(b.capacity, 516u);  // storage stays allocated
        }
        ExpectTerminated(b);
    }
}

TEST(ByteBufferTest, CompactsOncePastTheCompactionPoint) {
    ByteBuffer b(512);  // compaction point 258
    std::string data = Pattern(300);
    b.Append(data.data(), 300);
    b.ConsumeFront(258);  // at the point, not past it
    EXPECT_EQ(b.readPos, 258u);
    // readPos would become 259, past 258, so the remaining 300 - 259 = 41 bytes move to the start
    // of the storage.
    b.ConsumeFront(1);
    EXPECT_EQ(b.readPos, 0u);
    EXPECT_EQ(b.writePos, 41u);
    EXPECT_EQ(Contents(b), data.substr(259));
    ExpectTerminated(b);
    b.Append("xyz", 3);
    EXPECT_EQ(Contents(b), data.substr(259) + "xyz");
}

TEST(ByteBufferTest, LargeStorageIsGivenBackWhenBytesAreDropped) {
    ByteBuffer b(400000);
    ASSERT_GT(b.capacity, b.shrinkFloor);
    std::string data = Pattern(1000);
    b.Append(data.data(), 1000);
    // The capacity is above the shrink floor, so the storage is cut to 990 + 30 = 1020.
    b.ConsumeFront(10);  // 990 left, 990 mod 32 = 30
    EXPECT_EQ(b.capacity, 1020u);
    EXPECT_EQ(b.readPos, 0u);
    EXPECT_EQ(Contents(b), data.substr(10));
    ExpectTerminated(b);

    ByteBuffer even(400000);
    even.Append(data.data(), 1000);
    // With a remainder of 0 the same sum would give 960, leaving no room for the zero.
    even.ConsumeFront(40);  // 960 is a multiple of 32: kept as it is
    EXPECT_EQ(even.capacity, 400004u);
    EXPECT_EQ(Contents(even), data.substr(40));
}

TEST(ByteBufferTest, SizesPastFourGigabytesThrowAndLeaveTheBufferIntact) {
    ByteBuffer b(16);
    b.Append("abc", 3);
    static const char source = 'x';  // never read: the size check comes first
    // Added up in 32 bits, these sizes would wrap to small numbers: for SetLength, UINT32_MAX -
    // 100 + 1024 becomes 923.
    EXPECT_THROW(b.Append(&source, UINT32_MAX - 100), std::bad_alloc);
    EXPECT_THROW(b.Assign(&source, UINT32_MAX - 100), std::bad_alloc);
    EXPECT_THROW(b.SetLength(UINT32_MAX - 100), std::bad_alloc);
    EXPECT_THROW(b.Reserve(UINT32_MAX), std::bad_alloc);
    EXPECT_EQ(b.capacity, 20u);
    EXPECT_EQ(Contents(b), "abc");
    ExpectTerminated(b);
    EXPECT_THROW(ByteBuffer huge(UINT32_MAX), std::bad_alloc);
}

TEST(ByteBufferTest, AppendFromItsOwnContentsWhileGrowing) {
    ByteBuffer b(8);
    b.Append("0123456789", 10);
    // The source lies in the storage being replaced: 20 bytes and the zero exceed the capacity of
    // 12, so the old bytes must stay readable until they are copied.
    b.Append(b.Text(), b.Length());
    // Here the source starts inside the data and the storage is already large enough, so nothing
    // grows.
    b.Append(b.Text() + 5, 5);
    EXPECT_EQ(Contents(b),
              "01234567890123456789"
              "56789");
    ExpectTerminated(b);
}

TEST(ByteBufferTest, UsableAgainAfterFree) {
    ByteBuffer b(512);
    b.Append("abc", 3);
    b.Free();
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.Length(), 0u);
    b.ConsumeFront(ByteBuffer::kAll);
    b.Append("hello", 5);
    // Freed storage counts as capacity 0, so the base is 0 + 0 + 5 + 1 + 1024 = 1030.
    EXPECT_EQ(b.capacity, 1030u + 1030u % 32);
    EXPECT_EQ(Contents(b), "hello");
    ExpectTerminated(b);
    b.Free();
    b.Assign("xy", 2);
    EXPECT_EQ(Contents(b), "xy");
    b.Free();
    // Even a length of 0 must leave a readable empty string after Free.
    b.SetLength(0);
    EXPECT_STREQ(b.Text(), "");
}

TEST(ByteBufferTest, AssignWithoutSourceEmpties) {
    ByteBuffer b(512);
    b.Append("abc", 3);
    b.Assign(nullptr, 0);
    EXPECT_TRUE(b.Empty());
    ExpectTerminated(b);
}

}  // namespace byte_buffer_test
