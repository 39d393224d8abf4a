#pragma once
// The searcher of the maker's devices: probes every 3000 ms from every active
// adapter, keeps the devices heard by MAC and reports every reply; sends the
// maintenance and assign-IP commands by MAC.

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "discovery/device_info.h"
#include "discovery/model_list.h"
#include "discovery/uni_cast_socket.h"
#include "discovery/vardex_packet.h"
#include "discovery/vardex_query.h"

namespace scoutline {

class CVardexDevice : public _IDeviceInfo, public CUniCastSocket {
public:
    static constexpr unsigned kProbePeriodMs = 3000;

    CVardexDevice();
    // Tests give their own OEM tables and model list places.
    CVardexDevice(const OemTables& oem, const std::string& sharedDataFolder,
                  const std::string& programFolder);
    ~CVardexDevice() override;

    int GetDeviceInfo(const DeviceQuery& query, int flags, DeviceQueryResult* result) override;
    int Start(unsigned interval, SearcherResultCallback collector, CScoutline* context) override;
    int Stop() override;
    int GetDeviceList(std::string& text) override;

    int AssignIP(const char* mac, const char* presentAddress, const char* newAddress, const char* subnetMask,
                 const char* gateway);
    // Two passes of the 740 bytes from every socket; 0 when the second pass went out everywhere.
    int SendCommand(const DiscoveryPacket& packet);

    void OnReceive(const char* data, int length, int error) override;

    const DiscoveryModelList& ModelList() const { return modelList_; }
    // Tests give their own generation lists and model codes.
    void SetModelTables(const VardexModelTables& tables) { modelTables_ = &tables; }

private:
    void ProbeThread();
    // False when stop was signalled during the wait.
    bool WaitPeriod();

    bool started_ = false;
    const unsigned period_ = kProbePeriodMs;
    std::thread probeThread_;
    std::mutex stopLock_;
    std::condition_variable stopSignal_;
    bool stopRequested_ = false;
    SearcherResultCallback collector_ = nullptr;
    CScoutline* context_ = nullptr;
    std::mutex deviceLock_;  // device map, started state and collector
    VardexDeviceMap devices_;
    DiscoveryModelList modelList_;
    const OemTables& oem_;
    const VardexModelTables* modelTables_ = &BuiltInModelTables();
};

int SendMaintenanceCommand(CVardexDevice* searcher, int command, const char* mac, const char* presentAddress);

}  // namespace scoutline
