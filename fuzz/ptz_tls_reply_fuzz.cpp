// The plug-in's HTTP PTZ client reads a fuzzed reply from a TLS server on a
// loopback connection: the server answers the request with the input as TLS
// records whose encrypted bytes go out in small pieces (the first input byte
// picks their size), then ends the session. The command must succeed exactly
// when the reply framing finds a complete 2xx reply in the input, and fail
// otherwise, without waiting for its time-out.

#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "fuzz/loopback_feeder.h"
#include "plugin/ptz/swivant_iv.h"
#include "ptz/http/reply_reader.h"
#include "tests/support/self_signed.h"

namespace ptz_tls_reply_fuzz {

// A loopback TLS server with a certificate made once per process.
class TlsServer {
public:
    TlsServer() : ctx_(SSL_CTX_new(TLS_server_method())) {
        if (!testsupport::UseSelfSignedCertificate(ctx_, "fuzz-dome")) __builtin_trap();
    }
    uint16_t Port() const { return listener_.Port(); }

    // Serves one connection: reads the request head, sends the reply's records
    // in pieces of the given size, then close_notify and the close.
    void ServeOne(const std::string& reply, size_t piece) {
        const int c = listener_.Accept();
        if (c < 0) return;
        SSL* ssl = SSL_new(ctx_);
        SSL_set_fd(ssl, c);
        if (SSL_accept(ssl) == 1 && ReadHead(ssl)) {
            // From here the records go to memory, to be cut into pieces.
            BIO* out = BIO_new(BIO_s_mem());
            SSL_set0_wbio(ssl, out);
            if (!reply.empty()) SSL_write(ssl, reply.data(), static_cast<int>(reply.size()));
            SSL_shutdown(ssl);
            char* data = nullptr;
            const long total = BIO_get_mem_data(out, &data);
            for (long at = 0; at < total; at += static_cast<long>(piece)) {
                const size_t n = std::min(piece, static_cast<size_t>(total - at));
                if (send(c, data + at, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n)) break;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        SSL_free(ssl);
        close(c);
    }

private:
    static bool ReadHead(SSL* ssl) {
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos) {
            const int n = SSL_read(ssl, buffer, sizeof buffer);
            if (n <= 0) return false;
            head.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }

    SSL_CTX* ctx_;
    fuzzsupport::LoopbackListener listener_;
};

bool ExpectSuccess(const std::string& reply) {
    ptz::http::ReplyReader reader;
    const auto result = reader.Add(reply.data(), reply.size());
    return result == ptz::http::ReplyReader::kComplete && reader.Status() >= 200 && reader.Status() <= 299;
}

}  // namespace ptz_tls_reply_fuzz
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ptz_tls_reply_fuzz;
    if (size == 0) return 0;
    // The run's own certificate pins, removed at exit.
    static struct PinFolder {
        char path[32] = "/tmp/ptz-tls-fuzz-XXXXXX";
        PinFolder() {
            if (mkdtemp(path) == nullptr) __builtin_trap();
            setenv("XDG_DATA_HOME", path, 1);
        }
        ~PinFolder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } pins;
    static TlsServer server;
    const size_t piece = 1 + data[0] % 23;
    const std::string reply(reinterpret_cast<const char*>(data + 1), size - 1);
    std::thread serving([&] { server.ServeOne(reply, piece); });
    int result = -2;
    {
        CSwivantIV client;
        if (client.Connect("127.0.0.1", server.Port(), 1, nullptr, 0, nullptr, nullptr) == 1) {
            client.SetBaseUrl("/ptz/control.php", nullptr, nullptr);
            result = client.DoPtzControl("ch=1&move=stop", HTTP_GET);
        }
    }
    serving.join();
    if (result != (ExpectSuccess(reply) ? 0 : -1)) __builtin_trap();
    return 0;
}
