#pragma once
// A save writes the user's edits onto the device's values as they are just
// before it: of what a page writes, each value the user changed since the
// load (mine differs from loaded) goes as the page has it, and every other
// one as the device's read just before the save (fresh) has it, so a value
// another client changed meanwhile is not set back. Members that only make
// sense together (a codec with its rates) are one unit: never written half
// the user's and half another client's.

#include "onvif/onvif_types.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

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

// One member of a unit: how the page names it, whether two values are the same, and a value as the
// page shows it.
template <class T>
struct UnitMember {
    QString setting;
    std::function<bool(const T&, const T&)> same;
    std::function<QString(const T&)> shown;
};

enum class UnitTake { kTheirs, kMine, kConflict };

// A unit the user left goes as theirs; one only the user changed, or where the device changed only
// members the user changed too, as mine; else it is a conflict, and conflicts gets
// "setting: now VALUE" for each member the device changed and the user did not.
template <class T>
UnitTake MergeUnit(const T& mine, const T& loaded, const T& theirs, const std::vector<UnitMember<T>>& members,
                   QStringList& conflicts) {
    bool mineChanged = false;
    QStringList lines;
    for (const UnitMember<T>& m : members) {
        const bool mineHere = !m.same(mine, loaded);
        mineChanged |= mineHere;
        if (!m.same(theirs, loaded) && !mineHere)
            lines << QStringLiteral("%1: now %2").arg(m.setting, m.shown(theirs));
    }
    if (!mineChanged) return UnitTake::kTheirs;
    if (lines.isEmpty()) return UnitTake::kMine;
    conflicts << lines;
    return UnitTake::kConflict;
}

// MergeUnit with its outcome applied by take(to, from), which copies the unit's members: mine's into out
// (out starts as theirs); on a conflict theirs' into loaded, so the device's unit is the next save's base.
template <class T, class Take>
UnitTake MergeUnitInto(T& out, const T& mine, T& loaded, const T& theirs,
                       const std::vector<UnitMember<T>>& members, Take take, QStringList& conflicts) {
    const UnitTake outcome = MergeUnit(mine, loaded, theirs, members, conflicts);
    if (outcome == UnitTake::kMine) take(out, mine);
    if (outcome == UnitTake::kConflict) take(loaded, theirs);
    return outcome;
}
tt__ImagingSettings20 MergeEdited(const tt__ImagingSettings20& mine, const tt__ImagingSettings20& loaded,
                                  tt__ImagingSettings20 fresh);

}  // namespace dravent
