#pragma once
// NAT Traversal page (template 1055): the switch, automatic or manual port
// and the manual port (1024..65535). The automatic port the recorder chose
// shows only when the last load was not in manual mode. While NAT traversal
// is off, and in automatic mode, edits below do not count as changes.

#include "nvr/core/sub_setup.h"

namespace nvr {

class CNetNatt : public CSubSetup {
    Q_OBJECT
public:
    std::vector<UnitDecl> Units() const override;
    static constexpr int kTemplateId = 1055;
    static constexpr int kReadCode = 1041000;
    static constexpr int kEnableId = 1074;
    static constexpr int kAutoId = 1084;
    static constexpr int kManualId = 1046;
    static constexpr int kAutoPortId = 1014;
    static constexpr int kPortId = 1013;

    CNetNatt();

    int LoadSetup() override;
    // A port outside 1024..65535 (an empty edit too) refuses with string 109,
    // whatever the switches say.
    int ApplyControls() override;
    int IsModified() override;
    // Loads again after a saved write, to show the port the recorder chose.
    int SaveSetup() override { return SaveAndReload(); }

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void EnableByNatt();

    int loadedAuto_ = 1;
};

}  // namespace nvr
