/*
 * Loads XML through pugixml and answers lookups in it as wide text. LoadFile passes its bytes to
 * LoadBytes; that method and LoadXml each parse into a fresh document and hand it to Adopt, so a
 * failed load leaves the previous document in place. A successful load frees the old tree, and
 * nodes obtained from it must not be used afterwards. Lookups report a miss as a null node or
 * empty text.
 */
#include "common/xml.h"

#include <strings.h>

#include <cstring>
#include <fstream>

#include "common/text.h"
#include "platform/text/text.h"

namespace common {
namespace {

// Entity declarations are never expanded: pugixml keeps unknown references as text.
constexpr unsigned kParseOptions = pugi::parse_default;

// Drops a namespace prefix: "s:Body" becomes "Body", and a name without a colon is returned whole.
const char* BaseName(const char* qualified) {
    const char* colon = std::strchr(qualified, ':');
    return colon != nullptr ? colon + 1 : qualified;
}

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The text of every descendant in document order. The walk follows the
// tree's own links instead of recursing, so no nesting depth can exhaust the
// stack.
void AppendText(pugi::xml_node top, std::string& out) {
    pugi::xml_node node = top.first_child();
    while (node) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) out += node.value();
        if (node.type() == pugi::node_element && node.first_child()) {
            node = node.first_child();
            continue;
        }
        // Climbs until some ancestor has a following sibling. The test against top comes first
        // because top may have siblings of its own, whose text does not belong to the result. For
        // <a>x<b>y</b>z</a> the walk climbs from "y" to b, goes on to "z" and ends at a, giving
        // "xyz".
        while (node != top && !node.next_sibling())
            node = node.parent();
        if (node == top) return;
        node = node.next_sibling();
    }
}

// The encoding named by an XML declaration at the start of the bytes, or empty.
std::string DeclaredEncoding(const std::string& bytes) {
    // Bytes in UTF-16 or behind a byte order mark do not match here, so the result is empty and
    // LoadBytes leaves the detection to pugixml.
    if (bytes.compare(0, 5, "<?xml") != 0) return {};
    size_t end = bytes.find("?>");
    if (end == std::string::npos) return {};
    std::string decl = bytes.substr(0, end);
    size_t at = decl.find("encoding");
    if (at == std::string::npos) return {};
    at = decl.find_first_of("\"'", at);
    if (at == std::string::npos) return {};
    // The value ends at the same kind of quote that opened it, so encoding='EUC-KR' and
    // encoding="EUC-KR" both give EUC-KR.
    size_t close = decl.find(decl[at], at + 1);
    if (close == std::string::npos) return {};
    return decl.substr(at + 1, close - at - 1);
}

}  // namespace

CXML::CXML() : document_(std::make_unique<pugi::xml_document>()) {}

CXML::~CXML() = default;

bool CXML::Adopt(std::unique_ptr<pugi::xml_document> document, const pugi::xml_parse_result& result) {
    if (!result) return false;
    // pugixml accepts several top-level elements; a document has exactly one.
    pugi::xml_node root;
    for (pugi::xml_node child : document->children()) {
        if (child.type() != pugi::node_element) continue;
        if (root) return false;
        root = child;
    }
    if (!root) return false;
    // Moving the pointer leaves the nodes where they are, so root stays valid for the new
    // document_.
    document_ = std::move(document);
    root_ = root;
    return true;
}

bool CXML::LoadFile(const std::wstring& path, size_t mostBytes) {
    std::ifstream file(WideToUtf8(path), std::ios::binary);
    if (!file) return false;
    std::string bytes;
    char block[65536];
    // The last block normally comes up short, which makes read report failure; gcount still lets
    // its bytes through. A file of 70000 bytes arrives as 65536 and then 4464.
    while (file.read(block, sizeof block) || file.gcount() > 0) {
        // bytes never grows past mostBytes, so the subtraction cannot wrap. With a limit of 100000
        // and 65536 bytes held, a further block may bring 34464 at most; a file of exactly the
        // limit is accepted.
        if (static_cast<size_t>(file.gcount()) > mostBytes - bytes.size()) return false;
        bytes.append(block, static_cast<size_t>(file.gcount()));
    }
    // End of file also ends the loop, so only bad() tells a read error from a complete file.
    if (file.bad()) return false;
    return LoadBytes(std::move(bytes));
}

