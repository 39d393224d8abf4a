#pragma once
// The "FTP && JPEG" tab of the event-output group: the FTP server the device
// uploads pictures to when an event rule asks for it, and how many pictures
// it takes before and after the event and how it names them.

#include "plugin/pages/setup_ein_page.h"

namespace setup {

class CSetupEOutFTP : public CSetupEINPage {
public:
    static constexpr int kTemplateId = 2013;
    static constexpr int kIdEnable = 2018;
    static constexpr int kIdServer = 2029;
    static constexpr int kIdPort = 2030;
    static constexpr int kIdPassive = 2038;
    static constexpr int kIdPath = 2031;
    static constexpr int kIdUser = 2032;
    static constexpr int kIdAnonymous = 2197;
    static constexpr int kIdPassword = 2033;
    static constexpr int kIdPreTime = 2039;
    static constexpr int kIdPreFps = 2040;
    static constexpr int kIdPostTime = 2041;
    static constexpr int kIdPostFps = 2042;
    static constexpr int kIdPrefix = 2193;
    static constexpr int kIdSuffixNone = 2194;
    static constexpr int kIdSuffixDate = 2195;
    static constexpr int kIdSuffixNumber = 2196;
    static constexpr int kIdQuality = 2009;  // hidden: loaded, never sent (Ostrel: shown and sent)
    static constexpr int kIdSize = 2191;     // hidden: loaded, never sent (Ostrel: shown and sent)

    CSetupEOutFTP(int pageId, CMainDialog* owner);

    bool MakeSetupQuery(QString& query) override;

protected:
    bool OnInitDialog() override;
    void Fill(const SetupReply& reply) override;

private:
    bool ostrel_;
};

}  // namespace setup
