#pragma once
// "Preset" of the 20x dome ("M1" with "D_D"): the shared preset page on its
// own template, with the 20x exposure panel on the "AE Setting" tab. The
// preset list always shows the preset whose values the panels hold: a preset
// the device would not give back leaves the list on the one shown before, so
// a save never writes one preset's values to another.

#include "plugin/pages/setup_dome_preset.h"

namespace ostrel {

class CSetupDomePresetAE20x;

class CSetupDomePreset20x : public setup::CSetupDomePreset {
public:
    static constexpr int kTemplateId = 3024;

    CSetupDomePreset20x(int pageId, setup::CMainDialog* owner);

    // Refused with a box while no preset is chosen: its values were never read.
    bool MakeSetupQuery(QString& query) override;

    CSetupDomePresetAE20x* Exposure20x() const { return exposure_; }

protected:
    ui::Dialog* MakeExposurePanel(QWidget* tabs) override;
    void ShowExposure(const setup::SetupReply& reply, bool twelveHour) override;
    QString ExposureQuery() const override;
    void SetExposureCaption(const QString& caption) override;
    std::vector<setup::DialogField> ExposureFields() const override;
    // Only a reply the device confirmed; otherwise the list goes back to the preset shown.
    std::optional<setup::SetupReply> FetchPreset(int number) override;

private:
    // The number of the chosen preset; -1 when none is chosen.
    int ChosenPreset() const;

    CSetupDomePresetAE20x* exposure_ = nullptr;
};

}  // namespace ostrel
