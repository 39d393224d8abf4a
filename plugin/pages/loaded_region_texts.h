#pragma once
// The device's own texts of the regions a page loaded, row by row: a number
// the user has not changed goes back as the device wrote it ("2.5" stays
// "2.5", not the 2 a region record holds), and a key the page only passes on
// (a motion region's type and kind) goes back at all. A region drawn on the
// page has no device texts.

#include <QString>

#include <initializer_list>
#include <optional>
#include <vector>

#include "plugin/framework/setup_interface.h"
#include "plugin/protocol/key_value_map.h"

namespace setup {

class LoadedRegionTexts {
public:
    // The key of region n's suffix ("md_rgn3_sen").
    using KeyOf = QString (*)(int n, const char* suffix);

    explicit LoadedRegionTexts(KeyOf keyOf) : keyOf_(keyOf) {}

    // After a load: row n - 1 is the device's region n of pairs.
    void Load(const protocol::KeyValueMap& pairs, int regions);
    // The same from a reply the page's load reads: the count key and each region's keys of suffixes are
    // looked up in it, so the load keeps their texts as it keeps every key a page reads.
    void Load(const SetupReply& reply, const char* countKey, int regions,
              std::initializer_list<const char*> suffixes);
    void Clear() { rows_.clear(); }
    // A region drawn on the page, after the others.
    void Append() { rows_.push_back(0); }
    void Erase(int row);
    // The device's text of row's key while value is still the number that
    // text reads as; else value.
    QString Number(int row, const char* suffix, int value) const;
    // The device's text of row's key; none for a drawn region or an absent key.
    std::optional<QString> Text(int row, const char* suffix) const;

private:
    KeyOf keyOf_;
    std::vector<int> rows_;  // the region's number in pairs_, 0 for a drawn one
    protocol::KeyValueMap pairs_;
};

}  // namespace setup
