#pragma once
// What the driver knows of its searchers: the searcher interface, the direct
// query input, the collector signature and the per-kind slot.

#include <string>

#include "discovery/scoutline.h"

namespace scoutline {

constexpr int kKindCount = 7;
constexpr int kVardexKind = 0;
constexpr int kOnvifKind = 6;

struct DeviceQuery {
    std::wstring host;
    int port = 0;
    std::wstring user;
    std::wstring password;
    int https = 0;
    std::wstring proxyHost;  // empty: no proxy
    int proxyPort = 0;
    std::wstring proxyUser;
    std::wstring proxyPassword;
};

typedef void (*SearcherResultCallback)(int kind, const void* data, unsigned length, int changeState,
                                       CScoutline* context);

// Change states handed to the collector.
enum ChangeState { kNewDevice = 1, kChangedDevice = 2, kUnchangedDevice = 3 };

// One searcher per device kind; each speaks one discovery protocol on its own threads.
class _IDeviceInfo {
public:
    explicit _IDeviceInfo(int kind) : kindIndex(kind) {}
    virtual ~_IDeviceInfo() = default;
    _IDeviceInfo(const _IDeviceInfo&) = delete;
    _IDeviceInfo& operator=(const _IDeviceInfo&) = delete;

    virtual int GetDeviceInfo(const DeviceQuery& query, int flags, DeviceQueryResult* result) = 0;
    // 0 started, -1 no thread, non-zero when it runs already.
    virtual int Start(unsigned interval, SearcherResultCallback collector, CScoutline* context) = 0;
    // 1 when it was not running, else 0 once its threads have ended.
    virtual int Stop() = 0;
    virtual int GetDeviceList(std::string& text) = 0;

    const int kindIndex;
};

class CDevParams {
public:
    virtual ~CDevParams() = default;

    _IDeviceInfo* searcher = nullptr;
    char text[8192] = {};  // last record of this kind, valid during the callback only
};

// The searcher factory: kinds without a searcher in this build leave the slot empty.
void CreateSearcher(CDevParams& slot, int kind);
// Destroys (and so stops) the slot's searcher; an unknown kind index is left alone.
void DeleteSearcher(CDevParams& slot);
// The collector of every searcher: formats the kind's record and calls the caller's callback.
void CollectDeviceResult(int kind, const void* data, unsigned length, int changeState, CScoutline* context);

}  // namespace scoutline
