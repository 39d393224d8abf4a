// The language table: which file is chosen, how it is read, and the nine
// files the build ships beside the program.

#include <gtest/gtest.h>

#include <QFont>
#include <QTextLayout>

#include <fstream>
#include <iterator>
#include <set>

#include "nvr/core/files.h"
#include "nvr/core/multi_lang.h"
#include "nvr/core/sub_setup.h"
#include "platform/text/text.h"
#include "tests/support/process.h"
#include "tests/ui/gui_test.h"

namespace multi_lang_test {

// The text as the files hold it: UTF-16LE, no mark unless given.
std::string Utf16(const std::wstring& text) {
    std::string bytes;
    // Writes the low byte first: U+D55C becomes 5C D5. Bits above the sixteenth are dropped, so
    // the text passed in must stay within U+FFFF; no surrogate pairs are made.
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

// LoadLanguage takes a wide path, while TempDir hands out a UTF-8 one.
std::wstring Folder(const testsupport::TempDir& dir) {
    return platform::text::DecodeUtf8(dir.Path());
}

// Follows the whole chain from locale name to language id, from id to index, and from index to
// code or file name.
TEST(MultiLang, LanguageIdsAndFiles) {
    // The language part decides: a region such as CA, a missing region and a ".UTF-8" ending make
    // no difference. Languages without a table of their own, such as pt_BR, and the "C" locale
    // come out as 1033, English.
    const std::pair<const char*, int> locales[] = {
        {"ko_KR.UTF-8", 1042}, {"ja_JP", 1041}, {"de_DE", 1031}, {"fr_CA", 1036},
        {"es_ES", 3082},       {"it", 1040},    {"cs_CZ", 1029}, {"ru_RU", 1049},
        {"en_GB", 1033},       {"C", 1033},     {"pt_BR", 1033},
    };
    for (const auto& [locale, id] : locales)
        EXPECT_EQ(nvr::LanguageIdForLocaleName(locale), id) << locale;
    // The id is turned into an index first and the index into a code. 2057 has no entry of its own
    // and falls back to ENG, as an unknown locale does.
    const std::pair<int, const char*> ids[] = {
        {1042, "KOR"}, {1041, "JAP"},   {1031, "GER"},     {1036, "FRE"}, {3082, "SPA"},
        {1040, "ITA"}, {1029, "CZECH"}, {1049, "RUSSIAN"}, {1033, "ENG"}, {2057, "ENG"},
    };
    for (const auto& [id, code] : ids)
        EXPECT_EQ(nvr::GetLanguageCode(nvr::LanguageIndexForId(id)), code) << id;
    // Indexes run from 1 to 9. Index 2 names the Korean file, while 0 and 10 lie just outside the
    // range and give an empty name instead of a path.
    EXPECT_EQ(nvr::BuildLanguageFileName(2, L"/opt/app"), L"/opt/app/KOR_NVR.txt");
    EXPECT_EQ(nvr::BuildLanguageFileName(0, L"/opt/app"), L"");
    EXPECT_EQ(nvr::BuildLanguageFileName(10, L"/opt/app"), L"");
}

TEST(MultiLang, TheSystemLanguageElseEnglish) {
    testsupport::TempDir dir;
    // Only the English file exists at this point, so the Korean request below can succeed only by
    // falling back to it.
    testsupport::WriteFile(dir.File("ENG_NVR.txt"), Utf16(L"English\r\n"));
    nvr::CMultiLang korean;
    // The result is 1 even when the fallback was used; the caller can't tell from it which
    // language was loaded.
    ASSERT_EQ(korean.LoadLanguage(Folder(dir), nvr::LanguageIndexForId(1042)), 1);
    EXPECT_EQ(korean.GetString(0), L"English");

    testsupport::WriteFile(dir.File("KOR_NVR.txt"), Utf16(L"\ud55c\uad6d\uc5b4\r\n"));
    // A fresh table is needed here, because one that has loaded a language refuses a second load.
    nvr::CMultiLang again;
    // The English file is still in the folder, so this also shows that the requested language wins
    // when both are present.
    ASSERT_EQ(again.LoadLanguage(Folder(dir), nvr::LanguageIndexForId(1042)), 1);
    EXPECT_EQ(again.GetString(0), L"\ud55c\uad6d\uc5b4");

    testsupport::TempDir empty;
    nvr::CMultiLang none;
    // With neither the requested file nor the English one there is nothing to load: the result is
    // 0 and the table stays empty, so every lookup gives an empty string.
    EXPECT_EQ(none.LoadLanguage(Folder(empty), nvr::kEnglish), 0);
    EXPECT_EQ(none.Count(), 0);
    EXPECT_EQ(none.GetString(0), L"");
    // A file that exists but holds no bytes counts as a failed load too, not as a table with zero
    // strings.
    testsupport::WriteFile(empty.File("ENG_NVR.txt"), "");
    EXPECT_EQ(none.LoadLanguage(Folder(empty), nvr::kEnglish), 0);
}

TEST(MultiLang, LinesAreNonEmptyRunsAndEscapesBreakLines) {
    testsupport::TempDir dir;
    // Mixes CR LF, LF LF, CR CR and a doubled CR LF as separators. Each run of them counts as one
    // break, so the strings are zero, one, two, A-B and four. The doubled backslashes put the
    // characters \r and \n into the file as text, and those become real line breaks inside a
    // string only after the lines are split.
    testsupport::WriteFile(
        dir.File("ENG_NVR.txt"),
        Utf16(L"zero\r\none\n\ntwo\r\rA\\r\\nB\r\n\r\nfour\\r\\n") + "x");  // odd last byte
    nvr::CMultiLang lang;
    ASSERT_EQ(lang.LoadLanguage(Folder(dir), nvr::kEnglish), 1);
    // Ids 0 to 4. Had the blank lines counted, the later strings would have moved to higher ids.
    EXPECT_EQ(lang.Count(), 5);
    EXPECT_EQ(lang.GetString(2), L"two");
    // One string with a line break inside it: the escape did not split the line in two.
    EXPECT_EQ(lang.GetString(3), L"A\r\nB");
    // Compares the first six characters only, "four" plus CR and LF, so the test says nothing
    // about what the odd last byte adds after them.
    EXPECT_EQ(lang.GetString(4).substr(0, 6), L"four\r\n");
    // One past the end and below zero both give an empty string, so a caller needs no range check
    // of its own.
    EXPECT_EQ(lang.GetString(5), L"");
    EXPECT_EQ(lang.GetString(-1), L"");
    // The language never changes while the table lives.
    EXPECT_EQ(lang.LoadLanguage(Folder(dir), nvr::kEnglish), 0);
    // The refused second load must leave the strings already held untouched, neither cleared nor
    // added to.
    EXPECT_EQ(lang.Count(), 5);
}

TEST(MultiLang, AByteOrderMarkStaysInStringZero) {
    testsupport::TempDir dir;
    // There is no line break after "Second", so the last line has to be taken at the end of the
    // file as well.
    testsupport::WriteFile(dir.File("ENG_NVR.txt"), Utf16(L"\ufeffFirst\r\nSecond"));
    nvr::CMultiLang lang;
    ASSERT_EQ(lang.LoadLanguage(Folder(dir), nvr::kEnglish), 1);
    // The loader does not strip the mark. It would stand unseen in front of the first string,
    // which is why the shipped files are checked for not having one.
    EXPECT_EQ(lang.GetString(0), L"\ufeffFirst");
    EXPECT_EQ(lang.GetString(1), L"Second");
}

// Ids the core and its callers use: the page base's message and the
// strings of the dialogs, tree and log-in (later issues add theirs).
const int kUsedIds[] = {nvr::kDwellValueString,
                        2,
                        22,
                        23,
                        29,
                        31,
                        32,
                        33,
                        35,
                        36,
                        37,
                        38,
                        39,
                        41,
                        42,
                        43,
                        44,
                        45,
                        46,
                        47,
                        49,
                        50,
                        53,
                        54,
                        55,
                        56,
                        57,
                        60,
                        65,
                        68,
                        69,
                        70,
                        71,
                        72,
                        73,
                        74,
                        75,
                        76,
                        78,
                        79,
                        84,
                        86,
                        87,
                        93,
                        94,
                        95,
                        96,
                        97,
                        98,
                        99,
                        100,
                        101,
                        103,
                        104,
                        105,
                        106,
                        107,
                        108,
                        109,
                        110,
                        111,
                        112,
                        113,
                        114,
                        115,
                        116,
                        117,
                        118,
                        119,
                        120,
                        121,
                        122,
                        123,
                        124,
                        125,
                        126,
                        127,
                        128,
                        129,
                        130,
                        131,
                        132,
                        133,
                        134,
                        135,
                        136,
                        137,
                        138,
                        139,
                        140,
                        141,
                        142,
                        143,
                        144,
                        145,
                        146,
                        147,
                        148,
                        149,
                        150,
                        151,
                        152,
                        153,
                        154,
                        155,
                        156,
                        157,
                        158,
                        159,
                        160,
                        161,
                        162,
                        163,
                        164,
                        165,
                        166,
                        167,
                        168,
                        169,
                        170,
                        171,
                        172,
                        173,
                        174,
                        175,
                        176,
                        177,
                        178,
                        180,
                        181,
                        182,
                        183,
                        184,
                        187,
                        188,
                        189,
                        190,
                        191,
                        192,
                        193,
                        194,
                        195,
                        196,
                        197,
                        198,
                        199,
                        200,
                        201,
                        202,
                        203,
                        204,
                        205,
                        206,
                        207,
                        208,
                        209,
                        210,
                        211,
                        212,
                        213,
                        214,
                        215,
                        216,
                        217,
                        218,
                        219,
                        220,
                        221,
                        222,
                        223,
                        224,
                        225,
                        226,
                        227,
                        228,
                        229,
                        230,
                        231,
                        232,
                        233,
                        234,
                        235,
                        237,
                        238,
                        239,
                        240,
                        241,
                        242,
                        243,
                        244,
                        245,
                        246,
                        250,
                        251,
                        252,
                        253,
                        254,
                        255,
                        256,
                        257,
                        258,
                        259,
                        260,
                        261,
                        262,
                        263,
                        264,
                        265,
                        266,
                        267,
                        268,
                        269,
                        270,
                        271,
                        272,
                        273,
                        274,
                        275,
                        277,
                        278,
                        279,
                        280,
                        281,
                        282,
                        283,
                        284,
                        285,
                        286,
                        287,
                        288,
                        289,
                        290,
                        291,
                        292,
                        293,
                        294,
                        295,
                        296,
                        297,
                        298,
                        299,
                        300,
                        301,
                        302,
                        303,
                        304,
                        305,
                        306,
                        307,
                        308,
                        309,
                        310,
                        311,
                        312,
                        313,
                        314,
                        315,
                        316,
                        317,
                        318,
                        319,
                        320,
                        321,
                        322,
                        323,
                        324,
                        325,
                        326,
                        327,
                        328,
                        329,
                        330,
                        331,
                        332,
                        349,
                        350,
                        351,
                        352,
                        353,
                        354,
                        355,
                        356,
                        357,
                        358,
                        359,
                        360,
                        361,
                        362,
                        363,
                        370,
                        371,
                        372,
                        373,
                        374,
                        375,
                        376,
                        377,
                        378,
                        379,
                        380,
                        381,
                        382,
                        383,
                        384,
                        385,
                        386,
                        387,
                        388,
                        389,
                        390,
                        391,
                        392,
                        393,
                        394,
                        395,
                        396,
                        397,
                        398,
                        399,
                        400,
                        401,
                        402,
                        403,
                        404,
                        405,
                        406,
                        407,
                        408,
                        409,
                        410,
                        411,
                        412,
                        413,
                        414,
                        415,
                        418,
                        419,
                        420,
                        421,
                        422,
                        423,
                        424,
                        425,
                        426,
                        427,
                        428,
                        429,
                        430,
                        431,
                        432,
                        433,
                        434,
                        435,
                        436,
                        437,
                        441,
                        443,
                        444,
                        445,
                        446,
                        453,
                        454,
                        455,
                        456,
                        457,
                        458,
                        459,
                        460,
                        461,
                        462,
                        463,
                        465,
                        466,
                        467,
                        468,
                        469,
                        470,
                        471,
                        472,
                        473,
                        474,
                        475,
                        476,
                        477,
                        478,
                        479,
                        481,
                        482,
                        483,
                        484,
                        485,
                        486,
                        487,
                        495,
                        496,
                        nvr::kDeletedMeanwhileString,
                        nvr::kNoFreeSlotString,
                        nvr::kIdTakenString,
                        520,
                        521,
                        522,
                        523,
                        524,
                        525,
                        526,
                        530,
                        531,
                        532,
                        533,
                        536,
                        537};

TEST(MultiLang, TheNineShippedFilesHoldEveryUsedIdOnItsOwnLine) {
    std::wstring folder;
    // The files are looked up in the folder of the running test program, so the build has to place
    // them there.
    ASSERT_EQ(nvr::GetExeFolder(folder), 1);
    // Position 0 holds the language with index 1, English, which the comparison at the end relies
    // on.
    std::vector<std::vector<std::wstring>> languages;
    // Language indexes start at 1, so the upper bound is included.
    for (int index = 1; index <= nvr::kLanguageCount; ++index) {
        const std::wstring path = nvr::BuildLanguageFileName(index, folder);
        // Adds the file's path to each failure below, as the same checks run for nine files.
        SCOPED_TRACE(platform::text::EncodeUtf8(path));
        // The file is opened directly before the loader sees it. LoadLanguage falls back to
        // English when a file is absent, so on its own it would hide a missing translation; binary
        // mode keeps the bytes as they are.
        std::ifstream in(platform::text::EncodeUtf8(path), std::ios::binary);
        ASSERT_TRUE(in);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Makes sure the two bytes read next exist.
        ASSERT_GE(bytes.size(), 2u);
        // FF FE is the UTF-16LE mark, which the loader would leave in string 0.
        EXPECT_FALSE(bytes[0] == '\xff' && bytes[1] == '\xfe') << "byte-order mark";
        // Every line break is CR LF and no line is empty.
        const std::wstring text = platform::text::Decode(bytes, "UTF-16LE");
        // The loader skips empty lines, so one in the file would make line numbers and string ids
        // drift apart from there on without any load error.
        EXPECT_EQ(text.find(L"\r\n\r\n"), std::wstring::npos);
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the file begins with an empty line.
        EXPECT_EQ(text.rfind(L"\r\n", 0), std::wstring::npos);
        // Declared inside the loop because a table accepts only one language in its life.
        nvr::CMultiLang lang;
        ASSERT_EQ(lang.LoadLanguage(folder, index), 1);
        // Ids 0 to 540 in every language. Adding a string means adding it to all nine files and
        // raising this number, or the ids of the languages no longer line up.
        EXPECT_EQ(lang.Count(), 541);
        // Copies the strings out, since the table goes away at the end of each round and the
        // comparison needs all nine languages at once.
        std::vector<std::wstring> strings;
        for (int id = 0; id < lang.Count(); ++id)
            strings.push_back(lang.GetString(id));
        for (int id : kUsedIds) {
            EXPECT_FALSE(strings[id].empty()) << id;
            // A line holding just its own id in brackets, such as "[42]" for id 42, marks a string
            // without text and counts as missing although it isn't empty.
            EXPECT_NE(strings[id], L"[" + std::to_wstring(id) + L"]") << id << " has no text";
        }
        // Appended in index order, so the language with index n ends up at position n - 1.
        languages.push_back(strings);
    }
    // Translations, not copies: fewer than one used text in 25 reads as the English one (names, units and
    // words a language shares with English, such as "Administrator").
    for (size_t language = 1; language < languages.size(); ++language) {
        size_t same = 0;
        // The comparison adds 1 for each used id whose text is exactly the English one; ids
        // outside kUsedIds don't count.
        for (int id : kUsedIds)
            same += languages[language][id] == languages[0][id];
        // Multiplying avoids the rounding of a division. With 400 ids, 15 equal texts pass, since
        // 375 is below 400, and 16 fail, since 400 is not. Adding 1 turns the position back into
        // the language index for the message.
        EXPECT_LT(same * 25, std::size(kUsedIds)) << nvr::GetLanguageCode(static_cast<int>(language + 1));
    }
}

// A French question or exclamation wrapped onto several lines ends its last
// line with its mark: the mark never starts a line of its own.
TEST(MultiLang, AWrappedFrenchQuestionKeepsItsMark) {
    guitest::App();  // fonts need the application
    std::wstring folder;
    ASSERT_EQ(nvr::GetExeFolder(folder), 1);
    nvr::CMultiLang french;
    // 1036 is the id that French locales map to.
    ASSERT_EQ(french.LoadLanguage(folder, nvr::LanguageIndexForId(1036)), 1);
    // The default font decides every width below, so the wrap points tried can differ from one
    // machine to another; the rule has to hold at each of them.
    const QFont font;
    for (int id = 0; id < french.Count(); ++id) {
        const QString text = QString::fromStdWString(french.GetString(id));
        // Only strings with a question or exclamation mark can break the rule, and laying out text
        // at many widths is slow work to spend on the others.
        if (!text.contains(QLatin1Char('?')) && !text.contains(QLatin1Char('!'))) continue;
        const QFontMetrics metrics(font);
        // From the widest unbreakable run (narrower lines cut words anywhere) to the whole text.
        int widest = 0;
        // Splits at the ordinary space only. A mark joined to its word by a no-break space stays
        // in the same run and is measured with it; one after an ordinary space is a run of its own
        // and may wrap alone, which is what the test looks for.
        for (const QString& run : text.split(QLatin1Char(' ')))
            widest = std::max(widest, metrics.horizontalAdvance(run));
        // Tries every third pixel. With a widest run of 60 and a whole text of 200 the widths are
        // 61, 64 and so on up to 199. At the full width the text fits on one line and nothing
        // wraps.
        for (int width = widest + 1; width < metrics.horizontalAdvance(text); width += 3) {
            // A new layout for each width, so no lines from the previous round are left in it.
            QTextLayout layout(text, font);
            QTextOption option;
            // Breaks lines only between words, so a mark can reach the start of a line only if the
            // text itself allows a break in front of it.
            option.setWrapMode(QTextOption::WordWrap);
            // Has to be set before beginLayout, because the lines are broken under the options in
            // force while they are made.
            layout.setTextOption(option);
            layout.beginLayout();
            // createLine returns an invalid line once all text has been placed, which ends the
            // loop.
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                // The line takes in its text at this call, so its start and length can be read
                // only afterwards.
                line.setLineWidth(width);
                // Trimming drops spaces at both ends, so a mark that follows a leading space is
                // still seen as the first character.
                const QString shown = text.mid(line.textStart(), line.textLength()).trimmed();
                EXPECT_FALSE(shown.startsWith(QLatin1Char('?')) || shown.startsWith(QLatin1Char('!')))
                    << id << " at " << width << " px: \"" << text.toStdString() << "\"";
            }
            // Closes the layout begun above, once the last line has been placed.
            layout.endLayout();
        }
    }
}

}  // namespace multi_lang_test
