#pragma once
// The HTTP stream session: one keep-alive HTTP/1.1 connection, a GET for the
// configured URL, and a multipart reply whose parts each reach the receiver as
// one record of kind 102. The device's event stream also repeats a keep-alive
// GET whenever the watchdog finds the connection quiet on the sending side.

#include <cstdint>
#include <memory>
#include <string>

#include "streaming/kestrow/byte_buffer.h"
#include "streaming/kestrow/client.h"
#include "streaming/kestrow/live5_types.h"

namespace Live5::HTTP {

class CHTTPStream : public CClient {
public:
    static constexpr uint32_t kRecordKind = 102;
    // More than this buffered without a complete part ends the session.
    static constexpr uint32_t kMaxBuffered = 50u * 1024 * 1024;
    static constexpr const char* kKeepAlivePath = "/stream/event_stream.php";

    CHTTPStream(int sessionIndex, CIOService* service, _IStreamReceiver5* receiver);
    ~CHTTPStream() override;

    // The client for protocol codes 104 (event stream, keep-alive GETs) and 105
    // (plain stream); null for a URL that asks for TLS, which this session
    // cannot speak, so that it is never opened in clear instead.
    static std::shared_ptr<CClient> Make(CIOService& service, const Live5ConnectInfo& info);

    void SetUrl(const char* url, int port) override;
    void SetCredentials(const char* user, const char* password) override;
    int OnConnected() override;
    int OnReceive(const uint8_t* data, uint32_t length, int flags) override;
    int SendKeepAlive() override;
    int Notify(int kind, int value) override;
    int OnError(int code) override;

    void SetEventKeepAlive(int on) { eventKeepAlive_ = on; }
    int EventKeepAlive() const { return eventKeepAlive_; }
    const std::string& RequestTarget() const { return requestTarget_; }
    const std::string& HostHeader() const { return hostHeader_; }
    const std::string& Boundary() const { return boundary_; }
    // The whole GET as it goes on the wire.
    std::string FormatRequest(const std::string& target) const;

private:
    // 1 the reply head was taken, 0 wait for more bytes, -1 refuse the reply.
    int ParseReplyHead();
    // 1 a part was delivered, 0 wait for more bytes, -1 end the session.
    int ParsePart();
    // Reads the head of the part whose boundary was found: its type and
    // length, and where its body starts. False while the head is incomplete.
    bool ReadPartHead();
    // Position of the pattern at or after notBefore, or -1; remembers how far
    // a failed search looked, so that the next one goes on from there.
    int SearchOnward(const char* pattern, int patternLength, int notBefore);
    void Deliver(const uint8_t* body, int32_t length);

    std::string requestTarget_;
    std::string hostHeader_;
    std::string authorization_;
    std::string boundary_;
    bool targetUsable_ = false;
    // Parser position, relative to the buffer's read position: where the
    // boundary of the part being read starts and where its body starts (-1
    // not found yet), and how far the current search has already looked.
    int boundaryAt_ = -1;
    int bodyAt_ = -1;
    int scanFrom_ = 0;
    // The part's Content-Length; without one the body runs to the next boundary.
    static constexpr int32_t kLengthAbsent = -1;
    static constexpr int32_t kLengthInvalid = -2;
    int32_t partLength_ = kLengthAbsent;
    ByteBuffer receiveBuffer_;
    int eventKeepAlive_ = 1;
};

}  // namespace Live5::HTTP
