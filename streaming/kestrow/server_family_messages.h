#pragma once
// The recording-server family's wire format: an 8-byte big-endian header (type,
// payload length) before every message, XML requests and replies, and binary
// records whose leading words travel big-endian.

#include <cstdint>
#include <string>

#include "streaming/kestrow/byte_buffer.h"

namespace Live5::Brevant {

inline constexpr uint32_t kHeaderBytes = 8;
inline constexpr uint32_t kXmlType = 4;
// More than this buffered (or announced by one header) ends the connection.
inline constexpr uint32_t kMaxBufferedBytes = 10485760;
// 0xFFFEFFF0: the login carries the password as it is instead of its MD5 digest.
inline constexpr int32_t kClearPasswordForm = -65552;
inline constexpr int kSocketTimeoutMs = 10000;

// Results of a reply's NRSError element.
enum ReplyResult : int {
    kReplyNotXml = -1,
    kReplyOk = 0,
    kReplyUnknownAccount = 5,
    kReplyUnknownRequest = 7,
    kReplyTimeout = 8,
    kReplyOtherSetupLogin = 9,
    kReplyFail = 10,
};

// What a login reply carries besides its result.
struct LoginValues {
    bool present = false;  // the document element is GetClientIDRes and the result is 0
    int64_t clientId = 0;
    int64_t apiVersion = 0;
};

int NrsErrorResult(const std::string& text);
// The NRSError result of an XML text (up to its first zero byte); no NRSError
// element gives 0, a text that does not load -1.
int EvaluateReply(const char* text, uint32_t length, LoginValues* login = nullptr);
// The text (UTF-8) of a request's first //StreamID element; empty when there is
// none or the request does not load.
std::string StreamIdOf(const char* xml);

// How many leading 32-bit words of a binary record are big-endian (0: none).
uint32_t BigEndianWords(uint32_t type);
// Converts those words to host order in place; false when the record is too
// short to hold them (it is then left as it is).
bool ConvertRecordWords(uint32_t type, uint8_t* payload, uint32_t length);

// Header and payload into out (replacing its contents); false when it cannot grow.
bool FrameMessage(ByteBuffer& out, uint32_t type, const void* data, uint32_t length);
uint32_t ReadBigEndian32(const uint8_t* p);

std::string PasswordText(const std::string& password, int32_t form);
std::string FormatLoginRequest(const std::string& requestId, int protocolVersion, int indexVersion,
                               int apiVersion, const std::string& user, const std::string& password,
                               bool setup);
std::string FormatKeepAliveRequest(const std::string& requestId);

// Cuts the received byte stream into messages. The session client waits for
// more than a header before it looks at a message (so an empty payload waits
// for the next byte); a media stream looks as soon as a header is there.
class MessageSplitter {
public:
    explicit MessageSplitter(bool needMoreThanHeader);
    MessageSplitter(const MessageSplitter&) = delete;
    MessageSplitter& operator=(const MessageSplitter&) = delete;

    // false: the buffer could not grow.
    bool Append(const uint8_t* data, uint32_t length);
    // The first complete message; its payload stays valid until Consume or Append.
    // false when none is complete yet.
    bool Next(uint32_t& type, const uint8_t*& payload, uint32_t& length) const;
    void Consume();
    // True once more than the cap is buffered, or the first header announces
    // more than the cap could ever hold.
    bool Oversized() const;
    uint32_t Buffered() const { return buffer_.GetLength(); }

private:
    ByteBuffer buffer_;
    bool needMoreThanHeader_;
};

}  // namespace Live5::Brevant
