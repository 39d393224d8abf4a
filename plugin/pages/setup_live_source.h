#pragma once
// "Live View": the video standard of the device's analog input. A save that
// makes the device restart closes the setup window (the framework's follow-up
// of this page id).

#include "plugin/framework/setup_interface.h"

namespace setup {

class CSetupLiveSource : public CSetupInterface {
public:
    static constexpr int kTemplateId = 2034;
    static constexpr int kIdVideoMode = 2170;
    static constexpr int kIdGroup = 2174;

    CSetupLiveSource(int pageId, CMainDialog* owner);

    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;

protected:
    bool OnInitDialog() override;
};

}  // namespace setup
