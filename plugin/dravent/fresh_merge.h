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
#include <map>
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

// One member of a unit: the unit it belongs to (empty: the rest of the page, every member no declared
// unit holds), how the page names it, whether two values are the same, a value as the page shows it, and
// the elements of the part that hold it (dotted paths, "H264.GovLength").
template <class T>
struct UnitMember {
    QString unit;
    QString setting;
    std::function<bool(const T&, const T&)> same;
    std::function<QString(const T&)> shown;
    QStringList elements;
};

// A member compared by the text the page shows of it.
template <class T>
UnitMember<T> ShownMember(const QString& unit, const QString& setting, std::function<QString(const T&)> shown,
                          const QStringList& elements) {
    return {unit, setting, [shown](const T& a, const T& b) { return shown(a) == shown(b); }, shown, elements};
}

enum class UnitTake { kTheirs, kMine, kConflict };

// A unit the user left goes as theirs; one the user changed goes as mine unless the device changed a
// member to anything but mine's value (one member both changed included): then it is a conflict, and
// conflicts gets "setting: now VALUE" for each such member.
template <class T>
UnitTake MergeUnit(const T& mine, const T& loaded, const T& theirs, const std::vector<UnitMember<T>>& members,
                   QStringList& conflicts) {
    bool mineChanged = false;
    QStringList lines;
    for (const UnitMember<T>& m : members) {
        mineChanged |= !m.same(mine, loaded);
        if (!m.same(theirs, loaded) && !m.same(theirs, mine))
            lines << QStringLiteral("%1: now %2").arg(m.setting, m.shown(theirs));
    }
    if (!mineChanged) return UnitTake::kTheirs;
    if (lines.isEmpty()) return UnitTake::kMine;
    conflicts << lines;
    return UnitTake::kConflict;
}

// The names of a page's units in the order the members declare them; "the rest of the page" for the
// members no declared unit holds.
QString UnitName(const QString& unit);
template <class T>
QStringList UnitNames(const std::vector<UnitMember<T>>& members) {
    QStringList names;
    for (const UnitMember<T>& m : members)
        if (!names.contains(UnitName(m.unit))) names << UnitName(m.unit);
    return names;
}

// Each unit of a page's members with the settings it holds, in the order the members declare them.
template <class T>
std::vector<std::pair<QString, QStringList>> UnitSettings(const std::vector<UnitMember<T>>& members) {
    std::vector<std::pair<QString, QStringList>> units;
    for (const QString& name : UnitNames(members)) {
        units.emplace_back(name, QStringList());
        for (const UnitMember<T>& m : members)
            if (UnitName(m.unit) == name) units.back().second << m.setting;
    }
    return units;
}

// MergeUnit over each unit of a page's members; the names of the units in conflict (their lines go to
// conflicts). Empty: every unit goes as the merge by member takes it.
template <class T>
QStringList MergeUnits(const T& mine, const T& loaded, const T& theirs,
                       const std::vector<UnitMember<T>>& members, QStringList& conflicts) {
    QStringList inConflict;
    for (const QString& name : UnitNames(members)) {
        std::vector<UnitMember<T>> unit;
        for (const UnitMember<T>& m : members)
            if (UnitName(m.unit) == name) unit.push_back(m);
        if (MergeUnit(mine, loaded, theirs, unit, conflicts) == UnitTake::kConflict) inConflict << name;
    }
    return inConflict;
}

// Settings a page shows control by control: each control's text as the page shows it (a tick or a
// radio pair "1" or "0"), by control id.
using ShownValues = std::map<int, QString>;
// A unit of such a page: its name, and its controls with the settings they show.
struct ShownUnit {
    QString name;
    std::vector<std::pair<int, QString>> controls;
};
// The declared units, then the rest of the page: every control shown (in rendered) that none holds.
std::vector<ShownUnit> WithRestOfPage(std::vector<ShownUnit> declared, const ShownValues& rendered);
// MergeUnit for such a page, over the controls present in theirs (the parts read again): the units in
// conflict, each line "setting: now VALUE" added to conflicts.
std::vector<ShownUnit> MergeShown(const std::vector<ShownUnit>& units, const ShownValues& loaded,
                                  const ShownValues& mine, const ShownValues& theirs, QStringList& conflicts);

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
