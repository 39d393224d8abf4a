#pragma once
// The state behind one COnvifManage: where the device is, its account, the
// connection, and the responses handed out so far.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "onvif/soap.h"
#include "onvif/transport.h"

namespace onvif {

// The services whose addresses a device names.
enum class Service { Media, Imaging, Ptz };

class Session {
public:
    explicit Session(int timeoutSeconds);

    int Open(const char* address, const char* user, const char* password, const char* proxyHost,
             uint16_t proxyPort, const char* proxyUser, const char* proxyPassword);
    void CloseSocket();
    void Close();

    // How the caller spends each exchange's wait (see COnvifManage::SetExchangeWait).
    using ExchangeWait =
        std::function<bool(const std::function<void()>& exchange, const std::function<void()>& giveUp)>;
    void SetExchangeWait(ExchangeWait wait) { wait_ = std::move(wait); }

    // Sends one request and reads its reply into reply. With authenticate and
    // an account, the request carries a UsernameToken dated by the device's
    // clock; a refusal is tried once more when the device's clock, known from
    // before this call, turns out to have moved. The clock is read at most
    // once per call. Returns an OnvifResult; LastError() says what failed.
    int Call(const std::string& url, const std::string& action, const Request& request, Reply& reply,
             bool authenticate);
    // Asks the device's time without the account and remembers its offset
    // from ours; reply holds the answer.
    int ReadClock(Reply& reply);

    const std::string& DeviceUrl() const { return deviceUrl_; }
    // The device service address with its host replaced by the one Open was
    // given, when they differ: the account goes to no other host.
    int ReAim(const std::string& url, std::string& aimed);

    // The address found for a service in this session; empty until then.
    std::string& ServiceUrl(Service service) { return serviceUrls_[static_cast<int>(service)]; }
    const std::string& LastError() const { return lastError_; }
    int Fail(int result, const std::string& why);
    void Succeeded() { lastError_.clear(); }

    // Keeps a response alive until the session ends and returns it.
    template <typename T>
    T* Keep(T&& value) {
        auto kept = std::make_shared<T>(std::move(value));
        kept_.push_back(kept);
        return kept.get();
    }

private:
    int Exchange(const std::string& url, const std::string& action, const std::string& envelope,
                 Reply& reply);
    // The offset to date tokens with: the one known for the device, else read
    // now (readNow tells which).
    int ClockOffset(long long& offset, bool& readNow);
    int RefreshClock(long long& offset);
    // The request with a fresh token dated by our clock plus offset.
    bool Sign(const Request& request, long long offset, std::string& envelope);

    Transport transport_;
    ExchangeWait wait_;
    std::atomic<bool> open_{false};
    std::string deviceUrl_;
    std::string deviceKey_;   // scheme://host:port, for the device's clock
    std::string deviceHost_;  // as it stands in the address (IPv6 in brackets)
    std::string user_;        // UTF-8
    std::string password_;    // UTF-8
    std::string serviceUrls_[3];
    std::string lastError_;
    std::vector<std::shared_ptr<void>> kept_;
};

}  // namespace onvif
