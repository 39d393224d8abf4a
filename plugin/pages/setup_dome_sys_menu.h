#pragma once
// "System Menu" of the dome group: four switches of the dome's own menu.

#include "plugin/pages/keyed_lists.h"

namespace setup {

class CSetupDomeSysMenu : public CKeyedListPage {
public:
    static constexpr int kTemplateId = 3511;
    static constexpr int kIdCalibration = 2583;
    static constexpr int kIdMenuTimeOut = 2584;
    static constexpr int kIdDomeAnswer = 2585;
    static constexpr int kIdPasswordUse = 2586;

    CSetupDomeSysMenu(int pageId, CMainDialog* owner);
};

}  // namespace setup
