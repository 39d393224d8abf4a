/*
 * Links the two namespaces, gives the device end its addresses, then routes the client to them;
 * the first step to fail ends the set-up with its reason.
 */
#include "bench/device_lab.h"

#include "tests/support/process.h"

namespace bench {

std::string SetUpDeviceLab(testsupport::NetnsLab& lab, int devices, const std::string& folder) {
    if (!lab.Ok() || !lab.AddLink("c0", {"10.31.1.2/24"}, "d0", "10.31.1.1/24"))
        return "namespace set-up failed: " + lab.Error();
    std::string batch;
    for (int i = 0; i < devices; ++i)
        batch += "addr add 10.77." + std::to_string((i >> 8) & 0xFF) + "." + std::to_string(i & 0xFF) +
                 "/32 dev d0\n";
    const std::string file = folder + "/addresses";
    testsupport::WriteFile(file, batch);
    if (testsupport::RunProgram({"ip", "-n", lab.DeviceNs(), "-batch", file}) != 0 ||
        !lab.IpInClient({"route", "add", "10.77.0.0/16", "dev", "c0"}))
        return "the device addresses could not be set up";
    return {};
}

}  // namespace bench
