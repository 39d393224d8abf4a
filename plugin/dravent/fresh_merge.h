#pragma once
// A save writes the user's edits onto the device's values as they are just
// before it: of what a page writes, each value the user changed since the
// load (mine differs from loaded) goes as the page has it, and every other
// one as the device's read just before the save (fresh) has it, so a value
// another client changed meanwhile is not set back.

#include "onvif/onvif_types.h"

#include <optional>

namespace dravent {

// One group of members goes together (an enumeration and its text): when
// any of them differs between mine and loaded, all of them are taken from
// mine into out. True when taken.
template <class T, class... M>
bool TakeEdited(T& out, const T& mine, const T& loaded, M T::*... members) {
    if (((mine.*members == loaded.*members) && ...)) return false;
    ((out.*members = mine.*members), ...);
    return true;
}

// The same inside an optional part, merge taking the part's groups (true
// when any was taken): a part the page added or dropped itself is taken as
// mine has it, and one the user changed but fresh lacks is taken whole.
template <class T, class Merge>
void TakeEditedPart(std::optional<T>& out, const std::optional<T>& mine, const std::optional<T>& loaded,
                    Merge merge) {
    if (!mine || !loaded) {
        if (mine.has_value() != loaded.has_value()) out = mine;
        return;
    }
    if (out) {
        merge(*out, *mine, *loaded);
        return;
    }
    T probe = *loaded;
    if (merge(probe, *mine, *loaded)) out = *mine;
}

tt__VideoEncoderConfiguration MergeEdited(const tt__VideoEncoderConfiguration& mine,
                                          const tt__VideoEncoderConfiguration& loaded,
                                          tt__VideoEncoderConfiguration fresh);
tt__AudioEncoderConfiguration MergeEdited(const tt__AudioEncoderConfiguration& mine,
                                          const tt__AudioEncoderConfiguration& loaded,
                                          tt__AudioEncoderConfiguration fresh);
tt__ImagingSettings20 MergeEdited(const tt__ImagingSettings20& mine, const tt__ImagingSettings20& loaded,
                                  tt__ImagingSettings20 fresh);

}  // namespace dravent
