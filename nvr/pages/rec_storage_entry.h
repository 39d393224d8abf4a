#pragma once
// One storage of the recorder as the storage page lists it (a disk, a USB
// disk or stick, an optical drive or a network share), read from the
// "storage<N>_" keys of the list reply, and what the page derives from it:
// the row texts, the share path forms and the duplicate-share test.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "nvr/core/date_time.h"

namespace nvr {

enum StorageType : int {
    kStorageSataHdd = 1,
    kStorageNas = 2,
    kStorageUsbHdd = 3,
    kStorageUsbStick = 4,
    kStorageCdRom = 5,
    kStorageUsbCdRom = 6,
};

enum StorageStatus : int {
    kStorageUnformatted = 1,
    kStorageFormatting = 2,
    kStorageFormatted = 3,
    kStorageDisconnected = 4,
    kStorageUnmounted = 6,
};

enum NasType : int { kNasCifs = 1, kNasNfs = 2 };

// The most storages the recorder lists.
inline constexpr int kMaxStorages = 100;

struct StorageEntry {
    std::string name;
    std::string model;
    std::int64_t capacity = 0;  // kilobytes
    int type = 0;
    int use = 0;
    int status = 0;
    int temperatureState = 0;  // 0 none, 1 good, 2 bad
    int temperature = 0;       // degrees Celsius
    int smart = 0;             // 0 none, 1 good, 2 bad
    int badState = 0;
    int badPercent = 0;
    int recording = 0;  // nonzero: the recorder writes to it now
    SystemTime firstRecording;
    SystemTime lastRecording;
    int nasType = 0;
    std::string address;
    std::string path;  // a share's path in its sending form
    std::string user;
    std::string password;
    int unmounted = 0;    // USB disks only: 1 unmounted
    bool added = false;   // a share made on the page, not yet the recorder's
    int origin = -1;      // its place in the list as read, while the page holds it
    bool marked = false;  // its edits met another client's change at the last save

    bool IsShare() const { return type == kStorageNas; }
    bool IsUnmountedUsbDisk() const { return type == kStorageUsbHdd && unmounted == 1; }
};

// The value of a key of the list reply ("" when absent).
using StorageValueOf = std::function<const std::string&(const std::string& key)>;

// Storage n (from 1): every "storage<n>_" key, numbers as decimal values,
// "current_mount" only for a USB disk; a date or time that does not split
// into exactly three parts stays zero.
StorageEntry ReadStorageEntry(int n, const StorageValueOf& valueOf);

// The use, status and health words, English until Translate replaces them by
// the language strings (empty where the table lacks one).
class StorageTexts {
public:
    StorageTexts();
    void Translate(const std::function<std::wstring(int id)>& languageString);

    // Empty for a value beyond its table.
    std::wstring Use(int use) const;
    std::wstring Status(int status) const;
    // Every use and every status text, in table order.
    const std::array<std::wstring, 7>& Uses() const { return use_; }
    const std::array<std::wstring, 8>& Statuses() const { return status_; }
    std::wstring Health(int health) const;
    static std::wstring Type(int type);

private:
    std::array<std::wstring, 7> use_;
    std::array<std::wstring, 8> status_;
    std::array<std::wstring, 3> health_;
};

// "%.1f %s" of the kilobytes in KBytes, MBytes, GBytes or TBytes, stepping
// while the next unit gives at least 1; "" from 1024 TBytes on.
std::wstring FormatCapacity(std::int64_t kilobytes);

// The eight column texts of storage n (its number marked " *" while its edits wait for a second save).
std::vector<std::wstring> StorageRowTexts(int n, const StorageEntry& entry, const StorageTexts& texts);

// A share path as the recorder takes it: for CIFS '/' read as '\' and the
// parts joined by two backslashes, for NFS '\' read as '/' and the parts
// joined by '/'; empty parts dropped. Another NAS type keeps the path.
std::string SendingSharePath(const std::string& path, int nasType);
// The same for showing: CIFS parts joined by one backslash.
std::string DisplaySharePath(const std::string& path, int nasType);

// Another share than entries[skip] with the candidate's address and path,
// without regard to case.
bool IsDuplicateNas(const std::vector<StorageEntry>& entries, const StorageEntry& candidate, int skip);

// The values a save can change or the recorder reports differ: name,
// address and path without regard to case, the others exactly.
bool StorageValuesDiffer(const StorageEntry& a, const StorageEntry& b);

// The share fields a save sends: a share is one unit.
inline constexpr std::tuple kShareFields{&StorageEntry::name,    &StorageEntry::model, &StorageEntry::nasType,
                                         &StorageEntry::address, &StorageEntry::path,  &StorageEntry::user,
                                         &StorageEntry::password};
// The same share in two lists: by its name (exact) when it has one, else by address and path.
bool SameShare(const StorageEntry& a, const StorageEntry& b);

}  // namespace nvr
