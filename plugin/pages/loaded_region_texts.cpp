/*
 * Remembers which device region each row came from, so its original texts can be found after rows
 * are erased or drawn. After loading three regions rows_ is 1, 2, 3; erasing row 0 leaves 2, 3,
 * and row 0 then reads region 2's keys.
 */
#include "plugin/pages/loaded_region_texts.h"

#include "plugin/protocol/vardex_vmd.h"

namespace setup {

void LoadedRegionTexts::Load(const protocol::KeyValueMap& pairs, int regions) {
    pairs_ = pairs;
    rows_.clear();
    for (int n = 1; n <= regions; ++n)
        rows_.push_back(n);
}

void LoadedRegionTexts::Load(const SetupReply& reply, const char* countKey, int regions,
                             std::initializer_list<const char*> suffixes) {
    // The results are dropped on purpose: the lookup itself is what makes the load keep these
    // keys.
    reply.Has(countKey);
    for (int n = 1; n <= regions; ++n)
        for (const char* suffix : suffixes)
            reply.Has(keyOf_(n, suffix).toUtf8().constData());
    Load(protocol::KeyValueMap(reply.Raw().toStdWString().c_str(), L'=', L'&'), regions);
}

void LoadedRegionTexts::Erase(int row) {
    if (row >= 0 && row < static_cast<int>(rows_.size())) rows_.erase(rows_.begin() + row);
}

std::optional<QString> LoadedRegionTexts::Text(int row, const char* suffix) const {
    if (row < 0 || row >= static_cast<int>(rows_.size()) || rows_[static_cast<size_t>(row)] == 0)
        return std::nullopt;
    std::wstring text;
    if (!pairs_.TryGet(keyOf_(rows_[static_cast<size_t>(row)], suffix).toStdWString(), text))
        return std::nullopt;
    return QString::fromStdWString(text);
}

// With the device text "2.5", value 2 returns "2.5" and value 3 returns "3". Rows without a device
// text use the plain number too.
QString LoadedRegionTexts::Number(int row, const char* suffix, int value) const {
    // The region client read the text with this conversion.
    const std::optional<QString> text = Text(row, suffix);
    if (text && protocol::CVardexVMD::ToInt(text->toStdWString()) == value) return *text;
    return QString::number(value);
}

}  // namespace setup
