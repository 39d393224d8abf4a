/*
 * Checks how KeyValueMap turns a text into key and value pairs, given the character inside a pair
 * and the character between pairs. A table of short texts covers the edge cases of parsing, and
 * each resulting map is compared through one shared helper that looks at both the count and the
 * values. Further tests cover the two ways of looking up a key, a very long value in the middle of
 * a text, and parsing again into a map already in use.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/protocol/key_value_map.h"

using protocol::KeyValueMap;

namespace key_value_map_test {

using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

// Every expected pair is there with its value, and nothing else.
void ExpectExactly(const KeyValueMap& map, const Pairs& pairs) {
    // The loop below looks up only the expected keys, so a surplus pair would show up here alone.
    EXPECT_EQ(map.GetCount(), pairs.size());
    for (const auto& [key, value] : pairs) {
        // None of the expected values is "unset", so a lookup that fails to write its result also
        // fails the value comparison.
        std::wstring got = L"unset";
        EXPECT_EQ(map.TryGet(key, got), 1) << testing::PrintToString(key);
        EXPECT_EQ(got, value) << testing::PrintToString(key);
    }
}

TEST(PluginKeyValueMap, ReplyTexts) {
    struct Case {
        const wchar_t* text;
        wchar_t pairSeparator;
        Pairs pairs;
    };
    const Case cases[] = {
        {L"res=200&model=X", L'&', {{L"res", L"200"}, {L"model", L"X"}}},
        {L"&&a=1&&b=2&", L'&', {{L"a", L"1"}, {L"b", L"2"}}},
        {L"a=1&junk&b=2", L'&', {{L"a", L"1"}}},  // a pair without "=" ends the parse
        {L"a=1&a=2", L'&', {{L"a", L"1"}}},       // the first occurrence wins
        {L"a=b=c", L'&', {{L"a", L"b=c"}}},
        {L"=v", L'&', {{L"", L"v"}}},
        {L"a=", L'&', {{L"a", L""}}},
        {L"Res=1&res=2", L'&', {{L"Res", L"1"}, {L"res", L"2"}}},
        {L" a = b ", L'&', {{L" a ", L" b "}}},  // nothing is trimmed
        {L"", L'&', {}},
        {L"model=A\nmodel_type=Pardeen\n\nports=80 443\n",
         L'\n',
         {{L"model", L"A"}, {L"model_type", L"Pardeen"}, {L"ports", L"80 443"}}},
        // CR LF lines: values keep their CR; an empty line is still an empty line.
        {L"model=A\r\n\r\nstreams=2\r\n", L'\n', {{L"model", L"A\r"}, {L"streams", L"2\r"}}},
        {L"a=1&b=2", L'\n', {{L"a", L"1&b=2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        KeyValueMap map(c.text, L'=', c.pairSeparator);
        ExpectExactly(map, c.pairs);
    }
    KeyValueMap null(nullptr, L'=', L'&');
    EXPECT_EQ(null.GetCount(), 0u);
}

TEST(PluginKeyValueMap, GetAndTryGet) {
    KeyValueMap map(L"res=200&empty=&name=cam", L'=', L'&');
    EXPECT_EQ(map.Get(L"res"), L"200");
    EXPECT_EQ(std::stoi(map.Get(L"res")), 200);
    EXPECT_EQ(map.Get(L"absent"), L"");
    EXPECT_EQ(map.Get(L"empty"), L"");  // indistinguishable through Get
    std::wstring value = L"kept";
    EXPECT_EQ(map.TryGet(L"absent", value), 0);
    EXPECT_EQ(value, L"kept");
    EXPECT_EQ(map.TryGet(L"empty", value), 1);
    EXPECT_EQ(value, L"");
}

TEST(PluginKeyValueMap, LongListsSurviveWithThePairsAfterThem) {
    // A user or event list of 5,000 characters, then more pairs.
    std::wstring list;
    // Each entry carries the length reached so far: user0| makes 6 characters, user6| makes 12,
    // user12| makes 19. The loop ends at the first length of 5,000 or more.
    while (list.size() < 5000)
        list += L"user" + std::to_wstring(list.size()) + L"|";
    const std::wstring text = L"res=200&users=" + list + L"&count=17&last=x";
    KeyValueMap map(text.c_str(), L'=', L'&');
    EXPECT_EQ(map.Get(L"users"), list);
    EXPECT_EQ(map.Get(L"count"), L"17");
    EXPECT_EQ(map.Get(L"last"), L"x");
    EXPECT_EQ(map.GetCount(), 4u);
}

TEST(PluginKeyValueMap, ParseReplacesTheContentsAndSeparators) {
    KeyValueMap map;
    EXPECT_EQ(map.GetCount(), 0u);
    map.Parse(L"a=1&b=2", L'=', L'&');
    EXPECT_EQ(map.GetCount(), 2u);
    // The count of 2 inside ExpectExactly also proves that a and b from the earlier text are gone.
    map.Parse(L"c:3;d:4", L':', L';');
    ExpectExactly(map, {{L"c", L"3"}, {L"d", L"4"}});
    map.Parse(nullptr, L'=', L'&');
    EXPECT_EQ(map.GetCount(), 0u);
}

}  // namespace key_value_map_test
