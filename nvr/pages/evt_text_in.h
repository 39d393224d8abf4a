#pragma once
// Text-in page (template 1109): a row per text-in input with its switch,
// dwell, source device, actions and record channels. The device cell shows
// "RS-232", "USB-Serial<n>" or "Lan<n>" and opens the device dialog, which
// writes into the page's current values; an input switched off shows and
// stores only its switch and dwell (stores only the switch).

#include <string>

#include "nvr/core/sub_setup.h"

namespace nvr {

class CTable;

// The device text of a type ("1" RS-232, "2" USB serial, "3" LAN) and its
// index; empty for type 0 and for a type outside 0..3.
std::string TextInDeviceText(const std::string& type, const std::string& index);

class CEvtTextIn : public CSubSetup {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1109;
    static constexpr int kReadCode = 1030500;
    static constexpr int kTableId = 1;

    CEvtTextIn();

    int LoadSetup() override;
    // Row by row: a refused dwell (102) or device (107) of an input that is on
    // ends it, the rows before it already in the current values.
    int ApplyControls() override;

protected:
    // The device dialog's record of an input (device, serial or LAN settings,
    // text markers) is one unit: another client's change beside the user's is a conflict.
    std::vector<UnitDecl> Units() const override;
    std::wstring UnitText(const std::string& unit, const TokenTable& fresh) const override;
    // The rows whose record met another client's change are marked (" *" after the number) until
    // a save or a load.
    bool TakeFreshValues(const TokenTable& fresh) override;
    bool OnInitDialog() override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The device cell's type and index stored; false when it names no device.
    bool ApplyDevice(int row);
    // The row numbers, those in units the last merge kept over a conflict marked.
    void ShowMarks();
    void PickDevice(int row);

    int channels_ = 16;
    CTable* table_ = nullptr;
};

}  // namespace nvr
