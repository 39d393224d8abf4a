// The language table: the file format's rules, layering of files, lookups,
// safe insertion of values, and the four language files the program ships.

#include "app/language/lang_ini.h"

#include "app/paths/state_paths.h"
#include "tests/support/process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace lang_ini_test {

using corvexa::CLangIni;

// Turns UTF-16 text into UTF-8 bytes so that failure messages can print section names, keys and
// texts. The code point is put together first, and its size then picks one to four output bytes.
std::string Utf8(const std::u16string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        // A high surrogate with a unit after it is joined with that unit, and ++i consumes both.
        // For 0xD83D 0xDE00 that is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The bound on i keeps
        // a high surrogate at the very end from reading past the text; it falls through to the
        // three-byte form.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Four, six and six bits go into the three bytes: 0xD30C gives 0xED 0x8C 0x8C.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void WriteUtf16(const std::string& path, const std::u16string& text, bool oddByte = false) {
    std::string bytes;
    for (char16_t u : text) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    // Leaves the file with half a unit at its end: a low byte without a high byte.
    if (oddByte) bytes += 'Z';
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before a caller loads it.
    std::ofstream(path, std::ios::binary) << bytes;
}

class LangIniTest : public ::testing::Test {
protected:
    // Each call overwrites the same lang.ini in the fixture's folder, so a test that needs two
    // files side by side writes them under their own names. The check is an EXPECT because an
    // ASSERT cannot be used in a function that returns a value.
    CLangIni Load(const std::u16string& text, bool oddByte = false) {
        WriteUtf16(dir_.File("lang.ini"), text, oddByte);
        CLangIni table;
        EXPECT_TRUE(table.Load(dir_.File("lang.ini")));
        return table;
    }
    testsupport::TempDir dir_;
};

