#pragma once
// One HTTP/1.0 request to the recorder over libcurl: one connection per
// request, nothing kept between requests, every request carrying the caller's
// fixed header block with the Basic credential. Nothing here logs a header,
// a body or a reply: they carry the credential and the recorder's passwords.

#include <chrono>
#include <string>

#include "nvr/core/buffer.h"

typedef void CURL;

namespace nvr {

// The header block of every request; %s is the Basic credential.
extern const char kRequestHeaderFormat[];
std::string FormatRequestHeaders(const std::string& credential);

// One request to the recorder at host and port with that credential, as
// CHttp::Request makes it: 1, or 0 when it could not be made.
int RequestRecorder(const std::string& host, int port, const std::string& credential, const char* path,
                    const char* body, std::string* rawHeaders, std::string* reply, int read, int secure);

// The boundary and field rules of CHttp::Upload.
extern const char kUploadBoundary[];

// A request gives up when the connection is not made within connect, when
// no byte moves for idle, or when the whole exchange has not ended within
// exchange (a recorder that trickles); a setup page's read or write, which a
// window waits on, within setup too (the upgrade upload and the backup
// download keep exchange). Process-wide; tests shorten them.
constexpr std::chrono::seconds kRecorderConnectTimeout{5};
constexpr std::chrono::seconds kSetupExchangeLimit{30};
struct TransferLimits {
    std::chrono::seconds connect{kRecorderConnectTimeout};
    std::chrono::seconds idle{30};
    std::chrono::seconds exchange{300};
    std::chrono::seconds setup{kSetupExchangeLimit};
};
void SetTransferLimits(const TransferLimits& limits);
TransferLimits GetTransferLimits();

// Longest raw header text of a reply: the text form and the buffer form.
constexpr size_t kMaxReplyHeaders = 8191;
constexpr size_t kMaxBufferReplyHeaders = 32767;
// Longest reply body: pages, lists and upload replies read as text, and a
// download into a buffer (a configuration backup). A longer one fails the request.
constexpr size_t kMaxReplyBody = 16u << 20;
constexpr size_t kMaxBufferReplyBody = 64u << 20;

class CHttp {
public:
    CHttp() = default;
    virtual ~CHttp();
    CHttp(const CHttp&) = delete;
    CHttp& operator=(const CHttp&) = delete;

    // Remembers host and port for the requests (nothing is sent yet): 1, or 0
    // with nothing kept for an empty host or a port outside 1..65535.
    int Connect(const char* host, int port);
    void Close();
    const std::string& Host() const { return host_; }
    int Port() const { return port_; }

    // "POST" with body, else "GET". With read set, rawHeaders receives the
    // status line and header lines (each ending in CR LF, the empty line
    // last) and reply the body taken as UTF-8 in the legacy encoding; the
    // result is 1 once the reply was read whole. With read clear the result
    // is 1 even when the request could not be delivered. The status is not
    // judged here. rawHeaders and reply may be null.
    int Request(int secure, const char* path, const char* headers, const char* body, std::string* rawHeaders,
                std::string* reply, int read);
    // The same with the body's bytes appended to buffer unchanged; with read
    // clear, 1 only when the recorder answered.
    int RequestToBuffer(int secure, const char* path, const char* headers, const char* body,
                        std::string* rawHeaders, CBuffer* buffer, int read);
    // A multipart/form-data POST of one file whose part is named (and whose
    // file name is) field; with read set the reply's bytes are returned as
    // they came.
    int Upload(const char* path, const char* headers, const char* field, const CBuffer& file,
               std::string* rawHeaders, std::string* reply, int read, int secure);
    // Whether the last request's body went out whole, answered or not.
    bool BodySent() const { return bodySent_; }

private:
    struct Transfer;
    bool Perform(Transfer& transfer);

    CURL* curl_ = nullptr;
    std::string host_;
    int port_ = 0;
    bool bodySent_ = false;
};

}  // namespace nvr
