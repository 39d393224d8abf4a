/*
 * Carries out single HTTP exchanges with a recorder through libcurl, collecting the reply in
 * memory. Connect has to succeed first; then Request, RequestToBuffer and Upload each describe
 * their exchange in a Transfer on the stack and hand it to Perform. Perform sets the handle up
 * afresh and runs it, while curl's callbacks take the body from that Transfer and put the reply's
 * head and body where it points. The time limits are shared by the whole process, and a window's
 * give-up reaches a running transfer through both the progress call and the watched sockets.
 */
#include "nvr/core/http.h"

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include "nvr/core/text.h"
#include "nvr/core/tls_trust.h"
#include "platform/net/cancel.h"

namespace nvr {

const char kRequestHeaderFormat[] =
    "Authorization: Basic %s\r\nAccept: image/gif, image/x-xbitmap, image/jpeg, */*\r\n"
    "Content-Type: application/x-www-form-urlencoded\r\nUA-CPU: x86\r\nAccept-Encoding: gzip, deflate\r\n"
    "Connection: Keep-Alive\r\n";

const char kUploadBoundary[] = "MULTI-PARTS-FORM-DATA-BOUNDARY";

std::string FormatRequestHeaders(const std::string& credential) {
    std::string out;
    FormatStringA(out, kRequestHeaderFormat, credential.c_str());
    return out;
}

// The handle lives for this one call. An unusable address gives 0 before anything is sent.
int RequestRecorder(const std::string& host, int port, const std::string& credential, const char* path,
                    const char* body, std::string* rawHeaders, std::string* reply, int read, int secure) {
    CHttp http;
    if (!http.Connect(host.c_str(), port)) return 0;
    return http.Request(secure, path, FormatRequestHeaders(credential).c_str(), body, rawHeaders, reply,
                        read);
}

namespace {

// Whole seconds, atomic so that they can be changed while other threads run transfers. Perform
// reads them as it sets an exchange up, so one already running keeps its limits.
std::atomic<long> g_connectSeconds{kRecorderConnectTimeout.count()};
std::atomic<long> g_idleSeconds{30};
std::atomic<long> g_exchangeSeconds{300};
std::atomic<long> g_setupSeconds{kSetupExchangeLimit.count()};

// curl's global set-up has to be finished before a handle is made; call_once makes simultaneous
// first callers wait for it.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The casts matter: std::tolower is undefined for a negative char other than EOF.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// The block's lines as curl header lines, without its Content-Type line when
// the caller sends another.
curl_slist* HeaderList(const char* block, bool dropContentType) {
    // The caller owns the list; here it goes to a Transfer, whose destructor frees it.
    curl_slist* list = nullptr;
    std::string_view rest = block != nullptr ? block : "";
    while (!rest.empty()) {
        // Cuts at either character, so each "\r\n" also yields an empty line, which is skipped
        // below.
        size_t end = rest.find_first_of("\r\n");
        std::string line(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty()) continue;
        if (dropContentType && StartsWithNoCase(line, "Content-Type:")) continue;
        list = curl_slist_append(list, line.c_str());
    }
    return list;
}

// Called at least once a second: a window that gave the request up ends it.
int EndWhenGivenUp(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // Any value but 0 makes curl abort the transfer.
    return platform::net::CancelRequested() ? 1 : 0;
}

// The transfer's sockets are watched for the window's wait: its give-up shuts
// them, which ends the transfer at once instead of at the next progress call.
curl_socket_t OpenWatchedSocket(void*, curlsocktype, curl_sockaddr* address) {
    // SOCK_CLOEXEC keeps the connection from being inherited by programs this process starts.
    const int fd = socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (fd < 0) return CURL_SOCKET_BAD;
    platform::net::WatchSocket(fd);
    return fd;
}

int CloseWatchedSocket(void*, curl_socket_t fd) {
    // Forgotten before it is closed: once closed, the number can be given to an unrelated
    // descriptor, which a give-up would then shut.
    platform::net::ForgetSocket(fd);
    return close(fd);
}

}  // namespace

// A zero reaches curl as it stands: no limit for idle and exchange, curl's own default for
// connect. A zero setup limit wins the minimum taken in Perform and so lifts the limit from setup
// exchanges.
void SetTransferLimits(const TransferLimits& limits) {
    g_connectSeconds = static_cast<long>(limits.connect.count());
    g_idleSeconds = static_cast<long>(limits.idle.count());
    g_exchangeSeconds = static_cast<long>(limits.exchange.count());
    g_setupSeconds = static_cast<long>(limits.setup.count());
}

TransferLimits GetTransferLimits() {
    return TransferLimits{
        std::chrono::seconds(g_connectSeconds.load()), std::chrono::seconds(g_idleSeconds.load()),
        std::chrono::seconds(g_exchangeSeconds.load()), std::chrono::seconds(g_setupSeconds.load())};
}

// What one exchange sends and where its reply goes.
struct CHttp::Transfer {
    // With read clear the reply is not awaited past its head.
    Transfer(int secure_, const char* path_, curl_slist* headers_, int read)
        : secure(secure_), path(path_), headers(headers_), stopAfterHead(!read) {}
    // The destructor frees the header list, and curl holds this object's address for its
    // callbacks, so it must be neither copied nor moved.
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    int secure = 0;
    const char* path = "/";
    curl_slist* headers = nullptr;
    // These are views: the text and the file behind them must outlive Perform. One empty piece
    // still makes a POST, of length 0.
    std::vector<std::string_view> body;  // a POST's, sent in this order; none: GET
    // With bodyOffset, the place Read has reached: the piece being sent and the bytes of it
    // already handed over.
    size_t bodyPiece = 0;
    size_t bodyOffset = 0;
    size_t headerLimit = kMaxReplyHeaders;
    size_t bodyLimit = kMaxReplyBody;
    size_t bodyReceived = 0;
    bool bodyTooLong = false;
    bool stopAfterHead = false;
    bool setupExchange = false;  // a page's read or write: ends within the setup limit

