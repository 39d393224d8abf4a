/*
 * Builds the SOAP requests sent to a device and turns its reply bytes into a checked Reply.
 * Element lookups come down to Resolve, which walks up the ancestors to find what a prefix is
 * bound to, so a match rests on the URI and never on the prefix spelling. A Request keeps its tree
 * unsigned, and Text serialises a copy, with a token when one is given. ParseReply checks size,
 * syntax, depth and envelope in that order before it picks out the body element and any fault. The
 * nodes it hands out point into the Reply's own document and live only as long as that tree.
 */
#include "onvif/soap.h"

#include <sstream>

namespace onvif {

namespace {

constexpr char kXmlNamespace[] = "http://www.w3.org/XML/1998/namespace";
constexpr char kPasswordDigest[] =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordDigest";
constexpr char kBase64Binary[] =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#Base64Binary";
// Fault subcodes nest; a device has no reason to go deeper than this.
constexpr int kMaxSubcodes = 8;

// Without a colon the prefix is empty, which Resolve then takes as the default namespace.
std::string_view Prefix(std::string_view qualified) {
    size_t colon = qualified.find(':');
    return colon == std::string_view::npos ? std::string_view() : qualified.substr(0, colon);
}

std::string_view AfterPrefix(std::string_view qualified) {
    size_t colon = qualified.find(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// The URI bound to a prefix (empty: the default namespace) where node stands.
std::string Resolve(pugi::xml_node node, std::string_view prefix) {
    // XML binds this prefix without any declaration, so the walk below could miss it.
    if (prefix == "xml") return kXmlNamespace;
    std::string attribute = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
    // The nearest declaration wins, as an inner element may rebind a prefix. An empty xmlns=""
    // also ends the search and gives no namespace.
    for (pugi::xml_node n = node; n; n = n.parent()) {
        if (n.type() != pugi::node_element) continue;
        if (pugi::xml_attribute a = n.attribute(attribute.c_str())) return a.value();
    }
    return std::string();
}

std::string Trim(std::string_view text) {
    const char* blanks = " \t\r\n";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return std::string();
    size_t last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

// Must build the same "{uri}local" form as ExpandQName, because the fault checks compare the two
// as plain strings.
std::string Expanded(const char* uri, const char* local) {
    return std::string("{") + uri + "}" + local;
}

}  // namespace

// The view points into the document's memory, so it must not outlive the tree.
std::string_view LocalName(pugi::xml_node node) {
    return AfterPrefix(node.name());
}

std::string PrefixUri(pugi::xml_node node, std::string_view prefix) {
    return Resolve(node, prefix);
}

std::string NamespaceOf(pugi::xml_node node) {
    return Resolve(node, Prefix(node.name()));
}

bool Is(pugi::xml_node node, const char* uri, std::string_view local) {
    // The namespace test comes last because it climbs the ancestors; most mismatches end at the
    // cheaper name test.
    return node.type() == pugi::node_element && LocalName(node) == local && NamespaceOf(node) == uri;
}

// A null parent has no children and gives a null node, so lookups can be chained and tested once
// at the end.
pugi::xml_node Child(pugi::xml_node parent, const char* uri, std::string_view local) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (Is(child, uri, local)) return child;
    }
    return pugi::xml_node();
}

std::vector<pugi::xml_node> Children(pugi::xml_node parent, const char* uri, std::string_view local) {
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (Is(child, uri, local)) found.push_back(child);
    }
    return found;
}

// The context must be the element holding the text, since its prefix is resolved from there. With
// ter bound to U, " ter:NotAuthorized " becomes "{U}NotAuthorized"; an undeclared prefix gives
// "{}NotAuthorized", which equals none of the names the fault checks look for.
std::string ExpandQName(pugi::xml_node context, std::string_view text) {
    std::string qname = Trim(text);
    return "{" + Resolve(context, Prefix(qname)) + "}" + std::string(AfterPrefix(qname));
}

// A null node or an element without text gives an empty string.
std::string Text(pugi::xml_node node) {
    return Trim(node.text().get());
}

Request::Request() {
    envelope_ = document_.append_child("s:Envelope");
    // pugixml treats names as plain text and checks no prefixes, so each prefix used in an
    // operation has to be declared here.
    envelope_.append_attribute("xmlns:s") = ns::kSoap;
    envelope_.append_attribute("xmlns:tds") = ns::kDevice;
    envelope_.append_attribute("xmlns:trt") = ns::kMedia;
    envelope_.append_attribute("xmlns:timg") = ns::kImaging;
    envelope_.append_attribute("xmlns:tptz") = ns::kPtz;
    envelope_.append_attribute("xmlns:tt") = ns::kSchema;
    body_ = envelope_.append_child("s:Body");
}

pugi::xml_node Request::Operation(const char* qualifiedName) {
    return body_.append_child(qualifiedName);
}

pugi::xml_node Request::Add(pugi::xml_node parent, const char* name, std::string_view text) {
    pugi::xml_node child = parent.append_child(name);
    // The string copy supplies the terminating zero that a string_view may lack. Markup characters
    // are escaped when the tree is saved.
    child.text().set(std::string(text).c_str());
    return child;
}

std::string Request::Text(const UsernameToken* token) const {
    pugi::xml_document copy;
    // Working on a copy leaves the request unsigned, so it can be serialised again with a fresh
    // token and never carries two headers.
    copy.reset(document_);
    if (token != nullptr) {
        pugi::xml_node envelope = copy.document_element();
        // SOAP requires the Header to stand before the Body, hence the insertion ahead of the
        // first child.
        pugi::xml_node header = envelope.insert_child_before("s:Header", envelope.first_child());
        pugi::xml_node security = header.append_child("wsse:Security");
        security.append_attribute("s:mustUnderstand") = "1";
        security.append_attribute("xmlns:wsse") = ns::kSecurity;
        security.append_attribute("xmlns:wsu") = ns::kUtility;
        pugi::xml_node usernameToken = security.append_child("wsse:UsernameToken");
        Add(usernameToken, "wsse:Username", token->user);
        pugi::xml_node password = Add(usernameToken, "wsse:Password", token->digest);
        password.append_attribute("Type") = kPasswordDigest;
        pugi::xml_node nonce = Add(usernameToken, "wsse:Nonce", token->nonce);
        nonce.append_attribute("EncodingType") = kBase64Binary;
        Add(usernameToken, "wsu:Created", token->created);
    }
    XmlStringWriter writer;
    // Written by hand because the save below leaves the declaration out; raw format adds no
    // indentation or line breaks.
    writer.text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    copy.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return writer.text;
}

bool Reply::NoSuchService() const {
    if (!fault) return false;
    // Only the subcodes are searched here, not the top-level code.
    const std::string missing = Expanded(ns::kError, "NoSuchService");
    for (const std::string& subcode : subcodes)
        if (subcode == missing) return true;
    return false;
}

bool Reply::NotAuthorized() const {
    if (!fault) return false;
    const std::string refused[] = {
        Expanded(ns::kError, "NotAuthorized"),
        Expanded(ns::kSecurity, "FailedAuthentication"),
        Expanded(ns::kSecurity, "InvalidSecurityToken"),
        Expanded(ns::kSecurity, "MessageExpired"),
    };
    auto isRefusal = [&](const std::string& name) {
        for (const std::string& r : refused)
            if (name == r) return true;
        return false;
    };
    // The top-level code counts too, so a security fault is recognised whether it stands in Code
    // or in a Subcode.
    if (isRefusal(code)) return true;
    for (const std::string& subcode : subcodes)
        if (isRefusal(subcode)) return true;
    return false;
}

namespace {

// The nesting depth of the document's elements, counted without recursion
// and stopping past the limit.
bool NestedWithin(const pugi::xml_document& document, int limit) {
    int depth = 0;
    pugi::xml_node node = document.first_child();
    while (node) {
        // Only elements with children add to the depth. In <a><b>x</b><c/></a>, a and b raise it
        // to 2, leaving b brings it back to 1, and the empty c adds nothing.
        if (node.type() == pugi::node_element && node.first_child()) {
            if (++depth > limit) return false;
            node = node.first_child();
            continue;
        }
        // Climbs until a node has a next sibling, undoing one level for each element left. Past
        // the document node the parent is null, which ends both loops.
        while (node && !node.next_sibling()) {
            node = node.parent();
            if (node.type() == pugi::node_element) --depth;
        }
        if (node) node = node.next_sibling();
    }
    return true;
}

}  // namespace

bool ParseReply(std::string_view bytes, Reply& reply, std::string& error) {
    // Clears the results of an earlier parse first: content would otherwise point into a tree that
    // loading replaces, and old fault data would survive an early return.
    reply.content = pugi::xml_node();
    reply.fault = false;
    reply.code.clear();
    reply.subcodes.clear();
    reply.reason.clear();
    if (bytes.size() > kMaxReplyBytes) {
        error = "The reply is larger than " + std::to_string(kMaxReplyBytes) + " bytes";
        return false;
    }
    // load_buffer copies the bytes, so the caller's buffer need not outlive the call.
    pugi::xml_parse_result parsed = reply.document.load_buffer(bytes.data(), bytes.size());
    if (!parsed) {
        std::ostringstream text;
        // A document that stops inside its markup (a whole one ends with its root's end tag): the
        // connection's close ended a reply before its end.
        const size_t last = bytes.find_last_not_of(" \t\r\n");
        // The test for an all-blank reply must come before bytes[last], which has no valid index
        // then.
        if (parsed.offset >= static_cast<std::ptrdiff_t>(bytes.size()) || last == std::string_view::npos ||
            bytes[last] != '>')
            text << "The reply was cut before its end (" << bytes.size() << " bytes)";
        else
            text << "The reply is not well-formed XML (" << parsed.description() << " at offset "
                 << parsed.offset << ")";
        error = text.str();
        return false;
    }
    if (!NestedWithin(reply.document, kMaxReplyDepth)) {
        error = "The reply nests elements deeper than " + std::to_string(kMaxReplyDepth) + " levels";
        reply.document.reset();
        return false;
    }
    pugi::xml_node envelope = reply.document.document_element();
    // A SOAP 1.1 envelope has another namespace URI and is refused here as well.
    if (!Is(envelope, ns::kSoap, "Envelope")) {
        error = "The reply is not a SOAP 1.2 envelope";
        return false;
    }
    pugi::xml_node body = Child(envelope, ns::kSoap, "Body");
    // A missing Body is a null node and skips the loop, so it ends in the same error as an empty
    // one.
    for (pugi::xml_node child = body.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) {
            reply.content = child;
            break;
        }
    }
    if (!reply.content) {
        error = "The reply has no body";
        return false;
    }
    if (Is(reply.content, ns::kSoap, "Fault")) {
        // A fault is still a successful parse: the function returns true, and callers must look at
        // fault before reading content as a response.
        reply.fault = true;
        pugi::xml_node code = Child(reply.content, ns::kSoap, "Code");
        pugi::xml_node value = Child(code, ns::kSoap, "Value");
        if (value) reply.code = ExpandQName(value, value.text().get());
        pugi::xml_node sub = Child(code, ns::kSoap, "Subcode");
        // Each round goes one Subcode deeper, stopping at the limit. A level without a Value adds
        // no entry, but the levels below it are still read.
        for (int depth = 0; sub && depth < kMaxSubcodes; ++depth) {
            pugi::xml_node subValue = Child(sub, ns::kSoap, "Value");
            if (subValue) reply.subcodes.push_back(ExpandQName(subValue, subValue.text().get()));
            sub = Child(sub, ns::kSoap, "Subcode");
        }
        pugi::xml_node reason = Child(reply.content, ns::kSoap, "Reason");
        reply.reason = Text(Child(reason, ns::kSoap, "Text"));
    }
    return true;
}

}  // namespace onvif
