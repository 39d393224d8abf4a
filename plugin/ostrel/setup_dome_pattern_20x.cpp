/*
 * Adapts the shared pattern page to the 20x dome by handing its base constructor two things: a
 * constant layout and a spec for the edit that title cells open. The behaviour comes from the base
 * class, apart from moving the focus once the page has been shown.
 */
#include "plugin/ostrel/setup_dome_pattern_20x.h"

#include "plugin/framework/cell_list.h"
#include "plugin/ostrel/restricted_edits.h"

namespace ostrel {

namespace {

using Pattern20x = CSetupDomePattern20x;

// The values are matched by position, so they must stay in the order of Layout's fields.
constexpr setup::CSetupDomePattern::Layout kPattern20xLayout = {Pattern20x::kTemplateId,
                                                                Pattern20x::kOstrelIdList,
                                                                Pattern20x::kOstrelIdTitleBox,
                                                                Pattern20x::kOstrelIdFocusPark,
                                                                Pattern20x::kIdFrame,
                                                                "Pattern",
                                                                "Del",
                                                                "0",
                                                                true,
                                                                false,
                                                                setup::ParkPlace::kRightOfBottom};

ui::ControlSpec Pattern20xTitleBox() {
    ui::ControlSpec spec = AllowEditSpec(Pattern20x::kOstrelIdTitleBox);
    // Replaces the maker AllowEditSpec installed but keeps its id, because that function has no
    // parameter for a typing limit. Letters keep the case they were typed in.
    spec.make = [](QWidget* parent) {
        auto* box = new CAllowEdit(parent);
        box->SetTypingLimit(Pattern20x::kTitleLimit);
        return box;
    };
    return spec;
}

}  // namespace

CSetupDomePattern20x::CSetupDomePattern20x(int pageId, setup::CMainDialog* owner)
    : CSetupDomePattern(pageId, owner, kPattern20xLayout, Pattern20xTitleBox()) {}

int CSetupDomePattern20x::ShowSetup(const QRect& rect) {
    // The base call comes first because the focus needs a visible list; its result is passed on
    // unchanged.
    const int result = CSetupDomePattern::ShowSetup(rect);
    List()->setFocus();
    return result;
}

}  // namespace ostrel
