#pragma once
// libcurl in this process as the transfer benchmarks' peer: the same requests
// as our clients make, with no process start on either side. One easy handle
// per transfer, as our clients open one connection per request.

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// A multipart/form-data POST of one file part ("Expect:" off: the sinks never
// answer 100-continue). True on status 200; the reply body goes to *reply.
bool CurlPostFile(const std::string& url, const std::string& field, const std::string& file,
                  const std::string& account, std::string* reply = nullptr);

// A GET; the body is counted into *bytes (and kept in *body when given). True on status 200.
bool CurlGet(const std::string& url, const std::string& account, uint64_t* bytes,
             std::string* body = nullptr);

// GETs of every URL in turn on one reused handle (so on one kept-alive
// connection), the bodies discarded; HTTPS without checking the peer's
// certificate (the benches' servers sign their own). True when each gave 200.
bool CurlGetAll(const std::vector<std::string>& urls, const std::string& account);

// One request with the caller's header lines: a POST of *postBody when it is
// set (sent from memory), else a GET. The reply body is counted into bytes and
// kept in *reply when given. True on status 200.
struct CurlExchange {
    std::string url;
    std::vector<std::string> headers;
    const std::string* postBody = nullptr;
    bool http10 = false;
    std::string userAgent;
    std::string* reply = nullptr;
    uint64_t bytes = 0;
};
bool CurlRun(CurlExchange& exchange);

}  // namespace bench
