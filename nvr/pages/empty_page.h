#pragma once
// The page of a tree row whose own page the plug-in does not have: it loads,
// shows and saves nothing (template 1104).

#include "nvr/core/sub_setup.h"

namespace nvr {

class CEmptyPage : public CSubSetup {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1104;

    CEmptyPage();

    int LoadSetup() override { return 1; }
    int ApplyControls() override { return 1; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace nvr
