/*
 * Builds and reads the messages exchanged with a recording server, keeping no state outside the
 * objects passed in. On the way out, a request is formatted as XML and FrameMessage puts the type
 * and length header before it. On the way in, MessageSplitter collects received bytes and yields
 * whole messages through Next, each of which Consume then removes. The payload goes on to
 * EvaluateReply when it is XML, or to ConvertRecordWords when it is a record with big-endian
 * leading words.
 */
#include "streaming/kestrow/server_family_messages.h"

#include <cstdlib>
#include <cstring>

#include "common/text.h"
#include "common/xml.h"
#include "streaming/kestrow/digest.h"

namespace Live5::Brevant {

namespace {

constexpr const char* kLoginDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";
constexpr const char* kKeepAliveDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";

// Joins the direct text and CDATA children only, so text inside nested elements is left out. A
// null node has no children and gives an empty string, which lets callers pass a lookup that found
// nothing.
std::string TextOf(pugi::xml_node node) {
    std::string text;
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
    return text;
}

int64_t DecimalOf(const std::string& text) {
    return std::strtoll(text.c_str(), nullptr, 10);
}

}  // namespace

// The match is exact and case-sensitive. Any other text, an empty element included, counts as
// kReplyUnknownRequest (7), so an unfamiliar error is not taken for success.
int NrsErrorResult(const std::string& text) {
    if (text == "OK") return kReplyOk;
    if (text == "Fail") return kReplyFail;
    if (text == "UnknownRequest") return kReplyUnknownRequest;
    if (text == "Timeout") return kReplyTimeout;
    if (text == "UnknownAccount") return kReplyUnknownAccount;
    if (text == "OtherSetupLogin") return kReplyOtherSetupLogin;
    return kReplyUnknownRequest;
}

// The login values are reset first, so a reply that fails to load or reports an error leaves
// present false and both numbers 0.
int EvaluateReply(const char* text, uint32_t length, LoginValues* login) {
    if (login != nullptr) *login = LoginValues{};
    // The payload is not terminated in the receive buffer.
    std::string copy(text, strnlen(text, length));
    common::CXML xml;
    if (!xml.LoadXml(copy.c_str())) return kReplyNotXml;
    pugi::xml_node error;
    xml.SelectSingleNode(error, L"//NRSError");
    int result = error ? NrsErrorResult(TextOf(error)) : kReplyOk;
    pugi::xml_node root = xml.GetRootElement();
    if (result == kReplyOk && login != nullptr && root && std::strcmp(root.name(), "GetClientIDRes") == 0) {
        login->present = true;
        login->clientId = DecimalOf(TextOf(root.child("ClientID")));
        login->apiVersion = DecimalOf(TextOf(root.child("APIVersion")));
    }
    return result;
}

std::string StreamIdOf(const char* xml) {
    common::CXML document;
    if (xml == nullptr || !document.LoadXml(xml)) return {};
    pugi::xml_node node;
    document.SelectSingleNode(node, L"//StreamID");
    return TextOf(node);
}

// Callers also use the count as a test: CBVStream::OnReceive copies and converts a record only
// when it is not 0.
uint32_t BigEndianWords(uint32_t type) {
    switch (type) {
        case 1:
            return 15;
        case 2:
            return 10;
        case 3:
            return 6;
        default:
            return 0;
    }
}

uint32_t ReadBigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// The length is checked before anything is written: type 3 needs 6 words, so 23 bytes are refused
// and 24 accepted. Convert a record only once, since on a little-endian host a second pass would
// swap the words back.
bool ConvertRecordWords(uint32_t type, uint8_t* payload, uint32_t length) {
    uint32_t words = BigEndianWords(type);
    if (uint64_t{words} * 4 > length) return false;
    for (uint32_t i = 0; i < words; ++i) {
        uint32_t value = ReadBigEndian32(payload + 4 * i);
        // The copy avoids a 32-bit store through a byte pointer that may not be aligned.
        std::memcpy(payload + 4 * i, &value, 4);
    }
    return true;
}

// Type 4 with 300 payload bytes gets the header 00 00 00 04 00 00 01 2C. With length 0, data is
// not read. After a false return, out may hold the header alone and must not be sent.
bool FrameMessage(ByteBuffer& out, uint32_t type, const void* data, uint32_t length) {
    uint8_t header[kHeaderBytes];
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<uint8_t>(type >> (24 - 8 * i));
        header[4 + i] = static_cast<uint8_t>(length >> (24 - 8 * i));
    }
    if (!out.Assign(header, kHeaderBytes)) return false;
    return length == 0 || out.Append(data, length) != 0;
}