TEST_F(LangIniTest, FileRulesDecideSectionsKeysAndValues) {
    // Each line carries one rule. Blanks around '=' belong to the key and the value, so "Exit" and
    // "Exit " are two keys. The first '=' splits, which leaves "b=c" for a. A lone CR or LF ends a
    // line too, and a repeated key takes the later value. "[Open" lacks its closing bracket, so it
    // is no header and stays an entry of Nested.
    const CLangIni t = Load(
        u"lost=before any header\r\n"
        u"[MenuBar]\r\n"
        u"Exit=E&xit\r\n"
        u"Exit = Quit\r\n"
        u"a=b=c\r\n"
        u"OK=Yes\rOK=No\n\n\r\n"
        u"; a comment=not an entry\r\n"
        u"no equals sign\r\n"
        u"[[Nested]]\r\n"
        u"k=\r\n"
        u"[Open\r\n");
    struct Case {
        std::u16string section, key, value;
    };
    // A line without '=' is filed under the empty key and loses its first character: "no equals
    // sign" is found as "o equals sign", and "[Open" as "Open". Section names are compared with
    // case, so "menubar" finds nothing.
    const Case cases[] = {
        {u"", u"lost", u"before any header"}, {u"MenuBar", u"Exit", u"E&xit"},     {u"menubar", u"Exit", u""},
        {u"MenuBar", u"Exit ", u" Quit"},     {u"MenuBar", u"a", u"b=c"},          {u"MenuBar", u"OK", u"No"},
        {u"MenuBar", u"; a comment", u""},    {u"MenuBar", u"", u"o equals sign"}, {u"Nested", u"k", u""},
        {u"Nested", u"[Open", u""},           {u"Nested", u"", u"Open"},           {u"Missing", u"k", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.GetValue(c.section, c.key), c.value) << Utf8(c.section) << "/" << Utf8(c.key);
    // GetValue gives an empty text both for a missing key and for a key without a value; the index
    // from FindKey tells the two apart.
    EXPECT_GE(t.FindKey(u"k", t.FindSection(u"Nested")), 0);
    // A section index of -1 is accepted and finds nothing, so the result of FindSection can be
    // passed on unchecked.
    EXPECT_EQ(t.FindKey(u"k", -1), -1);
    EXPECT_EQ(t.FindSection(u"[Nested]"), -1);
}

TEST_F(LangIniTest, ByteOrderMarkStaysPartOfTheFirstLine) {
    // With the mark in front, the first line does not begin with '[' and opens no section. It
    // becomes an entry without '=', whose first character, here the mark, is dropped, and the keys
    // after it land in the unnamed section until [ToolBar] starts.
    const CLangIni t = Load(u"\uFEFF[MenuBar]\r\nExit=E&xit\r\n[ToolBar]\r\nRefresh=Refresh\r\n");
    EXPECT_EQ(t.GetValue(u"MenuBar", u"Exit"), u"");
    EXPECT_EQ(t.GetValue(u"", u"Exit"), u"E&xit");
    EXPECT_EQ(t.GetValue(u"", u""), u"[MenuBar]");
    EXPECT_EQ(t.GetValue(u"ToolBar", u"Refresh"), u"Refresh");
}

TEST_F(LangIniTest, TextEndsAtTheFirstNulAndAnOddByteIsKept) {
    std::u16string text = u"[S]\r\na=1\r\n";
    // Appended on its own, since a NUL inside the literal would end the string when it is built
    // from a pointer.
    text.push_back(u'\0');
    text += u"b=2\r\n";
    const CLangIni t = Load(text);
    EXPECT_EQ(t.GetValue(u"S", u"a"), u"1");
    EXPECT_EQ(t.FindKey(u"b", t.FindSection(u"S")), -1);

    // The single byte 'Z' (0x5A) is read as a unit with a zero high half, so it extends the value
    // from "x" to "xZ".
    const CLangIni odd = Load(u"[S]\r\nv=x", true);
    EXPECT_EQ(odd.GetValue(u"S", u"v"), u"xZ");
}

// Loading adds to the table instead of clearing it. The order of the calls therefore matters: the
// fallback language goes first and the chosen one over it.
TEST_F(LangIniTest, LaterFileReplacesOnlyWhatItHas) {
    WriteUtf16(dir_.File("KV_English.ini"), u"[MenuBar]\r\nFile=&File\r\nExit=E&xit\r\n");
    WriteUtf16(dir_.File("KV_Korean.ini"),
               u"[MenuBar]\r\nFile=\uD30C\uC77C(&F)\r\n[ToolBar]\r\nRefresh=R\r\n");
    CLangIni t;
    EXPECT_EQ(t.GetValue(u"MenuBar", u"File"), u"") << "empty before the first load";
    ASSERT_TRUE(t.Load(dir_.File("KV_English.ini")));
    ASSERT_TRUE(t.Load(dir_.File("KV_Korean.ini")));
    EXPECT_EQ(t.GetValue(u"MenuBar", u"File"), u"\uD30C\uC77C(&F)");
    EXPECT_EQ(t.GetValue(u"MenuBar", u"Exit"), u"E&xit") << "a key the later file lacks keeps its text";
    EXPECT_EQ(t.GetValue(u"ToolBar", u"Refresh"), u"R");

    // A failed load keeps the entries but still changes FileName, so that name is the last file
    // tried, not the last one read.
    EXPECT_FALSE(t.Load(dir_.File("KV_Missing.ini")));
    EXPECT_EQ(t.GetValue(u"MenuBar", u"Exit"), u"E&xit") << "a missing file leaves the table as it was";
    EXPECT_EQ(t.FileName(), dir_.File("KV_Missing.ini"));
}

TEST_F(LangIniTest, SetValueCreatesOnlyWhenAsked) {
    // The table starts empty, so the first call is refused for a missing section and the third for
    // a missing key in an existing section. Replacing the value of an existing key works without
    // the create flag.
    CLangIni t;
    EXPECT_FALSE(t.SetValue(u"Client", u"CorvexaName", u"Corvexa", false));
    EXPECT_TRUE(t.SetValue(u"Client", u"CorvexaName", u"Corvexa", true));
    EXPECT_FALSE(t.SetValue(u"Client", u"Other", u"x", false));
    EXPECT_TRUE(t.SetValue(u"Client", u"CorvexaName", u"Renamed", false));
    EXPECT_EQ(t.GetValue(u"Client", u"CorvexaName"), u"Renamed");
    // A refused call must not leave an empty key behind.
    EXPECT_EQ(t.FindKey(u"Other", t.FindSection(u"Client")), -1);
}

TEST(SubstituteArgs, InsertsValuesWithoutUsingTheTextAsAFormat) {
    struct Case {
        std::u16string text;
        std::vector<std::u16string> args;
        std::u16string out;
    };
    // Width, precision and length letters are swallowed with their conversion, so "%5.2f%ls"
    // becomes "xy". "%n" takes no value and stays as text, as do conversions left over once the
    // values run out. Inserted values are not scanned again: "%s" given as a value comes out as
    // "%s".
    const Case cases[] = {
        {u"Do you want to restart %d devices?", {u"3"}, u"Do you want to restart 3 devices?"},
        {u"Restart the device %s?", {u"192.168.0.30"}, u"Restart the device 192.168.0.30?"},
        {u"%s (%d)", {u"All Devices", u"0"}, u"All Devices (0)"},
        {u"100%% sure %5.2f%ls", {u"x", u"y"}, u"100% sure xy"},
        {u"%n%s%s%s", {u"a"}, u"%na%s%s"},
        {u"50% off", {}, u"50% off"},
        {u"ends with %", {u"unused"}, u"ends with %"},
        {u"%d%d", {u"%s", u"%d"}, u"%s%d"},
    };
    for (const Case& c : cases) {
        std::u16string out;
        // The values are passed as braced lists, whose length is fixed in the source, so each
        // count needs its own call. The default branch passes exactly two; a case with three
        // values needs a branch of its own.
        switch (c.args.size()) {
            case 0:
                out = corvexa::SubstituteArgs(c.text, {});
                break;
            case 1:
                out = corvexa::SubstituteArgs(c.text, {c.args[0]});
                break;
            default:
                out = corvexa::SubstituteArgs(c.text, {c.args[0], c.args[1]});
        }
        EXPECT_EQ(out, c.out) << Utf8(c.text);
    }
}

// Every (section, key) that the program's windows look up.
const std::map<std::u16string, std::vector<std::u16string>>& ProgramKeys() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A key added here must be in all four language files, or the test below fails.
    static const std::map<std::u16string, std::vector<std::u16string>> keys = {
        {u"AboutDialog", {u"CorvexaTitle", u"OK"}},
        {u"Client", {u"CorvexaName"}},
        {u"MenuBar",
         {u"ModelListUpdate", u"ExportCSV", u"Exit", u"File", u"Standard", u"Customize", u"Toolbars",
          u"StatusBar", u"ModelNameGrouping", u"View", u"English", u"Korean", u"Russian", u"Japanese",
          u"Language", u"AboutCorvexa", u"Help"}},
        {u"ToolBar",
         {u"StartDiscovery", u"StopDiscovery", u"Refresh", u"IPFilter", u"Apply", u"AllDevice",
          u"IPDeviceOnly", u"OnvifDeviceOnly"}},
        {u"ModelListUpdateDialog",
         {u"DialogTitle", u"Network", u"File", u"Find", u"Update", u"InvalidInstall", u"LoadUpdateFileFail",
          u"NotUpdateFile", u"UpdateComplete", u"UpdateCompleteFail", u"ConnectServer", u"ConnectServerFail",
          u"LoadUpdateFile", u"ModelListUpdate", u"ModelListUpdateFail", u"ModelListTooLarge",
          u"ModelListSetAside"}},
        {u"AssignIPDialog",
         {u"NewIP", u"CameraInfo", u"Model", u"Name", u"MAC", u"IP", u"OK", u"Cancel", u"DHCP", u"SubnetMask",
          u"Gateway", u"WrongIPRange", u"LessIP"}},
        {u"GroupNameDialog", {u"DialogTitle", u"OK", u"Cancel"}},
        {u"LogInDialog", {u"DialogTitle", u"ID", u"Password", u"OK", u"Cancel"}},
        {u"DeviceView",
         {u"Status", u"ModelName", u"Name", u"MACAddress", u"IPAddress", u"Wireless", u"Zeroconf", u"Version",
          u"CheckStatus"}},
        {u"DeviceSpec",
         {u"Channel", u"Codec", u"Functions", u"NoData", u"PortInfo", u"Resolution", u"Stream"}},
        {u"DeviceMenu",
         {u"RemoteSetup", u"QuickView", u"AssignIP", u"Maintenance", u"Restart", u"Reset", u"FactoryDefault",
          u"UpgradeFirmware", u"VCAUpgradeFirmware", u"UpgradeCameraModule", u"UpgradePTZModule", u"LogIn",
          u"OpenWebPage", u"EmergencyFirmwareUpgrade", u"Restore", u"CheckStatus", u"QuickSetup"}},
        {u"Restart", {u"MainMSG", u"RestartMSG1", u"RestartMSG2"}},
        {u"Reset", {u"MainMSG", u"ResetMSG1", u"ResetMSG2"}},
        {u"FactoryDefault", {u"MainMSG", u"FactoryMSG1", u"FactoryMSG2"}},
        {u"GroupMenu", {u"AddGroup", u"RenameGroup", u"DeleteGroup", u"Export"}},
        {u"TreeView", {u"AllDevices", u"Onvif", u"Group"}},
        {u"Viewer", {u"StreamEnded", u"StreamLost", u"StreamFailed", u"NoStream"}},
    };
    return keys;
}