    std::string rawHeaders;
    // True once the blank line after a final status has come; an interim 1xx head leaves it false.
    bool headComplete = false;
    bool headTooLong = false;
    std::string* text = nullptr;
    CBuffer* buffer = nullptr;
    bool bufferFull = false;
    bool reserved = false;
    CURL* curl = nullptr;

    // Room for the announced body at once: a large download is then neither
    // copied nor its memory touched twice.
    void ReserveAnnounced() {
        // Set before the checks, so that a missing or too large length is not asked for again with
        // every piece.
        reserved = true;
        curl_off_t announced = -1;
        if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) != CURLE_OK ||
            announced <= 0 || announced > static_cast<curl_off_t>(bodyLimit))
            return;
        // For a compressed reply the announced length is the packed size, so this is only a first
        // guess. A refused reservation is ignored because Append asks for its own memory and
        // reports the failure.
        if (announced <= static_cast<curl_off_t>(INT32_MAX - buffer->Length()))
            buffer->Reserve(buffer->Length() + static_cast<int>(announced));
    }
    TlsTrust trust;

    ~Transfer() { curl_slist_free_all(headers); }

    curl_off_t BodyLength() const {
        curl_off_t n = 0;
        for (std::string_view piece : body)
            n += static_cast<curl_off_t>(piece.size());
        return n;
    }

    // curl calls this once per head line, the closing blank one included. The lines are stored
    // with a uniform "\r\n" ending, and returning 0 ends the transfer.
    static size_t Header(char* data, size_t size, size_t count, void* arg) {
        auto* t = static_cast<Transfer*>(arg);
        std::string_view line(data, size * count);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.remove_suffix(1);
        if (line.rfind("HTTP/", 0) == 0) {  // a new head (after an interim reply)
            t->rawHeaders.clear();
            t->headComplete = false;
        }
        t->rawHeaders.append(line).append("\r\n");
        if (t->rawHeaders.size() > t->headerLimit) {
            t->headTooLong = true;
            return 0;
        }
        // The blank line closes a head. After "HTTP/1.1 100 Continue" the real head is still to
        // come, so only another status completes it.
        if (line.empty() && !t->rawHeaders.empty()) {
            t->headComplete =
                t->rawHeaders.rfind("HTTP/1.1 1", 0) != 0 && t->rawHeaders.rfind("HTTP/1.0 1", 0) != 0;
            // This deliberate stop looks like an error to curl, so Perform gives false although
            // the head arrived; RequestToBuffer and Upload therefore consult headComplete when
            // read is clear.
            if (t->headComplete && t->stopAfterHead) return 0;
        }
        return size * count;
    }

    static size_t Write(char* data, size_t size, size_t count, void* arg) {
        auto* t = static_cast<Transfer*>(arg);
        const size_t n = size * count;
        // curl hands over the body already unpacked, so the limit holds for the unpacked size,
        // however small the compressed reply was. It is checked before storing, so the store never
        // takes more than the limit from one reply.
        t->bodyReceived += n;
        if (t->bodyReceived > t->bodyLimit) {
            t->bodyTooLong = true;
            return 0;
        }
        if (t->buffer != nullptr) {
            if (!t->reserved) t->ReserveAnnounced();
            // CBuffer counts in int, so a piece beyond that range is refused before the cast could
            // change its size.
            if (n > static_cast<size_t>(INT32_MAX) || !t->buffer->Append(data, static_cast<int>(n))) {
                t->bufferFull = true;
                return 0;
            }
        } else if (t->text != nullptr) {
            t->text->append(data, n);
        }
        // With neither a buffer nor a text set, the bytes are counted and dropped.
        return n;
    }

    // Fills curl's block across piece borders: with room for 10 and pieces of 4 and 20 bytes, it
    // copies 4 and then 6, leaving bodyPiece at 1 and bodyOffset at 6. Once the pieces are used up
    // it returns 0, which curl takes as the end of the body.
    static size_t Read(char* out, size_t size, size_t count, void* arg) {
        auto* t = static_cast<Transfer*>(arg);
        const size_t room = size * count;
        size_t filled = 0;
        while (filled < room && t->bodyPiece < t->body.size()) {
            std::string_view piece = t->body[t->bodyPiece];
            const size_t n = std::min(room - filled, piece.size() - t->bodyOffset);
            // An empty piece may have no storage at all, and memcpy never takes a null source.
            if (n > 0) std::memcpy(out + filled, piece.data() + t->bodyOffset, n);
            filled += n;
            t->bodyOffset += n;
            if (t->bodyOffset == piece.size()) {
                ++t->bodyPiece;
                t->bodyOffset = 0;
            }
        }
        return filled;
    }
};

