/*
 * Converts between XML text and the typed members, and carries what the types do not model from
 * reading to writing. Reading is lenient: a bad number becomes 0 and an unlisted enum name becomes
 * -1 with its text kept. Writing is strict and reports to the WriteCheck what it cannot express.
 * The Keep functions run on the device's reply and the Restore functions on the element being
 * written. KeepNumberTexts and RestoreNumberTexts must build equal paths for the same item, which
 * is why both go through VisitNumbers.
 */
#include "onvif/xml_fields.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <set>
#include <type_traits>

namespace onvif {

namespace {

std::string_view PrefixOf(std::string_view qualified) {
    size_t colon = qualified.find(':');
    return colon == std::string_view::npos ? std::string_view() : qualified.substr(0, colon);
}

bool IsDeclaration(std::string_view name) {
    return name == "xmlns" || name.substr(0, 6) == "xmlns:";
}

// The prefixes that elements and attributes of the subtree use without a
// declaration inside it.
void Undeclared(pugi::xml_node node, std::set<std::string>& missing) {
    // Looks the prefix up from inside the copied subtree, so a declaration on a former ancestor
    // does not count. The prefix "xml" is built into XML and needs none. An element without a
    // prefix asks for the default namespace through the empty prefix.
    auto need = [&](std::string_view prefix) {
        if (prefix != "xml" && PrefixUri(node, prefix).empty()) missing.insert(std::string(prefix));
    };
    need(PrefixOf(node.name()));
    for (pugi::xml_attribute a : node.attributes()) {
        std::string_view name = a.name();
        // An attribute without a prefix is in no namespace, even under a default one, so it needs
        // nothing.
        if (!IsDeclaration(name) && !PrefixOf(name).empty()) need(PrefixOf(name));
    }
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_element) Undeclared(child, missing);
}

bool Contains(std::initializer_list<std::string_view> names, std::string_view name) {
    for (std::string_view n : names)
        if (n == name) return true;
    return false;
}

}  // namespace

std::string Narrow(pugi::xml_node node) {
    return FromUtf8(Text(node));
}

std::string NarrowAsSent(pugi::xml_node node) {
    return FromUtf8(node.text().get());
}

std::string AttributeText(pugi::xml_node node, const char* name) {
    return FromUtf8(node.attribute(name).value());
}

// Takes the leading number and ignores the rest: "25 fps" gives 25, "fps" gives 0. A value that
// fits a long but not an int is clamped, one beyond long gives 0. errno is cleared first because
// strtol sets it on failure but does not reset it on success.
int ToInt(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE) return 0;
    return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

int Int(pugi::xml_node node) {
    return ToInt(Text(node));
}

float Float(pugi::xml_node node) {
    return ToFloat(Text(node));
}

float ToFloat(const std::string& text) {
    char* end = nullptr;
    float value = std::strtof(text.c_str(), &end);
    // Infinity, NaN and overflow count as unreadable too, so callers get a finite number.
    return end == text.c_str() || !std::isfinite(value) ? 0.0f : value;
}

bool Bool(std::string_view text) {
    return text == "true" || text == "1";
}

bool Bool(pugi::xml_node node) {
    return Bool(Text(node));
}

namespace {

// Dropping the prefix makes paths equal even if the device uses another prefix than the "tt:"
// written here.
std::string LocalName(const char* name) {
    const std::string_view text(name);
    const size_t colon = text.find(':');
    return std::string(colon == std::string_view::npos ? text : text.substr(colon + 1));
}

// The float a whole text reads as (blanks around it allowed); none for another text.
std::optional<float> WholeFloat(const char* text) {
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    if (end == text || !std::isfinite(value)) return std::nullopt;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')
        ++end;
    return *end ? std::nullopt : std::optional<float>(value);
}

// Visits attributes and childless elements depth first, with paths such as "Exposure/Gain" and
// "Exposure/Window@bottom". The visitor gets either an xml_attribute or an xml_node, so it must
// accept both types.
template <class Visit>
void VisitNumbers(pugi::xml_node node, const std::string& path, const Visit& visit) {
    for (pugi::xml_attribute a : node.attributes())
        visit(path + "@" + LocalName(a.name()), a);
    bool leaf = true;
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        leaf = false;
        VisitNumbers(child, (path.empty() ? "" : path + "/") + LocalName(child.name()), visit);
    }
    if (leaf && !path.empty()) visit(path, node);
}

}  // namespace