bool CXML::LoadBytes(std::string bytes) {
    auto document = std::make_unique<pugi::xml_document>();
    pugi::xml_encoding encoding = pugi::encoding_auto;
    // pugixml reads the Unicode forms itself; other declared encodings go through iconv.
    std::string declared = DeclaredEncoding(bytes);
    if (!declared.empty() && strncasecmp(declared.c_str(), "utf", 3) != 0) {
        bytes = platform::text::EncodeUtf8(platform::text::Decode(bytes, declared.c_str()));
        // The converted text still carries a declaration naming its old encoding, so the parser is
        // told outright that it now holds UTF-8.
        encoding = pugi::encoding_utf8;
    }
    // load_buffer works on its own copy, so the tree does not depend on bytes after the return.
    pugi::xml_parse_result result =
        document->load_buffer(bytes.data(), bytes.size(), kParseOptions, encoding);
    return Adopt(std::move(document), result);
}

bool CXML::LoadXml(const char* utf8) {
    if (utf8 == nullptr || *utf8 == '\0') return false;
    auto document = std::make_unique<pugi::xml_document>();
    pugi::xml_parse_result result =
        document->load_buffer(utf8, std::strlen(utf8), kParseOptions, pugi::encoding_utf8);
    return Adopt(std::move(document), result);
}

void CXML::SelectSingleNode(pugi::xml_node& node, const std::wstring& pattern) const {
    node = pugi::xml_node();
    try {
        node = document_->select_node(WideToUtf8(pattern).c_str()).node();
    } catch (const std::exception&) {
        // A malformed pattern selects nothing.
        node = pugi::xml_node();
    }
}

void CXML::GetChildNode(pugi::xml_node& node, pugi::xml_node parent, const std::wstring& name,
                        const wchar_t* filter) const {
    node = pugi::xml_node();
    if (!parent) return;
    std::string wanted = WideToUtf8(name);
    std::string attrName;
    std::string attrValue;
    if (filter != nullptr) {
        std::string f = WideToUtf8(filter);
        size_t eq = f.find('=');
        // The filter is split at its first "=", so "id=a=b" asks for id with the value "a=b".
        // Without "=" the whole filter is the name, and the attribute must be present with an
        // empty value.
        attrName = f.substr(0, eq);
        if (eq != std::string::npos) attrValue = f.substr(eq + 1);
    }
    for (pugi::xml_node child : parent.children()) {
        // Looks at direct children only and takes the first match in document order; case counts,
        // prefixes do not.
        if (child.type() != pugi::node_element || wanted != BaseName(child.name())) continue;
        if (filter == nullptr) {
            node = child;
            return;
        }
        for (pugi::xml_attribute attr : child.attributes()) {
            if (attrName == BaseName(attr.name()) && attrValue == attr.value()) {
                node = child;
                return;
            }
        }
    }
}

void CXML::GetChildText(std::wstring& text, pugi::xml_node parent, const std::wstring& name,
                        const wchar_t* filter) const {
    text.clear();
    pugi::xml_node child;
    GetChildNode(child, parent, name, filter);
    if (!child) return;
    std::string utf8;
    AppendText(child, utf8);
    // Surrounding white space is dropped, as DOM parsers do when white space is not preserved.
    size_t first = 0;
    size_t last = utf8.size();
    // Only the ends are trimmed, so blanks inside the text remain. Text made up of white space
    // alone brings first up to last and gives an empty result.
    while (first < last && IsXmlSpace(utf8[first]))
        ++first;
    while (last > first && IsXmlSpace(utf8[last - 1]))
        --last;
    text = Utf8ToWide(utf8.substr(first, last - first).c_str());
}

void CXML::GetAttribute(std::wstring& text, pugi::xml_node node, const std::wstring& name) const {
    text.clear();
    if (!node) return;
    // Unlike the filter of GetChildNode, this compares the full name with its prefix: "type" does
    // not find "xsi:type". A missing attribute and an empty one both give empty text.
    pugi::xml_attribute attr = node.attribute(WideToUtf8(name).c_str());
    if (attr) text = Utf8ToWide(attr.value());
}

}  // namespace common
