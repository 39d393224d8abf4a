#pragma once
// Easy Install page (template 1087): whether the recorder registers new
// cameras by itself, the camera account it uses for them and an optional
// location filter. The registration page reads the same switch and moves no
// camera while it is on.

#include "nvr/core/sub_setup.h"

namespace nvr {

class CDlgEasyInstall : public CSubSetup {
    Q_OBJECT
public:
    std::vector<UnitDecl> Units() const override;
    static constexpr int kTemplateId = 1087;
    static constexpr int kReadCode = 1010100;
    static constexpr int kEnableId = 1071;
    static constexpr int kUserId = 1072;
    static constexpr int kPasswordId = 1073;
    static constexpr int kLocationId = 1074;
    static constexpr int kLocationEnableId = 1075;

    CDlgEasyInstall();

    // "location_enable" counts only while "enable" is on; the location is
    // always filled, shown only with its filter.
    int LoadSetup() override;
    // The five values as they stand; no checks.
    int ApplyControls() override;

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void EnableByEasyInstall();
    void ShowLocation(bool on);

    int locationFilter_ = 0;
};

}  // namespace nvr
