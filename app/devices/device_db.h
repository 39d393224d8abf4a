/*
 * Declares a lockable device table, the observer link through which views follow it, and a small
 * command class on top. Records go in and come out by copy, so callers hold no reference into the
 * table and change a device by Find, edit and Update. A generation number lets long-running work
 * notice that the table it started from is no longer current.
 */
#pragma once
// The table of discovered devices with its observers. Observers are told on
// the writing thread, after the table's lock is released, with copies of the
// records that are valid during the call only.

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "app/devices/device_index.h"
#include "app/devices/device_info.h"

namespace devices {

// Tells an observer what happened to the records in the list passed along: one record for an add
// or update, one or more for a removal.
enum DeviceEvent { kDeviceAdded = 2024, kDeviceUpdated = 2025, kDevicesRemoved = 2026 };

using DeviceList = std::vector<DeviceCommonInfo>;

class ISubject;

// The subject sets and clears the link in Attach and Detach. Both fields are atomic because Notify
// reads them on whichever thread writes to the table.
class IObserver {
public:
    virtual void SetSubject(ISubject* subject) { subject_.store(subject); }
    virtual void ClearSubject() { subject_.store(nullptr); }
    virtual void Update(int event, const DeviceList* data) {}
    virtual ~IObserver() = default;
    virtual void SetEnabled(bool on) { enabled_.store(on); }
    virtual bool IsEnabled() const { return enabled_.load(); }
    virtual bool IsAttached() const { return subject_.load() != nullptr; }
    virtual ISubject* GetSubject() const { return subject_.load(); }

private:
    std::atomic<ISubject*> subject_{nullptr};
    std::atomic<bool> enabled_{true};
};

class ISubject {
public:
    virtual ~ISubject() = default;
    virtual void SetEnabled(int on) { enabled_ = on; }
    virtual bool IsEnabled() const { return enabled_ != 0; }
    virtual void Attach(IObserver* observer);
    virtual void Detach(IObserver* observer);
    virtual void Notify(int event, const DeviceList* data);

protected:
    // Not owned: an observer must outlive its attachment and any Notify still running.
    std::vector<IObserver*> observers_;
    int enabled_ = 1;
};

class DeviceInfoDB : public ISubject {
public:
    // The table grows only by real devices; beyond this many, new ones are not added.
    static constexpr size_t kMaxDevices = 65536;

    // A smaller limit also caps the remembered accounts: with 2, a third device is refused in both
    // lists.
    explicit DeviceInfoDB(size_t maxDevices = kMaxDevices) : maxDevices_(maxDevices) {}
    ~DeviceInfoDB() override = default;
    DeviceInfoDB(const DeviceInfoDB&) = delete;
    DeviceInfoDB& operator=(const DeviceInfoDB&) = delete;

    void Attach(IObserver* observer) override;
    void Detach(IObserver* observer) override;
    void Notify(int event, const DeviceList* data) override;

    bool Add(const DeviceCommonInfo& record);
    bool Find(const DeviceCommonInfo& record, DeviceCommonInfo& out);
    bool Update(const DeviceCommonInfo& record);
    void GetDeviceList(DeviceList& out);
    void RemoveAll(const DeviceList& keep);
    size_t Count();
    void RememberCredentials(const DeviceCommonInfo& record);
    bool ApplyRememberedCredentials(DeviceCommonInfo& record);

    int Generation() const { return generation_.load(); }
    int IncrementGeneration() { return ++generation_; }

private:
    const size_t maxDevices_;
    // Guards both lists, both indexes and the observer list; the generation is atomic and needs no
    // lock.
    std::recursive_mutex lock_;
    DeviceList devices_;
    // Holds positions in devices_, so the two must change together under the lock.
    DeviceIndex devicesIndex_;
    DeviceList remembered_;
    DeviceIndex rememberedIndex_;
    // Compared by DeviceChecker before it writes: a check begun at 4 is discarded once this reads
    // 5.
    std::atomic<int> generation_{0};
};

// The views' commands on one device of the table.
class DeviceCtrler {
public:
    explicit DeviceCtrler(DeviceInfoDB* table) : table_(table) {}
    virtual ~DeviceCtrler() = default;

    void SetCredentials(const DeviceCommonInfo& device, const std::wstring& user,
                        const std::wstring& password);
    void ResetCheckState(const DeviceCommonInfo& device);
    void RequestCheck(const DeviceCommonInfo& device);

private:
    // Not owned; the table must outlive the controller.
    DeviceInfoDB* table_;
};

}  // namespace devices