CHttp::~CHttp() {
    Close();
}

// Opens no connection: it only makes the handle and keeps the address, so 1 does not mean that the
// recorder answers. Any earlier handle is closed first, so a refused address leaves the object
// unconnected.
int CHttp::Connect(const char* host, int port) {
    Close();
    if (host == nullptr || *host == '\0' || port <= 0 || port > 65535) return 0;
    GlobalInit();
    curl_ = curl_easy_init();
    if (curl_ == nullptr) return 0;
    host_ = host;
    port_ = port;
    return 1;
}

// Clearing the pointer makes a second Close harmless and lets the request methods refuse with 0.
void CHttp::Close() {
    if (curl_ != nullptr) curl_easy_cleanup(curl_);
    curl_ = nullptr;
    host_.clear();
    port_ = 0;
}

bool CHttp::Perform(Transfer& t) {
    CURL* c = curl_;
    t.curl = c;
    // Drops the options of the previous exchange, among them pointers to a Transfer that no longer
    // exists.
    curl_easy_reset(c);
    const bool literalV6 = host_.find(':') != std::string::npos && host_.front() != '[';
    std::string url = std::string(t.secure ? "https://" : "http://") +
                      (literalV6 ? "[" + host_ + "]" : host_) + ":" + std::to_string(port_) +
                      (t.path[0] == '/' ? "" : "/") + t.path;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps curl from folding "/./" and "/../" in the path, so the recorder gets it as the caller
    // wrote it.
    curl_easy_setopt(c, CURLOPT_PATH_AS_IS, 1L);
    // A redirect is handed back as the reply itself, so the credential in the headers is not
    // carried on to another address.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(c, CURLOPT_USERAGENT, "NVR-Client");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, t.headers);
    // The block's own Accept-Encoding line is sent; curl decodes what it announces.
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    // Each exchange opens its own connection and closes it afterwards, even though the header
    // block asks for Keep-Alive.
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
    // Without this curl may use signals to time out name lookups, which is unfit for a program
    // with several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, g_connectSeconds.load());
    // Fewer than 1 byte a second for the idle time ends the transfer. One that is slow but moving
    // is ended by the overall limit below.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, g_idleSeconds.load());
    const long exchange = g_exchangeSeconds.load();
    curl_easy_setopt(c, CURLOPT_TIMEOUT,
                     t.setupExchange ? std::min(exchange, g_setupSeconds.load()) : exchange);
    // Progress calls are off by default; EndWhenGivenUp would not be called without this.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &EndWhenGivenUp);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, &OpenWatchedSocket);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, &CloseWatchedSocket);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &Transfer::Header);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Transfer::Write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    if (!t.body.empty()) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // Knowing the length beforehand, curl can announce it in a Content-Length line.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, t.BodyLength());
        curl_easy_setopt(c, CURLOPT_READFUNCTION, &Transfer::Read);
        curl_easy_setopt(c, CURLOPT_READDATA, &t);
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }
    if (t.secure) t.trust.Configure(c, host_, static_cast<uint16_t>(port_));
    const CURLcode rc = curl_easy_perform(c);
    curl_off_t uploaded = 0;
    // Worked out even when the transfer failed, so that an upload given up late can still be told
    // from one cut short. It says the whole body was sent, not that the recorder acted on it; for
    // a GET it is false.
    bodySent_ = !t.body.empty() && curl_easy_getinfo(c, CURLINFO_SIZE_UPLOAD_T, &uploaded) == CURLE_OK &&
                uploaded >= t.BodyLength();
    // The handle outlives the header list, which the Transfer frees, so it must not keep the
    // pointer.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
    return rc == CURLE_OK && !t.headTooLong && !t.bufferFull && !t.bodyTooLong;
}

