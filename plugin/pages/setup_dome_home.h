#pragma once
// "Home" of the dome group: the home function (with its waiting time) and the
// power-on function, each a stored sequence of the dome chosen by kind and
// number. The numbers a kind offers come from the device whenever a kind is
// chosen. The Ostrel build has the home function only, on its own template.

#include "plugin/pages/keyed_lists.h"

namespace setup {

class CSetupDomeHome : public CKeyedListPage {
public:
    static constexpr int kTemplateId = 3507;
    static constexpr int kIdHomeFunction = 2570;
    static constexpr int kIdHomeNumber = 2602;
    static constexpr int kIdWaitingTime = 2603;
    static constexpr int kIdHomeUse = 2045;
    static constexpr int kIdBootFunction = 2571;
    static constexpr int kIdBootNumber = 2605;
    static constexpr int kIdBootUse = 2046;
    // The number key's value for "no number".
    static constexpr int kNoNumber = 255;
    static constexpr int kOstrelTemplateId = 3010;
    static constexpr int kOstrelIdHomeFunction = 3526;
    static constexpr int kOstrelIdHomeNumber = 3566;
    static constexpr int kOstrelIdWaitingTime = 3565;

    CSetupDomeHome(int pageId, CMainDialog* owner);

    // A kind chosen in a function list: its number list is filled again.
    void OnSelchangeHomeFunction();
    void OnSelchangePowerOnFunction();

protected:
    void ShowReply(const SetupReply& reply) override;
    QString KeyValue(const char* key) const override;

private:
    // Fills the number list of the function list kindId for its kind.
    void FetchNumbers(int kindId);

    bool ostrel_;
};

}  // namespace setup
