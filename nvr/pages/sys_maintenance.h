#pragma once
// Maintenance page (template 1059): three one-shot commands, each sent as its
// setup code once the user confirms it. It has no values of its own, so it
// loads and saves nothing and never counts as modified.

#include "nvr/core/sub_setup.h"

namespace nvr {

class CSysMaintenance : public CSubSetup {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1059;
    // Command ids 1..3 send these codes.
    static constexpr int kCommandCodes[] = {2050701, 2050702, 2050703};

    CSysMaintenance();

    int LoadSetup() override { return 1; }
    int ApplyControls() override { return 1; }

protected:
    bool OnInitDialog() override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Asks, sends command (1..3) and shows the recorder's answer.
    void RunCommand(int command);
};

}  // namespace nvr
