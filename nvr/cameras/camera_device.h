#pragma once
// A camera's identity (read code 1010202) and its own IP settings (1010211).
// Texts compare exactly: a change of case counts.

#include <string>

#include "nvr/cameras/camera_protocol.h"

namespace nvr {

class CDevice : public COnvifParser {
public:
    using COnvifParser::COnvifParser;
    // 1 with every field replaced, or 0 with the old values kept.
    int Read(const std::string& address, int port, const std::string& user,
             const std::string& password) override;
    bool operator==(const CDevice& other) const {
        return vendor == other.vendor && model == other.model && ptzSupport == other.ptzSupport;
    }

    std::string vendor;
    std::string model;
    int ptzSupport = 0;
};

class CNetwork : public COnvifParser {
public:
    using COnvifParser::COnvifParser;
    // 1 with every field replaced, or 0 with the old values kept.
    int Read(const std::string& address, int port, const std::string& user,
             const std::string& password) override;
    void CopyFrom(const CNetwork& other);
    bool operator==(const CNetwork& other) const {
        return token == other.token && dhcp == other.dhcp && ip == other.ip && mask == other.mask &&
               gateway == other.gateway;
    }

    std::string token;
    int dhcp = 0;  // 1: the address from DHCP, 0: fixed
    std::string ip;
    std::string mask;
    std::string gateway;
};

}  // namespace nvr
