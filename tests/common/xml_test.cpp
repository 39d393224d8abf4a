/*
 * Checks CXML, a wrapper over pugixml, from loading text or a file to finding nodes and reading
 * their text or attributes as wide strings. Each test loads a document first, then passes pugi
 * nodes back into the same CXML for the lookups. Results come through output parameters, so many
 * checks start with an old value in them to show that a miss clears it. Bad input must end in
 * false, a null node or an empty string.
 */
#include "common/xml.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/process.h"

using common::CXML;

namespace xml_test {

// The name attribute ends in three Hangul syllables of three UTF-8 bytes each, so reading it as
// wide text has to decode them, not widen byte by byte.
const char kRecord[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<discovery ver=\"1.0\"><info mf=\"maker\" ip=\"192.0.2.10\" mac=\"00:11:22:33:44:55\" "
    "name=\"Lobby \xEC\xB9\xB4\xEB\xA9\x94\xEB\x9D\xBC\"/></discovery>";

// Sibling order matters, because a lookup takes the first match. The flag attribute is absent on
// D1, empty on F1 and "x" on F2, which lets the tests tell a missing attribute from an empty one.
const char kModels[] =
    "<ModelList xmlns:m=\"urn:models\">"
    "  <Model type=\"dome\" m:class=\"A\"><Name>D1</Name></Model>"
    "  <m:Model type=\"box\" m:class=\"B\"><Name>B1</Name></m:Model>"
    "  <Model type=\"box\" m:class=\"C\"><Name>  B2 <b>bold</b><![CDATA[ <raw> ]]></Name></Model>"
    "  <model type=\"box\"><Name>lower</Name></model>"
    "  <Model flag=\"\" type=\"speed\"><Name>F1</Name></Model>"
    "  <Model type=\"box\" flag=\"x\"><Name>F2</Name></Model>"
    "</ModelList>";

TEST(XmlTest, DiscoveryRecordAttributes) {
    CXML xml;
    ASSERT_TRUE(xml.LoadXml(kRecord));
    pugi::xml_node info;
    xml.SelectSingleNode(info, L"//info");
    ASSERT_TRUE(info);
    std::wstring text;
    xml.GetAttribute(text, info, L"ip");
    EXPECT_EQ(text, L"192.0.2.10");
    xml.GetAttribute(text, info, L"name");
    EXPECT_EQ(text, L"Lobby \uCE74\uBA54\uB77C");
    // The old value proves that a missing attribute empties the output. The null node below must
    // do the same.
    text = L"stale";
    xml.GetAttribute(text, info, L"fw");
    EXPECT_EQ(text, L"");
    xml.GetAttribute(text, pugi::xml_node(), L"ip");
    EXPECT_EQ(text, L"");
    EXPECT_STREQ(xml.GetRootElement().name(), "discovery");
}

TEST(XmlTest, FailedLoadKeepsThePreviousDocument) {
    CXML xml;
    EXPECT_FALSE(xml.GetRootElement());
    EXPECT_FALSE(xml.LoadXml("<a><b></a>"));
    EXPECT_FALSE(xml.GetRootElement());
    ASSERT_TRUE(xml.LoadXml(kRecord));
    // In order: cut off inside a tag, empty, text with no element, two root elements, and a null
    // pointer. None may replace the record loaded above.
    const char* bad[] = {"<discovery><info", "", "just text", "<a/><b/>", nullptr};
    for (const char* text : bad) {
        SCOPED_TRACE(text != nullptr ? text : "(null)");
        EXPECT_FALSE(xml.LoadXml(text));
        pugi::xml_node root = xml.GetRootElement();
        ASSERT_TRUE(root);
        EXPECT_STREQ(root.name(), "discovery");
        pugi::xml_node info;
        xml.SelectSingleNode(info, L"//info");
        EXPECT_TRUE(info);  // the old document is still there, not only its root
    }
}

TEST(XmlTest, GetChildNodeMatching) {
    struct Case {
        const char* name;
        const wchar_t* child;
        const wchar_t* filter;
        const wchar_t* expected;  // the Name text of the chosen child, null for none
    };
    // For type=box, D1 is passed over and the prefixed m:Model with B1 comes before B2, so B1
    // wins. For class=C, the text pieces "  B2 ", "bold" and " <raw> " are joined and only the
    // outer blanks trimmed, giving "B2 bold <raw>". A bare flag skips D1, which has no such
    // attribute, and picks F1.
    const Case cases[] = {
        {"no filter: first of that name", L"Model", nullptr, L"D1"},
        {"filter skips other values", L"Model", L"type=box", L"B1"},
        {"prefixed child matches by base name", L"Model", L"class=B", L"B1"},
        {"attribute base name in the filter", L"Model", L"class=C", L"B2 bold <raw>"},
        {"value compared exactly", L"Model", L"type=Box", nullptr},
        {"value is not a prefix match", L"Model", L"type=bo", nullptr},
        {"names are case-sensitive", L"model", nullptr, L"lower"},
        {"filter without = wants an empty attribute", L"Model", L"flag", L"F1"},
        {"filter with empty value", L"Model", L"flag=", L"F1"},
        {"filter with value", L"Model", L"flag=x", L"F2"},
        {"missing name", L"Camera", nullptr, nullptr},
        {"prefix is not part of the name", L"m:Model", nullptr, nullptr},
    };
    CXML xml;
    ASSERT_TRUE(xml.LoadXml(kModels));
    pugi::xml_node root = xml.GetRootElement();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pugi::xml_node node;
        xml.GetChildNode(node, root, c.child, c.filter);
        std::wstring text = L"stale";
        // When the lookup found nothing, node is null here, and GetChildText must clear the old
        // text.
        xml.GetChildText(text, node, L"Name");
        if (c.expected == nullptr) {
            EXPECT_FALSE(node);
            EXPECT_EQ(text, L"");
        } else {
            ASSERT_TRUE(node);
            EXPECT_EQ(text, c.expected);
        }
    }
    pugi::xml_node none;
    xml.GetChildNode(none, pugi::xml_node(), L"Model", nullptr);
    EXPECT_FALSE(none);
}

TEST(XmlTest, SelectSingleNodeWithPrefixAsWritten) {
    const char soap[] =
        "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
        "xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
        "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\">"
        "<s:Body><d:ProbeMatches><d:ProbeMatch><a:EndpointReference><a:Address>urn:uuid:1</a:Address>"
        "</a:EndpointReference><d:XAddrs>http://127.0.0.1/onvif/device_service</d:XAddrs>"
        "</d:ProbeMatch></d:ProbeMatches></s:Body></s:Envelope>";
    CXML xml;
    ASSERT_TRUE(xml.LoadXml(soap));
    std::wstring prefix;
    // Here the prefix is part of the attribute name, while the GetChildNode filter matches on the
    // base name alone.
    xml.GetAttribute(prefix, xml.GetRootElement(), L"xmlns:d");
    EXPECT_EQ(prefix, L"http://schemas.xmlsoap.org/ws/2005/04/discovery");

    pugi::xml_node node;
    xml.SelectSingleNode(node, L"//d:XAddrs");
    ASSERT_TRUE(node);
    EXPECT_STREQ(node.child_value(), "http://127.0.0.1/onvif/device_service");
    xml.SelectSingleNode(node, L"//a:Address");
    ASSERT_TRUE(node);
    EXPECT_STREQ(node.child_value(), "urn:uuid:1");
    // The node still holds the Address match from the lookup before, so this also shows that a
    // miss resets it.
    xml.SelectSingleNode(node, L"//x:Address");
    EXPECT_FALSE(node);
    xml.SelectSingleNode(node, L"//[");  // malformed pattern
    EXPECT_FALSE(node);
}

TEST(XmlTest, EntitiesAreNeverExpanded) {
    // Expanding b would give eight copies of a, 80 characters in all. Looking for one run of ten
    // x's catches even a partial expansion. The predefined &lt; and the character reference &#65;
    // must still decode, to "<A".
    const char text[] =
        "<!DOCTYPE r [<!ENTITY a \"xxxxxxxxxx\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
        "<r><v>&b;</v><w>&lt;&#65;</w></r>";
    CXML xml;
    ASSERT_TRUE(xml.LoadXml(text));
    std::wstring value;
    xml.GetChildText(value, xml.GetRootElement(), L"v");
    EXPECT_EQ(value.find(L"xxxxxxxxxx"), std::wstring::npos);
    xml.GetChildText(value, xml.GetRootElement(), L"w");
    EXPECT_EQ(value, L"<A");
}

TEST(XmlTest, LoadFile) {
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        const wchar_t* expected;  // the Name text, null when loading fails
    };
    // The UTF-16 bytes contain zeros, so the string needs its explicit length: 2 for the mark plus
    // 21 characters of 2 bytes makes 44. Without it the string would end at the first zero. The
    // pair 74 CE is U+CE74, low byte first.
    const Case cases[] = {
        {"utf-8", "<?xml version=\"1.0\"?><L><Name>\xEC\xB9\xB4</Name></L>", L"\uCE74"},
        {"utf-16 with mark",
         std::string("\xFF\xFE<\0L\0>\0<\0N\0a\0m\0e\0>\0\x74\xCE<\0/\0N\0a\0m\0e\0>\0<\0/\0L\0>\0", 44),
         L"\uCE74"},
        {"declared euc-kr", "<?xml version=\"1.0\" encoding=\"euc-kr\"?><L><Name>\xC7\xD1</Name></L>",
         L"\uD55C"},
        {"malformed", "<L><Name>x</L>", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.File(std::string(c.name) + ".xml");
        testsupport::WriteFile(path, c.bytes);
        CXML xml;
        // Widening the path byte by byte is right only while it is plain ASCII.
        bool loaded = xml.LoadFile(std::wstring(path.begin(), path.end()));
        ASSERT_EQ(loaded, c.expected != nullptr);
        if (!loaded) continue;
        std::wstring text;
        xml.GetChildText(text, xml.GetRootElement(), L"Name");
        EXPECT_EQ(text, c.expected);
    }
    CXML xml;
    EXPECT_FALSE(xml.LoadFile(L"/nonexistent/ModelList.xml"));
}

// Text is gathered without recursion: a hostile file nests elements far past
// any stack's depth.
TEST(XmlTest, DeeplyNestedTextIsGathered) {
    constexpr int kLevels = 100000;
    std::string text = "<r><Name>";
    for (int i = 0; i < kLevels; ++i)
        text += i % 10000 == 0 ? "<e>x" : "<e>";
    text += "end";
    for (int i = 0; i < kLevels; ++i)
        text += "</e>";
    text += "<tail>!</tail></Name></r>";
    CXML xml;
    ASSERT_TRUE(xml.LoadXml(text.c_str()));
    std::wstring value;
    xml.GetChildText(value, xml.GetRootElement(), L"Name");
    // An x is added at levels 0, 10000 and so on up to 90000, so ten are expected. The division
    // matches that count only if kLevels is a multiple of 10000. The "!" comes from a sibling
    // after the nest, which shows that the walk climbs back out and goes on.
    EXPECT_EQ(value, std::wstring(kLevels / 10000, L'x') + L"end!");
}

}  // namespace xml_test
