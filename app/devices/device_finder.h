#pragma once
// Turns the discovery library's reports into records of the device table.
// The library's callback only queues; the finder thread hands each queued
// text to a thread pool whose jobs parse it and write the table.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "app/devices/device_db.h"
#include "app/devices/device_settings.h"
#include "app/devices/model_list_db.h"

class CScoutline;

namespace devices {

struct QueuedReply {
    unsigned type = 0;
    std::string text;
    std::string sender;  // WS-Discovery: the IPv4 address the datagram came from
    int generation = 0;
};

// The WS-Discovery fields the finder reads from a ProbeMatch.
struct ProbeMatchInfo {
    std::string endpoint;
    std::string serviceUrl;  // the first XAddrs address whose host is the sender
    std::string host;
};
// False when the text is not a ProbeMatch with an XAddrs address on the sender's host.
bool ReadProbeMatch(const std::string& text, const std::string& sender, ProbeMatchInfo& out);
// The endpoint is a UUID URN whose last group is a MAC address with the maker's OUI.
bool IsVendorEndpoint(const std::string& endpoint);

class DeviceFinder {
public:
    static constexpr size_t kMaxQueued = 65536;

    DeviceFinder(DeviceInfoDB* table, DeviceSettings settings,
                 const std::wstring& modelListPath = L"ModelList.xml");
    virtual ~DeviceFinder();
    DeviceFinder(const DeviceFinder&) = delete;
    DeviceFinder& operator=(const DeviceFinder&) = delete;

    bool Start(unsigned type);
    bool Stop();
    bool Running() const { return run_.load(); }

    static void OnScoutlineReply(unsigned int type, char* text, long user);
    bool QueueReply(const char* text, unsigned type, int generation, const std::string& sender = {});
    bool DequeueReply(QueuedReply& out);
    size_t QueueLength();

    void ParseVendorInfoReply(const std::string& text, int generation);
    void ParseWsDiscoveryReply(const std::string& text, const std::string& sender, int generation);
    bool AddDevice(const DeviceCommonInfo& record, int generation);
    bool UpdateDevice(const DeviceCommonInfo& record, int generation);

    const ModelListDB& Models() const { return models_; }
    // The discovery library's handle, for the views' commands by MAC address.
    CScoutline* Handle() const { return handle_; }

private:
    void ThreadProc();

    DeviceInfoDB* table_;
    DeviceSettings settings_;
    CScoutline* handle_ = nullptr;
    ModelListDB models_;
    std::thread thread_;
    std::mutex queueLock_;
    std::condition_variable queued_;
    std::deque<QueuedReply> queue_;
    std::atomic<bool> run_{false};
};

}  // namespace devices
