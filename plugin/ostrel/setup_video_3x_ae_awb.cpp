/*
 * Supplies the 3x camera's list texts and values to the shared exposure and white balance page,
 * and overrides how its IR mode is loaded, saved and enabled.
 */
#include "plugin/ostrel/setup_video_3x_ae_awb.h"

#include "platform/ui/controls.h"
#include "plugin/framework/number_lists.h"

namespace ostrel {

namespace {

const std::vector<setup::KeyedList>& AeAwb3xLists() {
    // Texts and values pair by position, 18 of each: "F1.2" goes with 17 and "Close" with 0, so
    // add or remove in both.
    static const std::vector<setup::KeyedList> lists = CSetupVideo3xAEAWB::AeAwbLists({
        {"F1.2", "F1.4", "F1.6", "F2.0", "F2.4", "F2.8", "F3.4", "F4.0", "F4.8", "F5.6", "F6.8", "F8.0",
         "F9.6", "F11.0", "F14.0", "F16.0", "F16.0", "Close"},
        {17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
        QStringList{"Close"} + setup::NumberTexts({{1, 30, 1}}),
        {"Off", "On"},
    });
    return lists;
}

}  // namespace

CSetupVideo3xAEAWB::CSetupVideo3xAEAWB(int pageId, setup::CMainDialog* owner)
    : CCameraAeAwbPage(pageId, kTemplateId, owner, AeAwb3xLists(), {.irMode = kIdIrModeLabel}) {}

void CSetupVideo3xAEAWB::ShowIrReply(const setup::SetupReply& reply) {
    ShowDlgItem(kIdIrModeLabel, true);
    ShowDlgItem(kIdIrMode, true);
    ShowPosition(kIdIrMode, reply, "ae_dnn_irmode");
    // Called by hand so that what depends on the IR mode follows the loaded value.
    OnSelchangeIrMode();
}

QString CSetupVideo3xAEAWB::IrModeValue() const {
    // Shown by a load (the page itself may be hidden while the window saves).
    const QComboBox* irMode = Combo(kIdIrMode);
    return irMode->isVisibleTo(this) ? setup::DevicePositionValue(irMode) : QStringLiteral("0");
}

void CSetupVideo3xAEAWB::OnSelchangeDayNight() {
    const std::optional<int> dayNight = SelectedValue(kIdDayNight);
    if (!dayNight) return;
    // Value 1 greys the IR mode without hiding it, so IrModeValue still returns its selection.
    EnableDlgItem(kIdIrMode, *dayNight != 1);
}

}  // namespace ostrel
