/*
 * Gives record filters one interface, so that code holding a filter can apply, copy and compare it
 * without knowing its concrete type. A derived class supplies Match, and the inherited Apply runs
 * it over a list. The criteria are members set by the constructor, and Clone builds a new filter
 * from them.
 */
#pragma once
// Which records a view shows: address range, shown model, ONVIF, user group.

#include <cstdint>
#include <memory>
#include <string>

#include "app/devices/device_db.h"

namespace devices {

class IDeviceFilter {
public:
    explicit IDeviceFilter(int kind) : kind_(kind) {}
    virtual bool Apply(const DeviceList& input, DeviceList& output) const;
    virtual bool Match(const DeviceCommonInfo& record) const = 0;
    virtual ~IDeviceFilter() = default;
    virtual std::unique_ptr<IDeviceFilter> Clone() const = 0;
    virtual bool IsEqual(const IDeviceFilter& other) const = 0;
    int Kind() const { return kind_; }

private:
    // Must differ between derived classes, since IsEqual casts on the strength of this number
    // alone; 0, 3, 4 and 5 are taken here.
    int kind_;
};

// Host-order IPv4 number of a dotted address; all ones for an invalid or empty text.
uint32_t AddressNumber(const std::wstring& address);

class DeviceIPFilter : public IDeviceFilter {
public:
    DeviceIPFilter(const std::wstring& from, const std::wstring& to);
    bool Match(const DeviceCommonInfo& record) const override;
    std::unique_ptr<IDeviceFilter> Clone() const override;
    bool IsEqual(const IDeviceFilter& other) const override;

private:
    // Clone and IsEqual work on the texts, and Match compares the numbers below. The constructor
    // derives the numbers from the texts, so neither pair may be changed without the other.
    std::wstring fromText_, toText_;
    uint32_t from_, to_;
};

class CustomerModelNameFilter : public IDeviceFilter {
public:
    explicit CustomerModelNameFilter(const std::wstring& model) : IDeviceFilter(3), model_(model) {}
    bool Match(const DeviceCommonInfo& record) const override;
    std::unique_ptr<IDeviceFilter> Clone() const override;
    bool IsEqual(const IDeviceFilter& other) const override;

private:
    std::wstring model_;
};

class OnvifDeviceFilter : public IDeviceFilter {
public:
    OnvifDeviceFilter() : IDeviceFilter(4) {}
    bool Match(const DeviceCommonInfo& record) const override { return record.onvif != 0; }
    std::unique_ptr<IDeviceFilter> Clone() const override;
    bool IsEqual(const IDeviceFilter& other) const override { return other.Kind() == Kind(); }
};

class DeviceMatchFilter : public IDeviceFilter {
public:
    explicit DeviceMatchFilter(const DeviceList& devices) : IDeviceFilter(5), devices_(devices) {}
    bool Match(const DeviceCommonInfo& record) const override;
    std::unique_ptr<IDeviceFilter> Clone() const override;
    bool IsEqual(const IDeviceFilter& other) const override;

private:
    DeviceList devices_;
};

}  // namespace devices
