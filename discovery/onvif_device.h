#pragma once
// The ONVIF searcher: WS-Discovery Probes to 239.255.255.250:3702 from every
// local address, the ProbeMatches that answer them handed on unchanged; the
// direct query and the maintenance operations through the ONVIF client.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "discovery/device_info.h"
#include "discovery/uni_cast_socket.h"

namespace scoutline {

// The two Probe texts, for the given message identifier ("uuid:" + lower-case UUID).
std::string FormatDeviceProbe(const std::string& messageId);
std::string FormatTransmitterProbe(const std::string& messageId);
// "uuid:" and a fresh random UUID in lower case.
std::string NewMessageId();

// Which reply datagrams are passed on: well-formed SOAP whose RelatesTo names
// one of the last probes sent, at most kMaxRepliesPerProbe to each.
class ProbeReplyFilter {
public:
    static constexpr size_t kRemembered = 4;  // the probes of this cycle and the one before
    static constexpr int kMaxRepliesPerProbe = 1024;

    void Sent(const std::string& messageId);
    bool Accept(const char* data, size_t length);
    void Clear();

private:
    struct Outstanding {
        std::string id;
        int replies = 0;
    };
    std::mutex lock_;
    std::deque<Outstanding> outstanding_;
};

class COnvifDevice : public _IDeviceInfo, public CUniCastSocket {
public:
    static constexpr int kAlreadyStarted = 1056;
    static constexpr int kNoDeviceList = 120;
    // The record handed to the collector: the datagram, a zero byte, the
    // sender's IPv4 address as text and another zero byte.
    static constexpr size_t kRecordSize = kReceiveBufferSize + 32;

    COnvifDevice();
    ~COnvifDevice() override;

    int GetDeviceInfo(const DeviceQuery& query, int flags, DeviceQueryResult* result) override;
    int Start(unsigned interval, SearcherResultCallback collector, CScoutline* context) override;
    int Stop() override;
    int GetDeviceList(std::string& text) override;

    void OnReceive(const char* data, int length, int error) override;

private:
    void ProbeThread();
    // False when stop was signalled during the wait.
    bool WaitInterval();
    bool SendProbe(bool transmitter);

    bool started_ = false;
    unsigned interval_ = 10000;
    std::thread probeThread_;
    std::mutex stopLock_;
    std::condition_variable stopSignal_;
    bool stopRequested_ = false;
    std::mutex collectorLock_;  // started state, collector and the record
    SearcherResultCallback collector_ = nullptr;
    CScoutline* context_ = nullptr;
    ProbeReplyFilter filter_;
    char record_[kRecordSize] = {};
};

// The ONVIF maintenance operations; each returns the ONVIF client's result (0 success).
int OnvifDeviceReboot(const char* serviceAddress, const char* user, const char* password);
int OnvifDeviceFactoryDefault(const char* serviceAddress, const char* user, const char* password);
int OnvifDeviceReset(const char* serviceAddress, const char* user, const char* password);
// kNoMatchingAddress when no enabled interface has presentAddress as a manual IPv4 address.
constexpr int kNoMatchingAddress = -1;
int OnvifDeviceAssignIP(const char* newAddress, const char* serviceAddress, const char* user,
                        const char* password, const char* presentAddress);

}  // namespace scoutline
