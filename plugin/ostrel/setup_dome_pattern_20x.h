#pragma once
// "Pattern" of the 20x dome ("M1" with "D_D"): the shared pattern page on its
// own template, whose title cells open an edit of letters, digits and space
// (6 typed characters). A refused recording says nothing; the remote goes
// away again so that "Set" can be tried once more.

#include "plugin/pages/setup_dome_pattern.h"

namespace ostrel {

class CSetupDomePattern20x : public setup::CSetupDomePattern {
public:
    static constexpr int kTemplateId = 3025;
    static constexpr int kIdFrame = 2308;
    static constexpr int kTitleLimit = 6;

    CSetupDomePattern20x(int pageId, setup::CMainDialog* owner);

    // The list takes the focus whenever the page is shown (a list not shown yet cannot take it).
    int ShowSetup(const QRect& rect) override;
};

}  // namespace ostrel
