/*
 * Fills in what sets the 20x box camera apart from the shared AE and AWB page: its lists, its IR
 * variant and two enabling rules. The model is checked when a reply is shown, and irModel_ then
 * steers the other methods. On an IR model the gain limit and threshold are hidden and the bright
 * list is fixed; otherwise the gain limit sets the length of the bright list.
 */
#include "plugin/ostrel/setup_video_20x_ae_awb_box.h"

#include "platform/ui/controls.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/number_lists.h"
#include "plugin/pages/keyed_lists.h"
#include "plugin/pages/ostrel_valued_lists.h"

#include <QComboBox>

#include <algorithm>

namespace ostrel {

namespace {

const std::vector<setup::KeyedList>& AeAwb20xLists() {
    static const std::vector<setup::KeyedList> lists = CSetupVideo20xAEAWBBox::AeAwbLists({
        {"F1.6", "F2.0", "F2.4", "F2.8", "F3.4", "F4.0", "F4.8", "F5.6", "F6.8", "F8.0", "F9.6", "F11.0",
         "F14.0", "Close"},
        CountdownValues(13, 14),
        QStringList{"Close"} + setup::NumberTexts({{1, 27, 1}}),
        {"Off", "All", "Center", "Side"},
    });
    return lists;
}

// Matches the start of the model name, so names with a suffix count too.
bool IsAeAwb20xIrModel(const setup::CMainDialog* owner) {
    return owner->Config().model.startsWith(QStringLiteral("QC-3102"), Qt::CaseInsensitive);
}

}  // namespace

CSetupVideo20xAEAWBBox::CSetupVideo20xAEAWBBox(int pageId, setup::CMainDialog* owner)
    : CCameraAeAwbPage(pageId, kTemplateId, owner, AeAwb20xLists(),
                       {kIdGainLimitLabel, kIdGainLimitUnit, kIdThresholdLabel, kIdIrModeLabel}) {
    Bind(kIdGainLimit, ui::kSelChange, [this] { OnSelchangeGainLimit(); });
}

void CSetupVideo20xAEAWBBox::ShowIrReply(const setup::SetupReply& reply) {
    // A model without the IR list sends the device's own mode back.
    loadedIrMode_ = setup::DeviceText(reply, "ae_dnn_irmode");
    if (!IsAeAwb20xIrModel(Owner())) return;
    irModel_ = true;
    for (int id : {kIdGainLimitLabel, kIdGainLimitUnit, kIdGainLimit, kIdThresholdLabel, kIdThreshold})
        ShowDlgItem(id, false);
    // The entries are replaced before the position is shown, because "ae_bright" is a position in
    // the new list of 26 entries.
    ReplaceEntries(Combo(kIdBright), setup::NumberTexts({{0, 25, 1}}));
    ShowPosition(kIdBright, reply, "ae_bright");
    ShowDlgItem(kIdIrModeLabel, true);
    ShowDlgItem(kIdIrMode, true);
    ShowPosition(kIdIrMode, reply, "ae_dnn_irmode");
}

QString CSetupVideo20xAEAWBBox::IrModeValue() const {
    return irModel_ ? setup::DevicePositionValue(Combo(kIdIrMode)) : loadedIrMode_;
}

// Works on the entry's value, not its position. Value 0 allows both the threshold and the IR mode,
// value 2 just the IR mode; the threshold stays disabled on IR models, where it is hidden.
void CSetupVideo20xAEAWBBox::OnSelchangeDayNight() {
    const std::optional<int> dayNight = SelectedValue(kIdDayNight);
    if (!dayNight) return;
    EnableDlgItem(kIdThreshold, *dayNight == 0 && !irModel_);
    EnableDlgItem(kIdIrMode, *dayNight == 0 || *dayNight == 2);
}

void CSetupVideo20xAEAWBBox::OnSelchangeGainLimit() {
    const int limit = ui::GetCurSel(Combo(kIdGainLimit));
    if (irModel_ || limit < 0) return;
    // Limit position 2 gives a last entry of 18, so the list runs from "0" to "18". It starts at
    // 0, so position and number are equal, and an earlier choice of 20 is cut to 18 while 10 is
    // kept.
    const int last = limit + 16;
    QComboBox* bright = Combo(kIdBright);
    const int previous = ui::GetCurSel(bright);
    ReplaceEntries(bright, setup::NumberTexts({{0, last, 1}}));
    if (previous >= 0) ui::SetCurSel(bright, std::min(previous, last));
}

}  // namespace ostrel
