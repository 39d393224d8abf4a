/*
 * Gives a new connection record its defaults, and keeps a connection object's keep time in an
 * atomic.
 */
#include "ptz/ptz_types.h"

_connect_info::_connect_info()
    : host(nullptr),
      port(7000),
      user(nullptr),
      password(nullptr),
      channel(1),
      cgi_path(nullptr),
      protocol_id(PTZ_VENTORA_II),
      dome_address(1),
      baud_rate(9600),
      data_bits(8),
      parity(0),
      stop_bits(1),
      onvif_address(nullptr),
      onvif_profile(nullptr),
      proxy_host(nullptr),
      proxy_port(0),
      proxy_user(nullptr),
      proxy_password(nullptr) {}

CPTZInterface::CPTZInterface() : keepTime_(0) {}

// std::atomic cannot be copied, so copying loads the other object's time and stores it here.
CPTZInterface::CPTZInterface(const CPTZInterface& other) : keepTime_(other.GetKeepTime()) {}

CPTZInterface& CPTZInterface::operator=(const CPTZInterface& other) {
    SetKeepTime(other.GetKeepTime());
    return *this;
}

int64_t CPTZInterface::GetKeepTime() const {
    // Relaxed order is enough for a lone number: no other data is published with it.
    return keepTime_.load(std::memory_order_relaxed);
}

void CPTZInterface::SetKeepTime(int64_t seconds) {
    keepTime_.store(seconds, std::memory_order_relaxed);
}
