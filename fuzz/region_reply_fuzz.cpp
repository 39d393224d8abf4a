// Feeds a device reply to the region client's readers: the motion-region, mask
// and ROI readers must hold at most the capped number of regions, refuse a
// reply whose "res" is not 200, or whose list is not whole, without touching
// what they hold, and read every region the count names. The first byte picks the reader; the rest is the
// reply, each byte one character (bytes from 0x80 as Korean syllables).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "plugin/protocol/key_value_map.h"
#include "plugin/protocol/reply_judgement.h"
#include "plugin/protocol/vardex_vmd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::wstring text;
    for (size_t i = 1; i < size && data[i] != 0; ++i)
        text.push_back(data[i] < 0x80 ? static_cast<wchar_t>(data[i])
                                      : static_cast<wchar_t>(0xAC00 + data[i]));

    protocol::CVardexVMD vmd;
    // Something held before, which a refused reply must leave.
    vmd.ReadMasks(L"masking_count=1&masking1_id=77&masking_max_width=9");
    const protocol::KeyValueMap map(text.c_str(), L'=', L'&');
    const int reader = data[0] % 3;
    const std::wstring countKey = reader == 0 ? L"md_rgn_count" : L"masking_count";
    const bool accepted =
        protocol::CVardexVMD::Accepted(map) &&
        (reader == 2 || protocol::ListWhole(map, countKey, reader == 0 ? L"md_rgn" : L"masking"));
    int result = 0;
    if (reader == 0) result = vmd.ReadMotionRegions(text.c_str());
    if (reader == 1) result = vmd.ReadMasks(text.c_str());
    if (reader == 2) result = vmd.ReadRoi(text.c_str());
    if (result != (accepted ? 1 : 0)) __builtin_trap();
    if (vmd.Regions().size() > static_cast<size_t>(protocol::CVardexVMD::kMaxRegions)) __builtin_trap();
    if (!accepted || reader == 2) {
        if (vmd.Regions().size() != 1 || vmd.Regions()[0].id != 77 || vmd.Masks().maxWidth != 9)
            __builtin_trap();
        return 0;
    }
    const int count =
        std::clamp(protocol::CVardexVMD::ToInt(map.Get(countKey)), 0, protocol::CVardexVMD::kMaxRegions);
    if (vmd.Regions().size() != static_cast<size_t>(count)) __builtin_trap();
    for (const protocol::RegionInfo& r : vmd.Regions())
        if ((reader == 1 && r.kind != 3) || (reader == 0 && r.kind != 1 && r.kind != 2)) __builtin_trap();
    return 0;
}
