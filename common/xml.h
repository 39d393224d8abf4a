#pragma once
// A loaded XML document and the few questions its callers ask of it. Nodes
// are pugixml handles that stay valid while the CXML lives and keeps the
// document they came from; a null node is an empty pugi::xml_node.

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace common {

class CXML {
public:
    CXML();
    virtual ~CXML();
    CXML(const CXML&) = delete;
    CXML& operator=(const CXML&) = delete;

    static constexpr size_t kAnySize = SIZE_MAX;

    // A failed load keeps the previous document and root element. A file of
    // more than mostBytes fails, read no further than that.
    bool LoadFile(const std::wstring& path, size_t mostBytes = kAnySize);
    // A file's bytes, as LoadFile reads them (a declared encoding other than
    // UTF is converted first).
    bool LoadBytes(std::string bytes);
    bool LoadXml(const char* utf8);

    // XPath on the document; a prefixed name test ("//s:Address") matches the
    // qualified name as written in the document.
    void SelectSingleNode(pugi::xml_node& node, const std::wstring& pattern) const;
    // First child element whose name without prefix equals name (case-sensitive)
    // and, with a filter "attr=value" (or "attr" for an empty value), that has
    // such an attribute (name without prefix) with exactly that text.
    void GetChildNode(pugi::xml_node& node, pugi::xml_node parent, const std::wstring& name,
                      const wchar_t* filter = nullptr) const;
    // The concatenated text of that child and its descendants.
    void GetChildText(std::wstring& text, pugi::xml_node parent, const std::wstring& name,
                      const wchar_t* filter = nullptr) const;
    void GetAttribute(std::wstring& text, pugi::xml_node node, const std::wstring& name) const;
    pugi::xml_node GetRootElement() const { return root_; }

private:
    bool Adopt(std::unique_ptr<pugi::xml_document> document, const pugi::xml_parse_result& result);

    std::unique_ptr<pugi::xml_document> document_;
    pugi::xml_node root_;
};

}  // namespace common
