/*
 * Fills a camera's identity and its IP settings from the key and value pairs of a recorder reply.
 * Each Read returns 0 before it touches a field when LoadCamera gives no tokens, so fields of two
 * replies never mix.
 */
#include "nvr/cameras/camera_device.h"

namespace nvr {

int CDevice::Read(const std::string& address, int port, const std::string& user,
                  const std::string& password) {
    const auto tokens = LoadCamera(kCameraDeviceCode, address, port, user, password);
    if (tokens == nullptr) return 0;
    vendor = FindValue(tokens.get(), "vendor");
    model = FindValue(tokens.get(), "model");
    ptzSupport = FindInt(tokens.get(), "ptz_support");
    return 1;
}

int CNetwork::Read(const std::string& address, int port, const std::string& user,
                   const std::string& password) {
    const auto tokens = LoadCamera(kCameraNetworkCode, address, port, user, password);
    if (tokens == nullptr) return 0;
    token = FindValue(tokens.get(), "network_token");
    dhcp = FindInt(tokens.get(), "network_dhcp");
    ip = FindValue(tokens.get(), "network_ip");
    mask = FindValue(tokens.get(), "network_mask");
    gateway = FindValue(tokens.get(), "network_gateway");
    return 1;
}

// Takes the same five fields that operator== compares, so a copy equals its source; the base class
// part stays the target's own.
void CNetwork::CopyFrom(const CNetwork& other) {
    token = other.token;
    dhcp = other.dhcp;
    ip = other.ip;
    mask = other.mask;
    gateway = other.gateway;
}

}  // namespace nvr
