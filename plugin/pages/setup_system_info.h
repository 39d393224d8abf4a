#pragma once
// "Information" under "System": the device name and four location lines.

#include "plugin/framework/setup_interface.h"

namespace setup {

class CSetupSystemInfo : public CSetupInterface {
public:
    static constexpr int kTemplateId = 2052;
    static constexpr int kOstrelTemplateId = 3031;  // the same controls
    static constexpr int kIdDeviceName = 2295;
    static constexpr int kIdLocation1 = 2296;  // 2296..2299: Location 1..4

    CSetupSystemInfo(int pageId, CMainDialog* owner);

    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;
};

}  // namespace setup
