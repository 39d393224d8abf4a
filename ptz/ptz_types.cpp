#include "ptz/ptz_types.h"

_connect_info::_connect_info() = default;

CPTZInterface::CPTZInterface() : keepTime_(0) {}

CPTZInterface::CPTZInterface(const CPTZInterface& other) : keepTime_(other.GetKeepTime()) {}

CPTZInterface& CPTZInterface::operator=(const CPTZInterface& other) {
    SetKeepTime(other.GetKeepTime());
    return *this;
}

int64_t CPTZInterface::GetKeepTime() const {
    return keepTime_.load(std::memory_order_relaxed);
}

void CPTZInterface::SetKeepTime(int64_t seconds) {
    keepTime_.store(seconds, std::memory_order_relaxed);
}
