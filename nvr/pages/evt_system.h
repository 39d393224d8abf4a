#pragma once
// System event page (template 1047): the disk temperature event (switch,
// dwell, unit, limit, actions) and the S.M.A.R.T. event (switch, dwell,
// actions), each a one-row table. The limit travels as its position 1..7 in
// the list of the shown unit, 40..70 degrees Celsius in steps of 5 or the
// same temperatures in Fahrenheit; changing the unit keeps the temperature.

#include <string>
#include <vector>

#include "nvr/core/sub_setup.h"

namespace nvr {

class CTable;

class CEvtSystem : public CSubSetup {
    Q_OBJECT
public:
    std::vector<UnitDecl> Units() const override;
    static constexpr int kTemplateId = 1047;
    static constexpr int kReadCode = 1030400;
    static constexpr int kTemperatureTableId = 1;
    static constexpr int kSmartTableId = 2;

    CEvtSystem();

    int LoadSetup() override;
    // Both dwells are checked first, whatever the switches say; a unit or
    // limit no list entry stands for leaves its key as loaded.
    int ApplyControls() override;

protected:
    bool OnInitDialog() override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void MakeTemperatureTable();
    void MakeSmartTable();
    // The unit list switched to position unit: the limit keeps its temperature.
    void OnUnitChanged(int unit);
    // 0 (Celsius) or 1 (Fahrenheit) by the unit cell's name, -1 for none.
    int ShownUnit() const;
    // 0 for "1", 1 for "2", -1 for anything else.
    static int UnitOfValue(const std::string& type);

    std::vector<std::wstring> unitNames_;
    CTable* temperature_ = nullptr;
    CTable* smart_ = nullptr;
    int limitUnit_ = 0;  // the unit whose temperatures the limit cell lists
};

}  // namespace nvr
