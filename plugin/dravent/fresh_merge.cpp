/*
 * Brings a page's edits together with what the device holds just before a save. For a page kept as
 * texts by control id, WithRestOfPage first completes the list of units, and MergeShown then finds
 * those in which the user's change and the device's cannot both stand. For the imaging settings,
 * MergeEdited builds the value to send: it starts from the fresh read and copies in what the user
 * changed. No state is kept between calls.
 */
#include "plugin/dravent/fresh_merge.h"

namespace dravent {

QString UnitName(const QString& unit) {
    return unit.isEmpty() ? QStringLiteral("the rest of the page") : unit;
}

std::vector<ShownUnit> WithRestOfPage(std::vector<ShownUnit> declared, const ShownValues& rendered) {
    ShownUnit rest{UnitName(QString()), {}};
    // The map is walked by ascending id, so the rest of the page lists its controls in that order,
    // whatever order the page built them in.
    for (const auto& [control, text] : rendered) {
        bool held = false;
        for (const ShownUnit& unit : declared)
            for (const auto& member : unit.controls)
                held |= member.first == control;
        // Such a control has no setting name here, so its conflict line reads "the rest of the
        // page: now VALUE".
        if (!held) rest.controls.emplace_back(control, rest.name);
    }
    if (!rest.controls.empty()) declared.push_back(std::move(rest));
    return declared;
}

std::vector<ShownUnit> MergeShown(const std::vector<ShownUnit>& units, const ShownValues& loaded,
                                  const ShownValues& mine, const ShownValues& theirs,
                                  QStringList& conflicts) {
    const auto at = [](const ShownValues& values, int control) {
        const auto found = values.find(control);
        return found == values.end() ? QString() : found->second;
    };
    std::vector<ShownUnit> inConflict;
    for (const ShownUnit& unit : units) {
        bool mineChanged = false;
        QStringList lines;
        for (const auto& [control, setting] : unit.controls) {
            mineChanged |= at(mine, control) != at(loaded, control);
            if (!theirs.count(control)) continue;
            const QString now = at(theirs, control);
            // Loaded 25, mine 30 and theirs 15 gives a line; theirs 30 gives none, as both sides
            // agree. A control the user left counts too: loaded and mine 8, theirs 10 gives a
            // line, which matters once another control of the unit was edited.
            if (now != at(loaded, control) && now != at(mine, control))
                lines << QStringLiteral("%1: now %2").arg(setting, now);
        }
        if (!mineChanged || lines.isEmpty()) continue;
        conflicts << lines;
        inConflict.push_back(unit);
    }
    return inConflict;
}

tt__ImagingSettings20 MergeEdited(const tt__ImagingSettings20& mine, const tt__ImagingSettings20& loaded,
                                  tt__ImagingSettings20 fresh) {
    using S = tt__ImagingSettings20;
    TakeEdited(fresh, mine, loaded, &S::Brightness);
    TakeEdited(fresh, mine, loaded, &S::ColorSaturation);
    TakeEdited(fresh, mine, loaded, &S::Contrast);
    TakeEdited(fresh, mine, loaded, &S::Sharpness);
    TakeEdited(fresh, mine, loaded, &S::IrCutFilter, &S::IrCutFilterText);
    TakeEditedPart(fresh.WhiteBalance, mine.WhiteBalance, loaded.WhiteBalance,
                   [](auto& out, const auto& m, const auto& l) {
                       using W = tt__WhiteBalance20;
                       bool any = TakeEdited(out, m, l, &W::Mode, &W::ModeText);
                       // With |= the call runs even when any is already true; a || would skip it
                       // and leave this gain as fresh has it.
                       any |= TakeEdited(out, m, l, &W::CrGain);
                       any |= TakeEdited(out, m, l, &W::CbGain);
                       return any;
                   });
    TakeEditedPart(fresh.Focus, mine.Focus, loaded.Focus, [](auto& out, const auto& m, const auto& l) {
        using F = tt__FocusConfiguration20;
        bool any = TakeEdited(out, m, l, &F::AutoFocusMode, &F::AutoFocusModeText);
        any |= TakeEdited(out, m, l, &F::DefaultSpeed);
        any |= TakeEdited(out, m, l, &F::NearLimit);
        any |= TakeEdited(out, m, l, &F::FarLimit);
        return any;
    });
    TakeEditedPart(fresh.WideDynamicRange, mine.WideDynamicRange, loaded.WideDynamicRange,
                   [](auto& out, const auto& m, const auto& l) {
                       using W = tt__WideDynamicRange20;
                       bool any = TakeEdited(out, m, l, &W::Mode, &W::ModeText);
                       any |= TakeEdited(out, m, l, &W::Level);
                       return any;
                   });
    TakeEditedPart(
        fresh.Exposure, mine.Exposure, loaded.Exposure, [](auto& out, const auto& m, const auto& l) {
            using E = tt__Exposure20;
            bool any = TakeEdited(out, m, l, &E::Mode, &E::ModeText);
            any |= TakeEdited(out, m, l, &E::Priority, &E::PriorityText);
            // TakeEditedPart returns nothing, so the window reports an edited edge through any.
            // Without that, an edit of one edge alone would be lost when fresh has no exposure,
            // because the outer call takes mine's exposure only when this function returns true.
            TakeEditedPart(out.Window, m.Window, l.Window, [&any](auto& o, const auto& mw, const auto& lw) {
                using R = tt__Rectangle;
                bool edge = TakeEdited(o, mw, lw, &R::bottom);
                edge |= TakeEdited(o, mw, lw, &R::top);
                edge |= TakeEdited(o, mw, lw, &R::right);
                edge |= TakeEdited(o, mw, lw, &R::left);
                any |= edge;
                return edge;
            });
            for (std::optional<float> E::*value :
                 {&E::MinExposureTime, &E::MaxExposureTime, &E::MinGain, &E::MaxGain, &E::MinIris,
                  &E::MaxIris, &E::ExposureTime, &E::Gain, &E::Iris})
                any |= TakeEdited(out, m, l, value);
            return any;
        });
    return fresh;
}

}  // namespace dravent