void KeepNumberTexts(pugi::xml_node node, std::map<std::string, std::string>& texts) {
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        VisitNumbers(child, LocalName(child.name()), [&](const std::string& path, auto item) {
            const char* text = "";
            if constexpr (std::is_same_v<decltype(item), pugi::xml_attribute>)
                text = item.value();
            else
                text = item.text().get();
            // emplace keeps the first text if a path occurs more than once.
            if (WholeFloat(text)) texts.emplace(path, text);
        });
    }
}

void RestoreNumberTexts(pugi::xml_node node, const std::map<std::string, std::string>& texts) {
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        VisitNumbers(child, LocalName(child.name()), [&](const std::string& path, auto item) {
            const auto kept = texts.find(path);
            if (kept == texts.end()) return;
            constexpr bool attribute = std::is_same_v<decltype(item), pugi::xml_attribute>;
            const char* written = "";
            if constexpr (attribute)
                written = item.value();
            else
                written = item.text().get();
            const std::optional<float> now = WholeFloat(written);
            // Compares as floats to see whether the value is still the device's. A kept "50.0"
            // replaces a written "50", but if the user chose 60 the floats differ and the new text
            // stays.
            if (!now || now != WholeFloat(kept->second.c_str()) || kept->second == written) return;
            if constexpr (attribute)
                item.set_value(kept->second.c_str());
            else
                item.text().set(kept->second.c_str());
        });
    }
}

std::optional<float> OptionalFloat(pugi::xml_node parent, const char* uri, const char* name) {
    pugi::xml_node node = Child(parent, uri, name);
    // Only a missing element gives none; one with unreadable text gives 0.
    if (!node) return std::nullopt;
    return Float(node);
}

std::optional<tt__IntRange> OptionalIntRange(pugi::xml_node parent, const char* uri, const char* name) {
    pugi::xml_node node = Child(parent, uri, name);
    if (!node) return std::nullopt;
    return tt__IntRange{Int(Child(node, kTt, "Min")), Int(Child(node, kTt, "Max"))};
}

std::optional<tt__FloatRange> OptionalFloatRange(pugi::xml_node parent, const char* uri, const char* name) {
    pugi::xml_node node = Child(parent, uri, name);
    if (!node) return std::nullopt;
    return tt__FloatRange{Float(Child(node, kTt, "Min")), Float(Child(node, kTt, "Max"))};
}

tt__IPAddress ReadIPAddress(pugi::xml_node node) {
    tt__IPAddress a;
    a.Type = ReadEnum<tt__IPType>(Child(node, kTt, "Type"), kIPTypeNames, &a.TypeText);
    if (pugi::xml_node v4 = Child(node, kTt, "IPv4Address")) a.IPv4Address = Narrow(v4);
    if (pugi::xml_node v6 = Child(node, kTt, "IPv6Address")) a.IPv6Address = Narrow(v6);
    return a;
}

void AddIPAddress(pugi::xml_node parent, const char* name, const tt__IPAddress& address, WriteCheck& check) {
    pugi::xml_node node = parent.append_child(name);
    AddEnum(node, "tt:Type", address.Type, kIPTypeNames, address.TypeText, check);
    if (address.IPv4Address) AddText(node, "tt:IPv4Address", *address.IPv4Address);
    if (address.IPv6Address) AddText(node, "tt:IPv6Address", *address.IPv6Address);
}

// The index doubles as the enum value, so each names table must list its names in the order of the
// enum. The match is case-sensitive.
int NameIndex(std::string_view text, const char* const* names, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (text == names[i]) return static_cast<int>(i);
    return -1;
}

