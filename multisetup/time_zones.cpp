// The time zones of the Pardeen page, in the order whose index the devices take.

#include "common/device_time_zones.h"
#include "multisetup/quick_setup_pages.h"

namespace multisetup {

const std::vector<QString>& CMultiQuickSetupPD::TimeZones() {
    static const std::vector<QString> zones = [] {
        std::vector<QString> list;
        for (const char* zone : common::kDeviceTimeZones)
            list.push_back(QString::fromLatin1(zone));
        return list;
    }();
    return zones;
}

}  // namespace multisetup
