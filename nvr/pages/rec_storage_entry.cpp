/*
 * Turns the flat key values of one storage into a StorageEntry and derives from it what the list
 * shows and what shares are compared by. ReadStorageEntry fetches the values through a callback;
 * StorageRowTexts then builds the columns from the entry, FormatCapacity and the words in
 * StorageTexts, which stay English until Translate is called. The path functions split a share
 * path and join it again for sending or showing. The free functions keep no state between calls.
 */
#include "nvr/pages/rec_storage_entry.h"

#include <cstdlib>

#include "nvr/core/text.h"
#include "nvr/core/tokens.h"
#include "nvr/pages/page_controls.h"

namespace nvr {

namespace {

// The three id tables run parallel to use_, status_ and health_: a value's position is its index
// in both. Translate loops over the sizes of those arrays, so a table shorter than its array would
// be read past its end.
constexpr int kStorageUseStrings[] = {288, 268, 270, 50, 49, 437, 295};
constexpr int kStorageStatusStrings[] = {0, 289, 290, 291, 292, 295, 443, 293};
constexpr int kStorageHealthStrings[] = {293, 294, 295};
const wchar_t* const kStorageTypeTexts[] = {L"SATA HDD",  L"NAS",    L"USB HDD",
                                            L"USB STICK", L"CD-ROM", L"USB CD-ROM"};
const wchar_t* const kCapacityUnits[] = {L"KBytes", L"MBytes", L"GBytes", L"TBytes"};

// Three decimal fields of a text split at sep; false (fields untouched) otherwise.
bool ReadStorageTriple(const std::string& text, const char* sep, int& a, int& b, int& c) {
    CStrListA parts;
    // The count is checked before a field is assigned: "2024-05-17" gives 2024, 5 and 17, while
    // "2024-05" has two parts and changes nothing.
    if (parts.Split(text, sep) != 3) return false;
    a = IntOfValue(parts.GetAt(0));
    b = IntOfValue(parts.GetAt(1));
    c = IntOfValue(parts.GetAt(2));
    return true;
}

SystemTime ReadStorageTime(const std::string& date, const std::string& time) {
    SystemTime out;
    ReadStorageTriple(date, "-", out.year, out.month, out.day);
    ReadStorageTriple(time, ":", out.hour, out.minute, out.second);
    return out;
}

template <size_t N>
std::wstring StorageTextAt(const std::array<std::wstring, N>& table, int index) {
    // The sign is tested before the cast, since -1 as size_t would be a huge index.
    return index >= 0 && index < static_cast<int>(N) ? table[static_cast<size_t>(index)] : std::wstring();
}

// The path's parts at the protocol's separator, the other slash read as it.
std::vector<std::string> SharePathParts(std::string path, int nasType) {
    // Mixed slashes are made one kind before splitting, so for CIFS "media/cam\day" gives media,
    // cam and day.
    const char separator = nasType == kNasCifs ? '\\' : '/';
    const char other = nasType == kNasCifs ? '/' : '\\';
    for (char& c : path)
        if (c == other) c = separator;
    CStrListA parts;
    parts.Split(path, std::string(1, separator).c_str());
    return parts.Items();
}

std::string JoinSharePath(const std::string& path, int nasType, const char* cifsJoint) {
    if (nasType != kNasCifs && nasType != kNasNfs) return path;
    const char* joint = nasType == kNasCifs ? cifsJoint : "/";
    std::string out;
    // The joint goes between parts, so the result has no separator at either end. Since empty
    // parts are dropped, a path already in its sending form comes out of SendingSharePath
    // unchanged, and DisplaySharePath brings its doubled backslashes down to one.
    for (const std::string& part : SharePathParts(path, nasType))
        out += (out.empty() ? "" : joint) + part;
    return out;
}

}  // namespace

StorageEntry ReadStorageEntry(int n, const StorageValueOf& valueOf) {
    const std::string prefix = "storage" + std::to_string(n) + "_";
    // The written return type passes on valueOf's reference; without it the lambda would return a
    // copy of each string.
    const auto text = [&](const char* suffix) -> const std::string& { return valueOf(prefix + suffix); };
    const auto number = [&](const char* suffix) { return IntOfValue(text(suffix)); };
    StorageEntry entry;
    entry.name = text("name");
    entry.model = text("model");
    // Parsed as 64 bits because kilobytes outgrow a 32-bit int: 4 TBytes are 4294967296. Empty
    // text gives 0.
    entry.capacity = std::strtoll(text("capacity").c_str(), nullptr, 10);
    entry.type = number("type");
    entry.use = number("use");
    entry.status = number("status");
    entry.temperatureState = number("temperature_status");
    entry.temperature = number("temperature_celsius");
    entry.smart = number("smart");
    entry.badState = number("bad_status");
    entry.badPercent = number("bad_percent");
    entry.recording = number("current_recording");
    entry.firstRecording = ReadStorageTime(text("start_dt"), text("start_tm"));
    entry.lastRecording = ReadStorageTime(text("end_dt"), text("end_tm"));
    entry.nasType = number("nas_type");
    entry.address = text("address");
    entry.path = text("path");
    entry.user = text("id");
    entry.password = text("pw");
    if (entry.type == kStorageUsbHdd) entry.unmounted = number("current_mount");
    return entry;
}

StorageTexts::StorageTexts()
    : use_{L"None", L"Record", L"Archive", L"Backup", L"Clip Copy", L"Not supported", L"Bad"},
      status_{L"",    L"Unformatted", L"Formatting", L"Formatted", L"Disconnected",
              L"Bad", L"Unmounted",   L"N.A."},
      health_{L"N.A.", L"Good", L"Bad"} {}

// Ids are looked up by position, not by the present words, so another call with a different
// language replaces the texts again.
void StorageTexts::Translate(const std::function<std::wstring(int id)>& languageString) {
    for (size_t i = 0; i < use_.size(); ++i)
        use_[i] = languageString(kStorageUseStrings[i]);
    // Status 0 has no word.
    for (size_t i = 1; i < status_.size(); ++i)
        status_[i] = languageString(kStorageStatusStrings[i]);
    for (size_t i = 0; i < health_.size(); ++i)
        health_[i] = languageString(kStorageHealthStrings[i]);
}

std::wstring StorageTexts::Use(int use) const {
    return StorageTextAt(use_, use);
}

std::wstring StorageTexts::Status(int status) const {
    return StorageTextAt(status_, status);
}

std::wstring StorageTexts::Health(int health) const {
    return StorageTextAt(health_, health);
}

std::wstring StorageTexts::Type(int type) {
    return type >= kStorageSataHdd && type <= kStorageUsbCdRom ? kStorageTypeTexts[type - 1] : std::wstring();
}

std::wstring FormatCapacity(std::int64_t kilobytes) {
    double value = static_cast<double>(kilobytes);
    size_t unit = 0;
    // 1536 is divided once and gives "1.5 MBytes"; 1023 isn't divided and gives "1023.0 KBytes". A
    // negative value isn't divided either and stays in KBytes.
    while (value / 1024 >= 1) {
        value /= 1024;
        // Leaves before the unit table is indexed past TBytes: a fourth division makes unit 4, the
        // size of the table.
        if (++unit == std::size(kCapacityUnits)) return std::wstring();
    }
    std::string number;
    FormatStringA(number, "%.1f ", value);
    return ToWide(number) + kCapacityUnits[unit];
}

std::vector<std::wstring> StorageRowTexts(int n, const StorageEntry& entry, const StorageTexts& texts) {
    std::wstring temperature;
    std::wstring smart;
    // State 0 puts the same "N.A." word in both columns, whatever smart holds. States 1 and 2 give
    // a text such as "41 - Good", and another state leaves both columns empty.
    if (entry.temperatureState == 0) {
        temperature = texts.Health(0);
        smart = texts.Health(0);
    } else if (entry.temperatureState == 1 || entry.temperatureState == 2) {
        temperature = std::to_wstring(entry.temperature) + L" - " + texts.Health(entry.temperatureState);
        smart = texts.Health(entry.smart);
    }
    const std::wstring status =
        entry.IsUnmountedUsbDisk() ? texts.Status(kStorageUnmounted) : texts.Status(entry.status);
    // A share whose edits met another client's change is marked until it is saved.
    return {std::to_wstring(n) + (entry.marked ? L" *" : L""),
            ToWide(entry.model),
            FormatCapacity(entry.capacity),
            StorageTexts::Type(entry.type),
            texts.Use(entry.use),
            status,
            temperature,
            smart};
}

std::string SendingSharePath(const std::string& path, int nasType) {
    return JoinSharePath(path, nasType, "\\\\");
}

std::string DisplaySharePath(const std::string& path, int nasType) {
    return JoinSharePath(path, nasType, "\\");
}

// Pass the candidate's own index as skip when it is already in the list; -1 compares it with every
// share. The protocol isn't compared, so the same address and path count as a duplicate under CIFS
// and NFS alike. Paths are compared as text, so both must be in the same form.
bool IsDuplicateNas(const std::vector<StorageEntry>& entries, const StorageEntry& candidate, int skip) {
    for (size_t i = 0; i < entries.size(); ++i) {
        const StorageEntry& other = entries[i];
        if (static_cast<int>(i) != skip && other.IsShare() &&
            EqualsNoCase(other.address, candidate.address) && EqualsNoCase(other.path, candidate.path))
            return true;
    }
    return false;
}

// Readings such as temperature, smart and the recording times are left out, so a change in them
// doesn't count as a difference.
bool StorageValuesDiffer(const StorageEntry& a, const StorageEntry& b) {
    return !EqualsNoCase(a.name, b.name) || a.model != b.model || a.capacity != b.capacity ||
           a.use != b.use || a.status != b.status || a.nasType != b.nasType ||
           !EqualsNoCase(a.address, b.address) || !EqualsNoCase(a.path, b.path) || a.user != b.user ||
           a.password != b.password;
}

bool SameShare(const StorageEntry& a, const StorageEntry& b) {
    if (!a.IsShare() || !b.IsShare()) return false;
    // One name is enough to decide: "nas1" and "" are different shares even at the same address
    // and path. Case matters here, unlike in StorageValuesDiffer.
    if (!a.name.empty() || !b.name.empty()) return a.name == b.name;
    return EqualsNoCase(a.address, b.address) && EqualsNoCase(a.path, b.path);
}

}  // namespace nvr
