#pragma once
// Information page (template 1039): the recorder's model name and firmware
// version, read-only. It saves nothing and never counts as modified.

#include "nvr/core/sub_setup.h"

namespace nvr {

class CSysInfo : public CSubSetup {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1039;
    static constexpr int kReadCode = 1050100;
    static constexpr int kModelEditId = 1012;
    static constexpr int kFirmwareEditId = 1013;

    CSysInfo();

    // "model" and "firmware" into the edits; 0 (edits unchanged) when the read failed.
    int LoadSetup() override;
    int ApplyControls() override { return 1; }

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace nvr
