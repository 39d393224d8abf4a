/*
 * Pins how KeyValueMap turns separated key=value text into a map, through both its entrances:
 * Parse on wide text with a chosen separator, and the constructor on narrow text, which splits at
 * bars. The table compares whole maps, so an extra entry fails just as a missing one does. The
 * other tests read single values back.
 */
#include "discovery/key_value_map.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace key_value_map_test {

using Items = std::map<std::wstring, std::wstring>;

TEST(DiscoveryKeyValueMap, ParsesPairs) {
    struct Case {
        const wchar_t* text;
        wchar_t separator;
        Items items;
    } cases[] = {
        {L"a=1&b=2", L'&', {{L"a", L"1"}, {L"b", L"2"}}},
        {L"a=1&&b=2&", L'&', {{L"a", L"1"}, {L"b", L"2"}}},  // empty pairs are skipped
        {L"a=1&junk&b=2", L'&', {{L"a", L"1"}}},             // a pair without "=" ends the parse
        {L" k = v \t|x=\t y z ",
         L'|',
         {{L" k ", L"v"}, {L"x", L"y z"}}},  // keys keep blanks, values lose them
        {L"a=1&a=2", L'&', {{L"a", L"1"}}},  // the first value stays
        {L"a=b=c", L'&', {{L"a", L"b=c"}}},
        {L"=v&e=", L'&', {{L"", L"v"}, {L"e", L""}}},
        {L"a=1|b=2", L'&', {{L"a", L"1|b=2"}}},
        {L"", L'&', {}},
    };
    for (const Case& c : cases) {
        scoutline::KeyValueMap map;
        map.Parse(c.text, c.separator);
        EXPECT_EQ(map.Items(), c.items) << c.text;
    }
}

TEST(DiscoveryKeyValueMap, LongPairIsCutAndItsRestReadOn) {
    // 4095 characters make one pair; the rest of the text is read as the next.
    std::wstring text = L"k=" + std::wstring(4093, L'v') + L"tail=1&z=2";
    scoutline::KeyValueMap map;
    // The prefix "k=" and 4093 letters make 4095 characters, so the cut falls exactly before
    // "tail"; changing either length moves it and breaks the keys expected below.
    map.Parse(text, L'&');
    EXPECT_EQ(map.Get(L"k"), std::wstring(4093, L'v'));
    EXPECT_EQ(map.Get(L"tail"), L"1");
    EXPECT_EQ(map.Get(L"z"), L"2");
}

TEST(DiscoveryKeyValueMap, NarrowTextUsesBarsAndEthMacIsOptional) {
    scoutline::KeyValueMap encoder("name=Enc 1|eth_mac=00:1C:63:00:00:01|model=E4");
    EXPECT_EQ(encoder.Get(L"name"), L"Enc 1");
    EXPECT_EQ(encoder.Get(L"missing"), L"");
    // The marker shows whether the call wrote: it is replaced when eth_mac is present and must
    // survive when it is absent.
    std::wstring mac = L"kept";
    EXPECT_TRUE(encoder.TryGetEthMac(mac));
    EXPECT_EQ(mac, L"00:1C:63:00:00:01");

    scoutline::KeyValueMap none(nullptr);
    EXPECT_TRUE(none.Items().empty());
    scoutline::KeyValueMap noMac("name=x");
    mac = L"kept";
    EXPECT_FALSE(noMac.TryGetEthMac(mac));
    EXPECT_EQ(mac, L"kept");
}

}  // namespace key_value_map_test