int CHttp::Request(int secure, const char* path, const char* headers, const char* body,
                   std::string* rawHeaders, std::string* reply, int read) {
    if (curl_ == nullptr || path == nullptr) return 0;
    Transfer t(secure, path, HeaderList(headers, false), read);
    // Puts this exchange under the shorter of the setup and exchange limits; RequestToBuffer and
    // Upload have the exchange limit alone.
    t.setupExchange = true;
    // A null body makes a GET, while "" makes an empty POST.
    if (body != nullptr) t.body.emplace_back(body);
    std::string bytes;
    t.text = &bytes;
    const bool done = Perform(t);
    if (!read) return 1;
    if (!done) return 0;
    // The caller's strings are changed only here, after a complete reply; a failed exchange leaves
    // them as they were.
    if (rawHeaders != nullptr) *rawHeaders = std::move(t.rawHeaders);
    if (reply != nullptr) *reply = ToNarrow(Utf8ToWideText(bytes.c_str()));
    return 1;
}

int CHttp::RequestToBuffer(int secure, const char* path, const char* headers, const char* body,
                           std::string* rawHeaders, CBuffer* buffer, int read) {
    if (curl_ == nullptr || path == nullptr) return 0;
    Transfer t(secure, path, HeaderList(headers, false), read);
    if (body != nullptr) t.body.emplace_back(body);
    t.headerLimit = kMaxBufferReplyHeaders;
    t.bodyLimit = kMaxBufferReplyBody;
    // With read clear the caller's buffer stays untouched: Write finds no target and drops what
    // comes.
    t.buffer = read ? buffer : nullptr;
    if (!Perform(t)) return !read && t.headComplete ? 1 : 0;
    if (!read) return 1;
    if (rawHeaders != nullptr) *rawHeaders = std::move(t.rawHeaders);
    return 1;
}

// Sends the file as the one part of a multipart form, with field serving as both the part's name
// and its file name.
int CHttp::Upload(const char* path, const char* headers, const char* field, const CBuffer& file,
                  std::string* rawHeaders, std::string* reply, int read, int secure) {
    if (curl_ == nullptr || path == nullptr || field == nullptr) return 0;
    const std::string boundary = kUploadBoundary;
    const std::string prefix = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field +
                               "\"; filename=\"" + field + "\"\r\nContent-Type: text/plain\r\n\r\n";
    const std::string suffix = "\r\n--" + boundary + "\r\n";
    // The block's form Content-Type is left out here, since the multipart one added below has to
    // be the only one.
    Transfer t(secure, path, HeaderList(headers, true), read);
    t.headers = curl_slist_append(t.headers, "Content-Transfer-Encoding: binary");
    t.headers =
        curl_slist_append(t.headers, ("Content-Type: multipart/form-data; boundary=" + boundary).c_str());
    // The file goes out from its own memory without being copied, so it must not change during the
    // call.
    t.body = {prefix, std::string_view(reinterpret_cast<const char*>(file.Data()), file.Length()), suffix};
    std::string bytes;
    t.text = &bytes;
    const bool done = Perform(t);
    if (!read) return t.headComplete ? 1 : 0;
    if (!done) return 0;
    if (rawHeaders != nullptr) *rawHeaders = std::move(t.rawHeaders);
    // The bytes are handed over as they came, unlike in Request, which converts them from UTF-8.
    if (reply != nullptr) *reply = std::move(bytes);
    return 1;
}

}  // namespace nvr
