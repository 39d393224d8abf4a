#pragma once
// A plain C++ HTTP peer on loopback for the transfer benchmarks: each
// connection's head is read; a GET is answered with the download bytes, any
// other request's Content-Length bytes are read and answered "res=200"; then
// the connection closes. It does no more work than the bytes need, so the
// clients' times dominate.

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace bench {

class HttpSink {
public:
    explicit HttpSink(std::string download = std::string());
    ~HttpSink();
    HttpSink(const HttpSink&) = delete;
    HttpSink& operator=(const HttpSink&) = delete;

    uint16_t Port() const { return port_; }
    // Body bytes of the last request read (not a GET's).
    uint64_t LastBody() const { return lastBody_; }
    // Body bytes of the last GET answered whole.
    uint64_t LastDownload() const { return lastDownload_; }
    // Both counts back to 0, so a check after the next request sees only that request.
    void Forget() {
        lastBody_ = 0;
        lastDownload_ = 0;
    }

private:
    void Run();
    void Serve(int connection);

    const std::string download_;
    std::vector<char> buffer_ = std::vector<char>(256 * 1024);  // the sink thread's, reused
    int fd_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> lastBody_{0};
    std::atomic<uint64_t> lastDownload_{0};
};

}  // namespace bench
