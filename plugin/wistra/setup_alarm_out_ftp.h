#pragma once
// "Alarm OUT - FTP" under "Alarm" ("/admin/alarm_out.html", shared with the
// e-mail page, each with its own keys): the FTP server and account the
// encoder uploads alarm pictures to, and the JPEG pictures it sends before and
// after an event. A time and rate of 0 send one picture only.

#include "plugin/wistra/wistra_page.h"

namespace wistra {

class CSetupAlarmOutFtp : public CWistraPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1011;
    static constexpr int kIdEnable = 1045;
    static constexpr int kIdServer = 1046;
    static constexpr int kIdPort = 1047;
    static constexpr int kIdPath = 1048;
    static constexpr int kIdUser = 1049;
    static constexpr int kIdPassword = 1050;
    static constexpr int kIdPassive = 1051;
    static constexpr int kIdAnonymous = 1052;
    static constexpr int kIdPreTime = 1053;
    static constexpr int kIdPreFps = 1054;
    static constexpr int kIdPostTime = 1055;
    static constexpr int kIdPostFps = 1056;
    static constexpr int kIdImageSize = 1057;
    static constexpr int kIdColor = 1058;
    static constexpr int kIdBaseName = 1059;
    static constexpr int kIdSuffixNone = 1060;
    static constexpr int kIdSuffixDatetime = 1061;
    static constexpr int kIdSuffixSequence = 1062;

    CSetupAlarmOutFtp(int pageId, setup::CMainDialog* owner);
    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;

protected:
    bool OnInitDialog() override;

private:
    void OnAnonymousClicked();
};

}  // namespace wistra
