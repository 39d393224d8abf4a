#pragma once
// SOAP 1.2 envelopes: the request with its optional WS-Security header, the
// reply with its body or fault. Names are matched by namespace URI, whatever
// prefix the device chose.

#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace onvif {

namespace ns {
inline constexpr char kSoap[] = "http://www.w3.org/2003/05/soap-envelope";
inline constexpr char kDevice[] = "http://www.onvif.org/ver10/device/wsdl";
inline constexpr char kMedia[] = "http://www.onvif.org/ver10/media/wsdl";
inline constexpr char kImaging[] = "http://www.onvif.org/ver20/imaging/wsdl";
inline constexpr char kPtz[] = "http://www.onvif.org/ver20/ptz/wsdl";
inline constexpr char kSchema[] = "http://www.onvif.org/ver10/schema";
inline constexpr char kError[] = "http://www.onvif.org/ver10/error";
inline constexpr char kSecurity[] =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
inline constexpr char kUtility[] =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
}  // namespace ns

// The schema namespace, which holds most fields of the replies.
inline constexpr const char* kTt = ns::kSchema;

// Collects what pugixml writes into a string.
struct XmlStringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

// Replies larger than this are not read.
inline constexpr size_t kMaxReplyBytes = 4u << 20;
// Replies whose elements nest deeper than this are refused: the readers and
// the copies of kept elements recurse, and no schema comes near it.
inline constexpr int kMaxReplyDepth = 256;

// ---- Names by namespace ----

std::string_view LocalName(pugi::xml_node node);
// The namespace URI of an element, from the declarations in scope; empty when none.
std::string NamespaceOf(pugi::xml_node node);
// The URI bound to a prefix (empty: the default namespace) where node stands; empty when none.
std::string PrefixUri(pugi::xml_node node, std::string_view prefix);
bool Is(pugi::xml_node node, const char* uri, std::string_view local);
// The first child element with that namespace and local name.
pugi::xml_node Child(pugi::xml_node parent, const char* uri, std::string_view local);
// Every child element with that namespace and local name, in order.
std::vector<pugi::xml_node> Children(pugi::xml_node parent, const char* uri, std::string_view local);
// A QName written as element text ("ter:NotAuthorized") as "{uri}local".
std::string ExpandQName(pugi::xml_node context, std::string_view text);
// Element text with surrounding blanks removed.
std::string Text(pugi::xml_node node);

// ---- Requests ----

// The UsernameToken of one request, already computed.
struct UsernameToken {
    std::string user;     // UTF-8
    std::string digest;   // Base64 of SHA-1(nonce + created + password)
    std::string nonce;    // Base64
    std::string created;  // xs:dateTime in UTC
};

// An envelope whose body the caller fills: the prefixes s, tds, trt, timg, tptz
// and tt are declared on the envelope.
class Request {
public:
    Request();
    // The operation element in the body ("tds:GetHostname").
    pugi::xml_node Operation(const char* qualifiedName);
    // Adds <name>text</name> to parent and returns it.
    static pugi::xml_node Add(pugi::xml_node parent, const char* name, std::string_view text);
    // The serialised envelope, with the security header when a token is given.
    std::string Text(const UsernameToken* token) const;

private:
    pugi::xml_document document_;
    pugi::xml_node envelope_;
    pugi::xml_node body_;
};

// ---- Replies ----

struct Reply {
    pugi::xml_document document;
    // The first element of the body: the operation's response, or the Fault.
    pugi::xml_node content;
    bool fault = false;
    std::string code;                   // "{uri}local" of Code/Value
    std::vector<std::string> subcodes;  // "{uri}local" of each nested Subcode/Value, outermost first
    std::string reason;                 // first Reason/Text

    // The fault says the account was refused (ter:NotAuthorized, or a failed
    // WS-Security check).
    bool NotAuthorized() const;
    // The fault says the device does not offer the service asked for (ter:NoSuchService).
    bool NoSuchService() const;
};

// False when the bytes are not a SOAP 1.2 envelope with a body element; error says why.
bool ParseReply(std::string_view bytes, Reply& reply, std::string& error);

}  // namespace onvif
