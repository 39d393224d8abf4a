/*
 * Makes HTTP requests through libcurl's easy interface. Each public function takes a handle, sets
 * the options peculiar to its request and leaves the shared options, the transfer and the judging
 * to CurlPeerPerform. Reply bytes pass through CurlPeerWrite into a CurlPeerSink on the caller's
 * stack, which must outlive the transfer.
 */
#include "bench/curl_peer.h"

#include <curl/curl.h>

#include <mutex>

namespace bench {

namespace {

struct CurlPeerSink {
    uint64_t bytes = 0;
    std::string* body = nullptr;
};

size_t CurlPeerWrite(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<CurlPeerSink*>(user);
    sink->bytes += size * count;
    if (sink->body != nullptr) sink->body->append(data, size * count);
    // libcurl takes any count other than the one it offered as a write error and aborts the
    // transfer.
    return size * count;
}

bool CurlPeerPerform(CURL* curl, const std::string& url, const std::string& account, CurlPeerSink& sink) {
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    if (!account.empty()) curl_easy_setopt(curl, CURLOPT_USERPWD, account.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CurlPeerWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 10000L);
    long status = 0;
    // CURLE_OK only says that the exchange completed, which a 404 reply does too, so the status is
    // checked as well.
    return curl_easy_perform(curl) == CURLE_OK &&
           curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
}

// libcurl's global set-up is not safe to run from several threads at once.
CURL* CurlPeerHandle() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    return curl_easy_init();
}

}  // namespace

bool CurlPostFile(const std::string& url, const std::string& field, const std::string& file,
                  const std::string& account, std::string* reply) {
    CURL* curl = CurlPeerHandle();
    if (curl == nullptr) return false;
    curl_mime* form = curl_mime_init(curl);
    curl_mimepart* part = curl_mime_addpart(form);
    curl_mime_name(part, field.c_str());
    curl_mime_filedata(part, file.c_str());
    // A header name with nothing after the colon tells libcurl to leave that header out.
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    CurlPeerSink sink;
    sink.body = reply;
    const bool ok = CurlPeerPerform(curl, url, account, sink);
    // The handle only borrows the header list and the form, so both must live until the transfer
    // is over.
    curl_slist_free_all(headers);
    curl_mime_free(form);
    curl_easy_cleanup(curl);
    return ok;
}

bool CurlGetAll(const std::vector<std::string>& urls, const std::string& account) {
    CURL* curl = CurlPeerHandle();
    if (curl == nullptr) return false;
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
    bool ok = true;
    for (const std::string& url : urls) {
        CurlPeerSink sink;
        // Each URL gets a fresh sink, and setting it again replaces the handle's pointer to the
        // previous one. The first failure ends the loop with the remaining URLs not fetched; an
        // empty list gives true.
        if (!CurlPeerPerform(curl, url, account, sink)) {
            ok = false;
            break;
        }
    }
    curl_easy_cleanup(curl);
    return ok;
}

bool CurlRun(CurlExchange& exchange) {
    CURL* curl = CurlPeerHandle();
    if (curl == nullptr) return false;
    curl_slist* headers = nullptr;
    for (const std::string& line : exchange.headers)
        headers = curl_slist_append(headers, line.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (exchange.http10)
        curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    if (!exchange.userAgent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, exchange.userAgent.c_str());
    if (exchange.postBody != nullptr) {
        // Setting POSTFIELDS turns the request into a POST. libcurl does not copy the body, so
        // *postBody must stay unchanged until the transfer ends. The explicit size lets it contain
        // zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, exchange.postBody->data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(exchange.postBody->size()));
    }
    CurlPeerSink sink;
    sink.body = exchange.reply;
    const bool ok = CurlPeerPerform(curl, exchange.url, "", sink);
    // The count is handed back even when the request failed, and then covers whatever body
    // arrived, such as that of an error reply.
    exchange.bytes = sink.bytes;
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return ok;
}

bool CurlGet(const std::string& url, const std::string& account, uint64_t* bytes, std::string* body) {
    CURL* curl = CurlPeerHandle();
    if (curl == nullptr) return false;
    CurlPeerSink sink;
    sink.body = body;
    const bool ok = CurlPeerPerform(curl, url, account, sink);
    curl_easy_cleanup(curl);
    // *bytes is set after a failed transfer too, but stays untouched when no handle could be made.
    if (bytes != nullptr) *bytes = sink.bytes;
    return ok;
}

}  // namespace bench