void KeepOtherElements(pugi::xml_node node, std::initializer_list<std::string_view> modelled,
                       tt__AnyElements& any) {
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        // An element with a modelled name but from another namespace is kept, since the typed
        // members do not cover it.
        if (NamespaceOf(child) == kTt && Contains(modelled, LocalName(child))) continue;
        pugi::xml_document copy;
        pugi::xml_node root = copy.append_copy(child);
        std::set<std::string> missing;
        Undeclared(root, missing);
        for (const std::string& prefix : missing) {
            // Searches from the original node, whose ancestors are still there. A prefix declared
            // only on the envelope is thus declared again on the copy, which can then be parsed
            // alone by RestoreElements.
            std::string uri = PrefixUri(child, prefix);
            if (uri.empty()) continue;
            std::string attribute = prefix.empty() ? std::string("xmlns") : "xmlns:" + prefix;
            root.append_attribute(attribute.c_str()) = uri.c_str();
        }
        XmlStringWriter writer;
        copy.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
        any.push_back(std::move(writer.text));
    }
}

void KeepOtherAttributes(pugi::xml_node node, std::initializer_list<std::string_view> modelled,
                         tt__AnyAttributes& any) {
    for (pugi::xml_attribute a : node.attributes()) {
        std::string_view name = a.name();
        // Qualified ones would need their namespace declared where they go back.
        if (IsDeclaration(name) || !PrefixOf(name).empty() || Contains(modelled, name)) continue;
        // Stored as the UTF-8 that pugixml holds, without FromUtf8; RestoreAttributes likewise
        // writes it back unconverted.
        any.emplace_back(a.name(), a.value());
    }
}

std::string FloatText(float value) {
    char text[32];
    // Gives the shortest text that reads back as the same float, with a point in any locale: 0.1f
    // becomes "0.1". No NUL is written, so the end pointer sets the length.
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    if (error != std::errc()) return "0";
    return std::string(text, end);
}

pugi::xml_node AddText(pugi::xml_node parent, const char* name, const std::string& legacy) {
    return Request::Add(parent, name, ToUtf8(legacy.c_str()));
}

pugi::xml_node AddInt(pugi::xml_node parent, const char* name, int value) {
    return Request::Add(parent, name, std::to_string(value));
}

pugi::xml_node AddFloat(pugi::xml_node parent, const char* name, float value) {
    return Request::Add(parent, name, FloatText(value));
}

pugi::xml_node AddBool(pugi::xml_node parent, const char* name, bool value) {
    return Request::Add(parent, name, value ? "true" : "false");
}

void AddOptionalFloat(pugi::xml_node parent, const char* name, const std::optional<float>& value) {
    if (value) AddFloat(parent, name, *value);
}

std::string EnumText(int value, const char* const* names, size_t count, const std::string& kept,
                     const char* what, WriteCheck& check) {
    if (value >= 0 && static_cast<size_t>(value) < count) return names[value];
    // -1 is what NameIndex gives for an unlisted name, so the device's own word goes back. Any
    // other value outside the table, or -1 without a kept text, is an error.
    if (value == -1 && !kept.empty()) return ToUtf8(kept.c_str());
    check.Fail(std::string(what) + " " + std::to_string(value) + " cannot be sent");
    return std::string();
}

void RestoreElements(pugi::xml_node parent, const tt__AnyElements& any, WriteCheck& check) {
    for (const std::string& xml : any) {
        pugi::xml_document fragment;
        // A text that does not parse, or holds no element, is reported and skipped; the remaining
        // ones are still added.
        if (!fragment.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8) ||
            !fragment.document_element()) {
            check.Fail("A kept element is no XML element");
            continue;
        }
        // Copied because the fragment owns its nodes and is destroyed at the end of each round.
        parent.append_copy(fragment.document_element());
    }
}

void RestoreAttributes(pugi::xml_node node, const tt__AnyAttributes& any) {
    for (const auto& [name, value] : any)
        node.append_attribute(name.c_str()) = value.c_str();
}

}  // namespace onvif
