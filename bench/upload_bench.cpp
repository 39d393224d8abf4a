// Uploads one 64 MB file as multipart/form-data with the plug-ins' request
// client (PostMultipart) and with `curl -F`, side by side against the same
// sinks in the same run: the simulated CGI device (Python, parses and checks
// the multipart body) and a plain C++ sink that only reads the bytes.
//   upload_bench [megabytes] [rounds]
// Prints the best time of each client per sink and the ratio client / curl.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "plugin/protocol/http_request.h"

namespace {

using Clock = std::chrono::steady_clock;

// Reads each request's head, then exactly Content-Length bytes, and answers "res=200".
class Sink {
public:
    Sink() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 16) != 0) std::exit(1);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~Sink() {
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        thread_.join();
        close(fd_);
    }
    uint16_t Port() const { return port_; }
    uint64_t LastBody() const { return lastBody_; }

private:
    void Run() {
        std::vector<char> buffer(256 * 1024);
        while (!stop_) {
            const int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            std::string head;
            size_t headEnd = std::string::npos;
            while (headEnd == std::string::npos) {
                const ssize_t n = recv(c, buffer.data(), 4096, 0);
                if (n <= 0) break;
                head.append(buffer.data(), static_cast<size_t>(n));
                headEnd = head.find("\r\n\r\n");
            }
            if (headEnd == std::string::npos) {
                close(c);
                continue;
            }
            uint64_t length = 0;
            for (const char* name : {"Content-Length: ", "content-length: "}) {
                const size_t at = head.find(name);
                if (at != std::string::npos) length = std::strtoull(head.c_str() + at + 16, nullptr, 10);
            }
            uint64_t got = head.size() - headEnd - 4;
            while (got < length) {
                const ssize_t n = recv(c, buffer.data(), buffer.size(), 0);
                if (n <= 0) break;
                got += static_cast<uint64_t>(n);
            }
            lastBody_ = got;
            static const char kReply[] =
                "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 7\r\nConnection: "
                "close\r\n\r\nres=200";
            send(c, kReply, sizeof kReply - 1, MSG_NOSIGNAL);
            close(c);
        }
    }

    int fd_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> lastBody_{0};
};

// The simulated device, started as a child process.
class Device {
public:
    explicit Device(const std::string& record) {
        int out[2];
        if (pipe(out) != 0) std::exit(1);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            const std::string script = std::string(CORVEXA_SOURCE_DIR) + "/tests/fakes/cgi_device.py";
            execlp("python3", "python3", script.c_str(), "--record", record.c_str(), "--no-digest",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(out[0]);
        if (line.rfind("listening ", 0) != 0) {
            std::fprintf(stderr, "the simulated device did not start\n");
            std::exit(1);
        }
        port_ = static_cast<uint16_t>(std::atoi(line.c_str() + 10));
    }
    ~Device() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    uint16_t Port() const { return port_; }

private:
    pid_t pid_ = -1;
    uint16_t port_ = 0;
};

class CountingWindow : public protocol::IMessageTarget {
public:
    intptr_t SendMessage(unsigned message, uintptr_t, intptr_t) override {
        messages += message == protocol::CHTTPRequest::kUploadProgressMessage;
        return 0;
    }
    int messages = 0;
};

double Seconds(const std::function<bool()>& run) {
    const auto start = Clock::now();
    if (!run()) {
        std::fprintf(stderr, "an upload failed\n");
        std::exit(1);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool PostWithClient(const std::string& file, uint16_t port) {
    protocol::CHTTPRequest request;
    request.ClearFormParts();
    const std::wstring path(file.begin(), file.end());
    if (request.AddFormPart(L"upfile", path.c_str(), 0) != 1) return false;
    CountingWindow window;
    const int sent =
        request.PostMultipart(&window, L"127.0.0.1", L"/system/upgrade.php", port, L"admin", L"1234", 0);
    return sent == 1 && request.GetStatusCode() == 200 && std::wstring(request.GetReplyText()) == L"res=200";
}

bool PostWithCurl(const std::string& file, uint16_t port) {
    // "Expect:" off: neither sink answers 100-continue, and curl would wait a second for it.
    const std::string command = "curl -s -S -o /dev/null -u admin:1234 -H 'Expect:' -F 'upfile=@" + file +
                                "' http://127.0.0.1:" + std::to_string(port) + "/system/upgrade.php";
    return std::system(command.c_str()) == 0;
}

struct Result {
    double client;
    double curl;
};

Result Measure(const std::string& file, uint16_t port, int rounds) {
    Result best{1e9, 1e9};
    for (int i = 0; i < rounds; ++i) {
        // Alternating, so neither client profits from a warmer page cache or sink.
        best.client = std::min(best.client, Seconds([&] { return PostWithClient(file, port); }));
        best.curl = std::min(best.curl, Seconds([&] { return PostWithCurl(file, port); }));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    signal(SIGPIPE, SIG_IGN);

    const auto dir = std::filesystem::temp_directory_path() / ("upload_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "firmware.bin").string();
    {
        std::vector<char> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>((i * 131 + i / 4099) & 0xFF);
        std::ofstream out(file, std::ios::binary);
        for (size_t i = 0; i < megabytes; ++i)
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }

    std::printf("upload of %zu MB, best of %d rounds\n", megabytes, rounds);
    std::printf("%-28s %12s %12s %8s\n", "sink", "client [s]", "curl -F [s]", "ratio");
    {
        Sink sink;
        const Result r = Measure(file, sink.Port(), rounds);
        std::printf("%-28s %12.3f %12.3f %8.2f\n", "C++ sink (reads the bytes)", r.client, r.curl,
                    r.client / r.curl);
    }
    {
        Device device((dir / "record").string());
        const Result r = Measure(file, device.Port(), rounds);
        std::printf("%-28s %12.3f %12.3f %8.2f\n", "simulated device (Python)", r.client, r.curl,
                    r.client / r.curl);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