std::string PasswordText(const std::string& password, int32_t form) {
    return form == kClearPasswordForm ? password : Md5HexOfText(password);
}

std::string FormatLoginRequest(const std::string& requestId, int protocolVersion, int indexVersion,
                               int apiVersion, const std::string& user, const std::string& password,
                               bool setup) {
    std::string text;
    common::FormatStdString(
        text,
        setup ? "%s<GetClientIDReq req_id=\"%s\" ver=\"%d\" index_ver=\"%d\" api_ver=\"%d\" "
                "id=\"%s\" pwd=\"%s\" setup=\"1\" />"
              : "%s<GetClientIDReq req_id=\"%s\" ver=\"%d\" index_ver=\"%d\" api_ver=\"%d\" "
                "id=\"%s\" pwd=\"%s\" />",
        kLoginDeclaration, requestId.c_str(), protocolVersion, indexVersion, apiVersion, user.c_str(),
        password.c_str());
    return text;
}

std::string FormatKeepAliveRequest(const std::string& requestId) {
    std::string text;
    common::FormatStdString(text, "%s<KeepAliveReq req_id=\"%s\" />", kKeepAliveDeclaration,
                            requestId.c_str());
    return text;
}

MessageSplitter::MessageSplitter(bool needMoreThanHeader)
    : buffer_(512), needMoreThanHeader_(needMoreThanHeader) {}

bool MessageSplitter::Append(const uint8_t* data, uint32_t length) {
    return buffer_.Append(data, length) != 0;
}

bool MessageSplitter::Next(uint32_t& type, const uint8_t*& payload, uint32_t& length) const {
    uint32_t held = buffer_.GetLength();
    if (needMoreThanHeader_ ? held <= kHeaderBytes : held < kHeaderBytes) return false;
    const uint8_t* p = buffer_.GetReadPtr();
    uint32_t size = ReadBigEndian32(p + 4);
    // The sum is 64-bit because an announced size of 0xFFFFFFFF plus 8 would wrap to 7 in 32 bits
    // and pass as complete.
    if (uint64_t{size} + kHeaderBytes > held) return false;
    type = ReadBigEndian32(p);
    payload = p + kHeaderBytes;
    length = size;
    return true;
}

// Call this only after Next returned true: the size is read from the header again, without
// checking that the whole message has arrived. A 100-byte payload removes 108 bytes.
void MessageSplitter::Consume() {
    if (buffer_.GetLength() < kHeaderBytes) return;
    uint32_t size = ReadBigEndian32(buffer_.GetReadPtr() + 4);
    buffer_.ConsumeFront(int64_t{size} + kHeaderBytes);
}

// The second test refuses a message from its header, before the payload is buffered. The largest
// payload that passes is 10485752 bytes, which makes 10485760 with its header.
bool MessageSplitter::Oversized() const {
    if (buffer_.GetLength() > kMaxBufferedBytes) return true;
    if (buffer_.GetLength() < kHeaderBytes) return false;
    return uint64_t{ReadBigEndian32(buffer_.GetReadPtr() + 4)} + kHeaderBytes > kMaxBufferedBytes;
}

}  // namespace Live5::Brevant