// The printf-style conversions of a text, in order ("%d", "%s").
std::u16string Conversions(const std::u16string& text) {
    std::u16string out;
    // Skipping the character after '%' makes "%%" one pair, so its second sign does not start
    // another conversion. A '%' at the very end is left out, as it has nothing after it.
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == u'%') out += text.substr(i, 2), ++i;
    return out;
}

TEST(ShippedLanguageFiles, EachHasEveryTextOfTheProgramTranslated) {
    const char* files[] = {"KV_English.ini", "KV_Korean.ini", "KV_Russian.ini", "KV_Japanese.ini"};
    CLangIni english;
    // English is loaded apart from the loop as the base for comparison. It also passes through the
    // loop, where its mark, first line and texts are checked like those of the others.
    ASSERT_TRUE(english.Load(corvexa::FindDataFile(files[0])));
    for (const char* file : files) {
        const std::string path = corvexa::FindDataFile(file);
        const std::string bytes = testsupport::ReadFile(path);
        // Makes sure the mark and the first character are there before substr takes them apart.
        ASSERT_GE(bytes.size(), 4u) << path;
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE") << file << " starts with a byte-order mark for editors";
        // The mark spoils the line it stands on, as the byte-order test above shows, so a section
        // header there would be lost. The length 2 is given because the literal contains a NUL.
        EXPECT_EQ(bytes.substr(2, 2), std::string(";\0", 2)) << file << ": the mark sits on a comment line";

        CLangIni t;
        ASSERT_TRUE(t.Load(path)) << path;
        EXPECT_EQ(t.GetValue(u"Client", u"CorvexaName"), u"Corvexa")
            << file << ": the window title stays the name";
        int translated = 0, total = 0;
        for (const auto& [section, keys] : ProgramKeys()) {
            for (const std::u16string& key : keys) {
                const std::u16string value = t.GetValue(section, key);
                EXPECT_FALSE(value.empty()) << file << ": " << Utf8(section) << "/" << Utf8(key);
                const std::u16string base = english.GetValue(section, key);
                // Values are inserted by position, so a translation that swaps "%s" and "%d" would
                // show them in each other's place.
                EXPECT_EQ(Conversions(value), Conversions(base))
                    << file << ": " << Utf8(section) << "/" << Utf8(key);
                ++total;
                if (value != base) ++translated;
            }
        }
        if (std::string(file) != files[0]) {
            // A text equal to the English one counts as untranslated, which allows for names that
            // are the same everywhere. With the 119 keys listed above the bound is 119 * 3 / 4 =
            // 89, so at least 90 must differ.
            EXPECT_GT(translated, total * 3 / 4) << file << " is mostly untranslated";
        }
    }
}

}  // namespace lang_ini_test
