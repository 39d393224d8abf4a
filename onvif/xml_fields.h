#pragma once
// Reading and writing the values inside the schema types: numbers, flags,
// texts in the legacy encoding, enumerations by their schema names, and the
// parts a type keeps without modelling them.

#include <pugixml.hpp>

#include <cstddef>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "onvif/onvif_types.h"
#include "onvif/responses.h"
#include "onvif/soap.h"

namespace onvif {

// ---- Reading ----

std::string Narrow(pugi::xml_node node);        // element text, legacy encoding
std::string NarrowAsSent(pugi::xml_node node);  // the same with its spaces (an xs:string name)
std::string AttributeText(pugi::xml_node node, const char* name);  // unqualified attribute
int ToInt(const std::string& text);                                // 0 when no number
int Int(pugi::xml_node node);
float Float(pugi::xml_node node);
float ToFloat(const std::string& text);  // 0 when no finite number
bool Bool(std::string_view text);
bool Bool(pugi::xml_node node);
// The child's value when the child is there.
std::optional<float> OptionalFloat(pugi::xml_node parent, const char* uri, const char* name);
std::optional<tt__IntRange> OptionalIntRange(pugi::xml_node parent, const char* uri, const char* name);
std::optional<tt__FloatRange> OptionalFloatRange(pugi::xml_node parent, const char* uri, const char* name);

// ---- Enumerations by their schema names ----

template <size_t N>
using Names = const char* const (&)[N];

int NameIndex(std::string_view text, const char* const* names, size_t count);

// The value of text (-1 outside the list), and the text itself when kept.
template <typename E, size_t N>
E ReadEnum(pugi::xml_node node, Names<N> names, std::string* kept = nullptr) {
    std::string text = Text(node);
    if (kept != nullptr) *kept = FromUtf8(text);
    return static_cast<E>(NameIndex(text, names, N));
}

// Every child of that name, each as a value (-1 outside the list).
template <typename E, size_t N>
std::vector<E> ReadEnumList(pugi::xml_node parent, const char* uri, const char* name, Names<N> names) {
    std::vector<E> values;
    for (pugi::xml_node child : Children(parent, uri, name))
        values.push_back(ReadEnum<E>(child, names));
    return values;
}

tt__IPAddress ReadIPAddress(pugi::xml_node node);

// The optional schema member name of parent, read by reader.
template <typename T>
void ReadOptional(pugi::xml_node parent, const char* name, T (*reader)(pugi::xml_node),
                  std::optional<T>& out) {
    if (pugi::xml_node node = Child(parent, ns::kSchema, name)) out = reader(node);
}

// ---- What a type keeps without modelling ----

// Every child element that is not one of the modelled names in the schema
// namespace, as XML with the namespace declarations it needs from outside.
// The text of every number under node (elements without element children, and
// attributes), by path of local names ("Exposure/Gain", "Exposure/Window@top").
void KeepNumberTexts(pugi::xml_node node, std::map<std::string, std::string>& texts);
// Writes each number under node that reads as the same float as its kept text in that text.
void RestoreNumberTexts(pugi::xml_node node, const std::map<std::string, std::string>& texts);

void KeepOtherElements(pugi::xml_node node, std::initializer_list<std::string_view> modelled,
                       tt__AnyElements& any);
// Every unqualified attribute that is not modelled.
void KeepOtherAttributes(pugi::xml_node node, std::initializer_list<std::string_view> modelled,
                         tt__AnyAttributes& any);

// ---- Writing ----

// Collects the first reason why a value cannot be sent.
struct WriteCheck {
    std::string error;
    bool Ok() const { return error.empty(); }
    void Fail(const std::string& why) {
        if (error.empty()) error = why;
    }
};

// Float text that reads back as the same float.
std::string FloatText(float value);
pugi::xml_node AddText(pugi::xml_node parent, const char* name,
                       const std::string& legacy);  // legacy encoding
pugi::xml_node AddInt(pugi::xml_node parent, const char* name, int value);
pugi::xml_node AddFloat(pugi::xml_node parent, const char* name, float value);
pugi::xml_node AddBool(pugi::xml_node parent, const char* name, bool value);
void AddOptionalFloat(pugi::xml_node parent, const char* name, const std::optional<float>& value);

// The schema name of value; -1 sends kept (the device's own text).
std::string EnumText(int value, const char* const* names, size_t count, const std::string& kept,
                     const char* what, WriteCheck& check);
template <size_t N>
pugi::xml_node AddEnum(pugi::xml_node parent, const char* name, int value, Names<N> names,
                       const std::string& kept, WriteCheck& check) {
    return Request::Add(parent, name, EnumText(value, names, N, kept, name, check));
}

void AddIPAddress(pugi::xml_node parent, const char* name, const tt__IPAddress& address, WriteCheck& check);

// The kept elements and attributes, as they came.
void RestoreElements(pugi::xml_node parent, const tt__AnyElements& any, WriteCheck& check);
void RestoreAttributes(pugi::xml_node node, const tt__AnyAttributes& any);

// ---- The schema's names, in enumeration order ----

inline constexpr const char* kVideoEncodingNames[] = {"JPEG", "MPEG4", "H264"};
inline constexpr const char* kAudioEncodingNames[] = {"G711", "G726", "AAC"};
inline constexpr const char* kMpeg4ProfileNames[] = {"SP", "ASP"};
inline constexpr const char* kH264ProfileNames[] = {"Baseline", "Main", "Extended", "High"};
inline constexpr const char* kIPTypeNames[] = {"IPv4", "IPv6"};
inline constexpr const char* kNetworkProtocolNames[] = {"HTTP", "HTTPS", "RTSP"};
inline constexpr const char* kUserLevelNames[] = {"Administrator", "Operator", "User", "Anonymous",
                                                  "Extended"};
inline constexpr const char* kAutoManualNames[] = {"AUTO", "MANUAL"};
inline constexpr const char* kExposurePriorityNames[] = {"LowNoise", "FrameRate"};
inline constexpr const char* kIrCutFilterNames[] = {"ON", "OFF", "AUTO"};
inline constexpr const char* kOffOnNames[] = {"OFF", "ON"};

}  // namespace onvif
