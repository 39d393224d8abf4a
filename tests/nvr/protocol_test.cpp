// The protocol's text rules: URL codec, credential, log-in path, reply tokens
// and codes, and the event-action and channel list codecs.

#include <gtest/gtest.h>

#include "nvr/core/list_codecs.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/core/tokens.h"
#include "nvr/core/url_codec.h"

namespace protocol_test {

// Runs the text codecs as plain functions, with no recorder or window. Tables pair an input with
// the expected result and the loops name the input that failed. The tests build on one another:
// the URL codec is pinned first, then the paths that use its escapes, then the reply checks, which
// follow the same splitting and key rules that the token tests pin in detail. The list codec tests
// cover both directions, from the recorder's "1|2|" form to the text a user reads and back.
TEST(UrlCodec, EncodeKeepsTheSafeSetAndEscapesEveryOtherByteInLowerCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"a b&c=d", "a%20b%26c%3dd"},
        {"AZaz09-./:@\\_", "AZaz09-./:@\\_"},
        {"100%+~", "100%25%2b%7e"},
        {"caf\xc3\xa9", "caf%c3%a9"},
        {"", ""},
    };
    // Each row is checked in both directions, so the encoded side has to be in the exact form the
    // encoder gives. Escapes work on bytes, not characters: the two bytes c3 a9 become "%c3%a9".
    // Upper-case escapes decode too but never come out of the encoder, so they belong in the next
    // test.
    for (const auto& [text, encoded] : cases) {
        EXPECT_EQ(nvr::UrlEncode(text), encoded) << text;
        EXPECT_EQ(nvr::UrlDecode(encoded), text) << encoded;
    }
    // A null pointer encodes as empty text; the cast gives the argument the type const char*.
    EXPECT_EQ(nvr::UrlEncode(static_cast<const char*>(nullptr)), "");
}

// These inputs would not survive a round trip: "100%" decodes to itself but encodes to "100%25".
// An escape needs two hex digits, so "%4" and "%zz1" are copied as they stand, and "%41%" gives
// "A" plus the lone percent. A plus sign is not a space here.
TEST(UrlCodec, DecodeTakesEitherCaseAndCopiesAStrayPercent) {
    const std::pair<const char*, const char*> cases[] = {
        {"%3D%3d", "=="}, {"100%", "100%"}, {"%4", "%4"}, {"%zz1", "%zz1"}, {"a+b", "a+b"}, {"%41%", "A%"},
    };
    for (const auto& [encoded, text] : cases)
        EXPECT_EQ(nvr::UrlDecode(encoded), text) << encoded;
    EXPECT_EQ(nvr::UrlDecode(nullptr), "");
}

