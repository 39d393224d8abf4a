/*
 * Keeps the device table, its index and the remembered accounts in step under one lock, and tells
 * observers about changes. A writing method changes the list and index while holding the lock,
 * releases it, and then calls Notify with a copy of the affected records. The DeviceCtrler
 * commands build on this: they look up the current record, change a field or two in the copy and
 * hand it to Update.
 */
#include "app/devices/device_db.h"

#include <algorithm>

#include "common/text.h"

namespace devices {

void ISubject::Attach(IObserver* observer) {
    // An observer has one subject at a time, so one that is attached anywhere is left as it is.
    if (!observer || observer->IsAttached()) return;
    if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) return;
    observers_.push_back(observer);
    observer->SetSubject(this);
}

void ISubject::Detach(IObserver* observer) {
    if (!observer || !observer->IsAttached()) return;
    auto it = std::find(observers_.begin(), observers_.end(), observer);
    // An observer attached to another subject is not in this list and keeps its link there.
    if (it == observers_.end()) return;
    observers_.erase(it);
    observer->ClearSubject();
}

void ISubject::Notify(int event, const DeviceList* data) {
    // Iterates the live list, so Update must not attach or detach here; DeviceInfoDB overrides
    // this to allow it.
    for (IObserver* observer : observers_)
        if (observer && observer->IsEnabled()) observer->Update(event, data);
}

void DeviceInfoDB::Attach(IObserver* observer) {
    std::lock_guard guard(lock_);
    ISubject::Attach(observer);
}

void DeviceInfoDB::Detach(IObserver* observer) {
    std::lock_guard guard(lock_);
    ISubject::Detach(observer);
}

void DeviceInfoDB::Notify(int event, const DeviceList* data) {
    // A copy of the observer list, so an observer may attach or detach from its Update.
    std::vector<IObserver*> observers;
    {
        std::lock_guard guard(lock_);
        observers = observers_;
    }
    for (IObserver* observer : observers)
        if (observer && observer->IsEnabled()) observer->Update(event, data);
}

bool DeviceInfoDB::Add(const DeviceCommonInfo& record) {
    {
        std::lock_guard guard(lock_);
        // Refuses a device already in the table as well as one beyond the limit; in both cases no
        // observer is called.
        if (devicesIndex_.First(devices_, record) != DeviceIndex::kNone || devices_.size() >= maxDevices_)
            return false;
        devices_.push_back(record);
        devicesIndex_.Insert(devices_.back(), devices_.size() - 1);
    }
    DeviceList list{record};
    Notify(kDeviceAdded, &list);
    return true;
}

bool DeviceInfoDB::Find(const DeviceCommonInfo& record, DeviceCommonInfo& out) {
    std::lock_guard guard(lock_);
    const size_t at = devicesIndex_.First(devices_, record);
    // out is left untouched when there is no match.
    if (at == DeviceIndex::kNone) return false;
    out = devices_[at];
    return true;
}

// False means either that no entry matches or that the matching ones already hold the same data;
// observers then hear nothing.
bool DeviceInfoDB::Update(const DeviceCommonInfo& record) {
    bool changed = false;
    {
        std::lock_guard guard(lock_);
        // The first entry of the same device whose data differs takes the record.
        for (size_t at : devicesIndex_.Matches(devices_, record)) {
            if (devices_[at].Equals(record, false)) continue;
            // The old record leaves the index before it is overwritten, as its data is needed to
            // find its entry. An update may change that data, for instance when an ONVIF check
            // adds a MAC.
            devicesIndex_.Erase(devices_[at], at);
            devices_[at] = record;
            devicesIndex_.Insert(devices_[at], at);
            changed = true;
            // The index has just changed, so the loop does not go on over its matches.
            break;
        }
    }
    if (!changed) return false;
    DeviceList list{record};
    Notify(kDeviceUpdated, &list);
    return true;
}

void DeviceInfoDB::GetDeviceList(DeviceList& out) {
    std::lock_guard guard(lock_);
    out = devices_;
}

size_t DeviceInfoDB::Count() {
    std::lock_guard guard(lock_);
    return devices_.size();
}

// Drops the devices that match nothing in keep; an empty keep clears the table. Remembered
// accounts stay.
void DeviceInfoDB::RemoveAll(const DeviceList& keep) {
    DeviceList removed;
    {
        std::lock_guard guard(lock_);
        const DeviceIndex keepIndex = DeviceIndex::Of(keep);
        DeviceList kept;
        for (DeviceCommonInfo& d : devices_) {
            const bool stays = keepIndex.First(keep, d) != DeviceIndex::kNone;
            (stays ? kept : removed).push_back(std::move(d));
        }
        devices_ = std::move(kept);
        // Removal shifts positions, so the index is rebuilt: when entries 0 and 2 of three stay,
        // the last moves from 2 to 1.
        devicesIndex_ = DeviceIndex::Of(devices_);
    }
    if (!removed.empty()) Notify(kDevicesRemoved, &removed);
}

void DeviceInfoDB::RememberCredentials(const DeviceCommonInfo& record) {
    std::lock_guard guard(lock_);
    const size_t at = rememberedIndex_.First(remembered_, record);
    if (at != DeviceIndex::kNone) {
        rememberedIndex_.Erase(remembered_[at], at);
        remembered_[at] = record;
        rememberedIndex_.Insert(remembered_[at], at);
        return;
    }
    // A full list still replaces known records, above, but takes no new ones.
    if (remembered_.size() < maxDevices_) {
        remembered_.push_back(record);
        rememberedIndex_.Insert(remembered_.back(), remembered_.size() - 1);
    }
}

// Fills the account into the caller's record, not into the table.
bool DeviceInfoDB::ApplyRememberedCredentials(DeviceCommonInfo& record) {
    std::lock_guard guard(lock_);
    const size_t at = rememberedIndex_.First(remembered_, record);
    if (at == DeviceIndex::kNone) return false;
    record.SetUserName(remembered_[at].GetUserName().c_str());
    record.SetPassword(remembered_[at].GetPassword().c_str());
    return true;
}

void DeviceCtrler::SetCredentials(const DeviceCommonInfo& device, const std::wstring& user,
                                  const std::wstring& password) {
    DeviceCommonInfo stored;
    if (!table_->Find(device, stored)) return;
    stored.SetUserName(common::WideToAnsi(user).c_str());
    stored.SetPassword(common::WideToAnsi(password).c_str());
    table_->Update(stored);
    // Remembered even when Update found nothing new, so the account outlasts the removal of the
    // device from the table.
    table_->RememberCredentials(stored);
}

void DeviceCtrler::ResetCheckState(const DeviceCommonInfo& device) {
    DeviceCommonInfo stored;
    if (!table_->Find(device, stored)) return;
    // Leaves checkPending alone; RequestCheck is what asks for a new check.
    stored.checkState = -1;
    table_->Update(stored);
}

void DeviceCtrler::RequestCheck(const DeviceCommonInfo& device) {
    DeviceCommonInfo stored;
    if (!table_->Find(device, stored)) return;
    // DeviceChecker picks the record up in its next round and clears the flag when it writes a
    // result.
    stored.checkPending = true;
    table_->Update(stored);
}

}  // namespace devices
