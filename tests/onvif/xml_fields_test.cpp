// What a schema type keeps of the elements it does not model: each as XML
// that stands on its own, with the namespace declarations it took from
// outside, and written back as it came.

#include "onvif/xml_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace xml_fields_test {

TEST(KeptElements, CarryTheNamespacesTheyNeedFromOutside) {
    struct Case {
        const char* children;  // inside <tt:Holder>, below a root that declares tt, sc, v and a default
        const char* kept;
    } cases[] = {
        // Declared on itself: kept byte for byte.
        {"<a:X xmlns:a=\"urn:a\" k=\"1\"><a:Y>t</a:Y></a:X>",
         "<a:X xmlns:a=\"urn:a\" k=\"1\"><a:Y>t</a:Y></a:X>"},
        // A prefix declared outside.
        {"<sc:Extension><sc:Z>1</sc:Z></sc:Extension>",
         "<sc:Extension xmlns:sc=\"http://www.onvif.org/ver10/schema\"><sc:Z>1</sc:Z></sc:Extension>"},
        // The same prefix bound again further in does not hide the outer use.
        {"<v:X><v:Y xmlns:v=\"urn:other\"/></v:X>",
         "<v:X xmlns:v=\"urn:vendor\"><v:Y xmlns:v=\"urn:other\"/></v:X>"},
        // An attribute's prefix, and the default namespace.
        {"<Plain v:note=\"n\"/>", "<Plain v:note=\"n\" xmlns=\"urn:default\" xmlns:v=\"urn:vendor\"/>"},
    };
    for (const Case& c : cases) {
        std::string xml = std::string(
                              "<r xmlns=\"urn:default\" xmlns:tt=\"http://www.onvif.org/ver10/schema\" "
                              "xmlns:sc=\"http://www.onvif.org/ver10/schema\" xmlns:v=\"urn:vendor\">"
                              "<tt:Holder><tt:Name>modelled</tt:Name>") +
                          c.children + "</tt:Holder></r>";
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(xml.c_str()));
        tt__AnyElements kept;
        onvif::KeepOtherElements(document.document_element().first_child(), {"Name"}, kept);
        ASSERT_EQ(kept.size(), 1u) << c.children;
        EXPECT_EQ(kept[0], c.kept);

        // Written back where none of the outer declarations stand, it reads the same.
        pugi::xml_document elsewhere;
        pugi::xml_node parent = elsewhere.append_child("p");
        onvif::WriteCheck check;
        onvif::RestoreElements(parent, kept, check);
        EXPECT_TRUE(check.Ok());
        tt__AnyElements again;
        onvif::KeepOtherElements(parent, {}, again);
        EXPECT_EQ(again, kept);
    }
}

}  // namespace xml_fields_test