// The text encoded is name, colon, password: "admin:1234" is 10 bytes, which makes 16 characters
// with two of padding.
TEST(Credential, BasicCredentialIsOneLineOfStandardBase64) {
    std::string credential = "old";
    nvr::MakeBasicCredential("admin", "1234", credential);
    EXPECT_EQ(credential, "YWYatD11JWSaTQ==");
    // "a:" and 100 letters are 102 bytes, so 136 characters, past the 76 at which MIME-style
    // Base64 breaks its lines. A line break inside the credential would split an HTTP header.
    nvr::MakeBasicCredential("a", std::string(100, 'x'), credential);
    EXPECT_EQ(credential.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(credential.size() % 4, 0u);
    // No user name: the credential stays as it was.
    const std::string before = credential;
    nvr::MakeBasicCredential("", "pw", credential);
    EXPECT_EQ(credential, before);
    // The last six bits of "ab?" are all ones, value 63, which is "/" in the standard alphabet and
    // "_" in the URL-safe one.
    EXPECT_EQ(nvr::Base64EncodeText("ab?"), "YWI/");
}

TEST(SetupProtocol, PathsOfReadsAndOfTheLoginCheck) {
    EXPECT_EQ(nvr::BuildReadPath(1050100), "/setup.php?setup_code=1050100");
    // The ampersand of the password has to travel as "%26"; sent raw, it would end pw after "a"
    // and start a new key "b".
    EXPECT_EQ(nvr::BuildLoginPath("admin", "a&b"), "/setup.php?setup_code=1000100&id=admin&pw=a%26b&level=3");
    // A name cannot add keys of its own.
    EXPECT_EQ(nvr::BuildLoginPath("x&level=1", "p"),
              "/setup.php?setup_code=1000100&id=x%26level%3d1&pw=p&level=3");
}

// A body that is not empty decides alone, so "RES=200" passes under a 401 status and "=" fails
// under a 200. The value is compared whole, which is why "200x" is refused. Empty pieces in front
// are skipped before the first token is judged, and tokens after it do no harm.
TEST(SetupProtocol, TheLogInCheckIsJudgedByTheBodyAndByTheStatusOnlyWhenItIsEmpty) {
    const std::string ok = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n";
    const std::string refused = "HTTP/1.0 401 Unauthorized\r\n\r\n";
    const struct {
        // A reference, not a copy: the two header strings must be declared before the table and
        // outlive it.
        const std::string& headers;
        const char* body;
        bool accepted;
    } cases[] = {
        {ok, "res=200", true},
        {refused, "RES=200", true},
        {ok, "res=401", false},
        {ok, "res=200x", false},
        {ok, "", true},
        {refused, "", false},
        {ok, "&&res=200&a=1", true},
        {ok, "=", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nvr::IsLoginAccepted(c.headers, c.body), c.accepted) << c.body << " / " << c.headers;
}

// Acceptance is stricter than the code. "res=200&x=1" gives code 200 yet is not an accepted write,
// though the log-in check would take such a body. The code is read from the leading digits of the
// first value, so "12x" gives 12, and text without digits gives 0.
TEST(SetupProtocol, WriteRepliesAndTheirCodes) {
    const struct {
        const char* reply;
        bool accepted;
        int code;
    } cases[] = {
        {"res=200", true, 200},  {"RES=200", true, 200},  {"res=200&x=1", false, 200},
        {"res=500", false, 500}, {"res=401", false, 401}, {"", false, 0},
        {"res=", false, 0},      {"res=abc", false, 0},   {"res==404", false, 404},
        {"=res=12x", false, 12},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nvr::IsWriteAccepted(c.reply), c.accepted) << c.reply;
        EXPECT_EQ(nvr::ReplyCode(c.reply), c.code) << c.reply;
    }
}

// The delimiters are a set of single characters, not one string: ", " cuts at a comma and at a
// space, and the empty piece between the two is dropped. Split returns the number of pieces kept.
TEST(Tokens, SplitDropsEmptyPiecesAndTakesEachDelimiterAlone) {
    const struct {
        const char* text;
        const char* delimiters;
        std::vector<std::string> pieces;
    } cases[] = {
        {"&&a&&b&", "&", {"a", "b"}},
        {"", "&", {}},
        {"&&&", "&", {}},
        {"3, 01,40", ", ", {"3", "01", "40"}},
        {"res=200&ip=1.2.3.4&name=", "&", {"res=200", "ip=1.2.3.4", "name="}},
    };
    for (const auto& c : cases) {
        nvr::CStrListA list;
        EXPECT_EQ(list.Split(c.text, c.delimiters), static_cast<int>(c.pieces.size())) << c.text;
        EXPECT_EQ(list.Items(), c.pieces) << c.text;
    }
    nvr::CStrListA list;
    list.Split("a&b", "&");
    EXPECT_EQ(list.GetAt(1), "b");
    // An index past either end gives empty text, so callers can ask for a piece without checking
    // the count first.
    EXPECT_EQ(list.GetAt(2), "");
    EXPECT_EQ(list.GetAt(-1), "");

    nvr::CStrListW lines;
    // Without a delimiter argument the wide list cuts at CR and LF. Runs in either order count as
    // one break, and the CR at the end adds no fourth line.
    EXPECT_EQ(lines.Split(L"one\r\n\r\ntwo\n\rthree\r"), 3);
    EXPECT_EQ(lines.GetAt(2), L"three");
    EXPECT_EQ(lines.GetAt(3), L"");
}

// A run of equals signs separates like a single one, and text after the second run is lost:
// "a=b=c" keeps "b". A value with an equals sign of its own therefore has to be escaped. "flag"
// and "name=" both leave an empty value.
TEST(Tokens, KeyIsTheFirstRunValueTheNext) {
    const struct {
        const char* text;
        const char* key;
        const char* value;
    } cases[] = {
        {"ip=1.2.3.4", "ip", "1.2.3.4"},
        {"name=", "name", ""},
        {"flag", "flag", ""},
        {"a=b=c", "a", "b"},
        {"==a=b", "a", "b"},
        {"a==b", "a", "b"},
    };
    for (const auto& c : cases) {
        const nvr::CTokenA token(c.text);
        EXPECT_EQ(token.key, c.key) << c.text;
        EXPECT_EQ(token.value, c.value) << c.text;
    }
    nvr::CTokenA token("k=v");
    // Parsing empty text changes nothing, so a token object that is used again still holds the
    // earlier key and value.
    token.Parse("");
    EXPECT_EQ(token.key, "k");
    EXPECT_EQ(token.value, "v");
}

TEST(Tokens, TablesAreGoodOnlyWithFirstValue200AndKeysIgnoreCase) {
    nvr::CStrListA list;
    list.Split("res=200&IP=1.2.3.4&name=", "&");
    auto table = nvr::TokenTableFromList(list);
    ASSERT_TRUE(table);
    // The res token counts as an entry, which is why IP is found at index 1 further down.
    EXPECT_EQ(table->size(), 3u);
    EXPECT_EQ(nvr::TokenTableGet(table.get(), std::string("ip")), "1.2.3.4");
    // An empty value and a missing key read the same; the getter cannot tell them apart.
    EXPECT_EQ(nvr::TokenTableGet(table.get(), std::wstring(L"Name")), "");
    EXPECT_EQ(nvr::TokenTableGet(table.get(), std::string("missing")), "");
    EXPECT_EQ(nvr::TokenTableGet(nullptr, std::string("ip")), "");
    EXPECT_EQ(nvr::TokenTableSet(table.get(), std::string("Ip"), std::string("5.6.7.8")), 1);
    // Setting replaces existing entries only. An unknown key returns 0 and is not added, so the
    // size stays 3.
    EXPECT_EQ(nvr::TokenTableSet(table.get(), std::wstring(L"new"), std::wstring(L"x")), 0);
    EXPECT_EQ(table->size(), 3u);
    EXPECT_EQ((*table)[1].value, "5.6.7.8");

    for (const char* refused : {"res=404&a=1", "RES=2000", "", "res"}) {
        // Split replaces the pieces of the call before. If it appended, the first value would
        // still be the 200 from above and these tables would be accepted.
        list.Split(refused, "&");
        EXPECT_FALSE(nvr::TokenTableFromList(list)) << refused;
    }
    list.Split("Res=200", "&");
    EXPECT_TRUE(nvr::TokenTableFromList(list));
}

TEST(ListCodecs, ActionCodesAndNames) {
    // Codes 3 to 10 are Alarm1 to Alarm8, so 10 reads "Alarm8". "All" stands for exactly 1, 2 and
    // 11 in whatever order, and one more code spells the names out. Codes outside 1 to 11, such as
    // 12 and -1, are skipped.
    const std::pair<const char*, const char*> toText[] = {
        {"11|2|1|", "All"},
        {"1|2|3|11|", "E-mail, Notification Server, Alarm1, Beep"},
        {"1|2|", "E-mail, Notification Server"},
        {"10|12|-1|", "Alarm8"},
        {"4294967297|4294967307|", ""},  // past int: refused, not wrapped to 1 and 11
        {"", ""},
    };
    for (const auto& [wire, text] : toText) {
        // Starting from "old" proves that the codec clears the text even when it has nothing to
        // put there.
        std::string out = "old";
        nvr::ActionCodesToText(wire, out);
        EXPECT_EQ(out, text) << wire;
    }
    // Names are matched without regard to case and keep the order typed. They are separated by a
    // comma with a space: "E-mail,Beep" is one unknown name and yields nothing.
    const std::pair<const char*, const char*> toCodes[] = {
        {"All", "1|2|11|"},
        {"all", "1|2|11|"},
        {"E-mail, Notification Server", "1|2|"},
        {"beep, Alarm8, Nothing, Alarm1", "11|10|3|"},
        {"E-mail,Beep", ""},
        {"", ""},
    };
    for (const auto& [text, wire] : toCodes) {
        std::string out = "old";
        nvr::ActionTextToCodes(text, out);
        EXPECT_EQ(out, wire) << text;
    }
}

TEST(ListCodecs, ChannelListsAndAll) {
    // "All" means the 32 channels the codec knows, written out one by one, not a count taken from
    // a recorder.
    std::string all32;
    for (int i = 1; i <= 32; ++i)
        all32 += std::to_string(i) + "|";
    const std::pair<std::string, std::string> toText[] = {
        {all32, "All"},
        {"1|2|5|", "1, 2, 5"},
        {"", ""},
        {"||7||", "7"},
    };
    for (const auto& [wire, text] : toText) {
        std::string out = "old";
        nvr::ChannelListToText(wire, out);
        EXPECT_EQ(out, text) << wire;
    }
    // Unlike action names, channels may be separated by a comma or a space alone. "01" is dropped
    // for its leading zero, and 0, 33 and 40 for being outside 1 to 32.
    const std::pair<std::string, std::string> toList[] = {
        {"All", all32}, {"ALL", all32}, {"3, 01, 40", "3|"}, {"1,2 32 33 0", "1|2|32|"}, {"", ""},
    };
    for (const auto& [text, wire] : toList) {
        std::string out = "old";
        nvr::ChannelTextToList(text, out);
        EXPECT_EQ(out, wire) << text;
    }
}

// However long the recorder's list, its text holds one piece per code or
// channel there is, then the cut mark; nothing past the cut is read.
TEST(ListCodecs, LongListsAreCutAtWhatExists) {
    // 1 is a valid action code and a valid channel, so the same text serves both codecs.
    std::string ones;
    for (int i = 0; i < 1000000; ++i)
        ones += "1|";
    struct Case {
        const char* name;
        std::string wire;
        bool actions;
        std::string text;
        bool cut;
    } const cases[] = {
        {"eleven codes", "1|2|3|4|5|6|7|8|9|10|11|", true,
         "E-mail, Notification Server, Alarm1, Alarm2, Alarm3, Alarm4, Alarm5, Alarm6, Alarm7, Alarm8, Beep",
         false},
        {"a twelfth piece", "1|2|3|4|5|6|7|8|9|10|11|1|", true,
         "E-mail, Notification Server, Alarm1, Alarm2, Alarm3, Alarm4, Alarm5, Alarm6, Alarm7, Alarm8, Beep, "
         "...",
         true},
        {"a million codes", ones, true,
         "E-mail, E-mail, E-mail, E-mail, E-mail, E-mail, E-mail, E-mail, E-mail, E-mail, E-mail, ...", true},
        {"junk past eleven pieces", "x|y|z|a|b|c|d|e|f|g|h|1|", true, "...", true},
        {"a million channels", ones, false,
         "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
         "...",
         true},
        {"pieces that name no channel", "0|33|01|abc|" + std::string(100000, '7') + "|32|", false, "1, 32",
         false},
    };
    // The limit counts pieces, known or not: 11 junk pieces use up the action limit, so the 1
    // behind them is not read and only the mark remains. The last row has six pieces, well under
    // 32, so its very long one is skipped and channel 32 is still found.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "old";
        // The codec returns true when it cut the list.
        EXPECT_EQ(c.actions ? nvr::ActionCodesToText(c.wire, text) : nvr::ChannelListToText(c.wire, text),
                  c.cut);
        EXPECT_EQ(text, c.text);
    }
}

// The range is 3 to 180 with both ends included; 2 and 181 are the nearest values outside.
TEST(ListCodecs, DwellValues) {
    for (const char* good : {"3", "180", "60"})
        EXPECT_TRUE(nvr::IsDwellValue(good)) << good;
    for (const char* bad : {"2", "181", "abc", "", "-5"})
        EXPECT_FALSE(nvr::IsDwellValue(bad)) << bad;
}

}  // namespace protocol_test
