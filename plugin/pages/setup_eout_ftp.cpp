#include "plugin/pages/setup_eout_ftp.h"

#include "plugin/framework/device_choice.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/option_tables.h"

namespace setup {

namespace {

ui::DialogTemplate FtpTemplate() {
    using ui::Ctl;
    return ui::DialogTemplate{
        CSetupEOutFTP::kTemplateId,
        QString(),
        0,
        0,
        {
            {2071, Ctl::Group, QStringLiteral("FTP Setting")},
            {CSetupEOutFTP::kIdEnable, Ctl::Check, QStringLiteral("Enable FTP")},
            {-1, Ctl::Static, QStringLiteral("Server")},
            FilterEditSpec(CSetupEOutFTP::kIdServer),
            {-1, Ctl::Static, QStringLiteral("Port")},
            NumEditSpec(CSetupEOutFTP::kIdPort, 1, 65535, ui::kNumber),
            {CSetupEOutFTP::kIdPassive, Ctl::Check, QStringLiteral("Passive mode")},
            {-1, Ctl::Static, QStringLiteral("Remote directory")},
            FilterEditSpec(CSetupEOutFTP::kIdPath),
            {-1, Ctl::Static, QStringLiteral("User name")},
            FilterEditSpec(CSetupEOutFTP::kIdUser),
            {CSetupEOutFTP::kIdAnonymous, Ctl::Check, QStringLiteral("Enable anonymous")},
            {-1, Ctl::Static, QStringLiteral("Password")},
            FilterEditSpec(CSetupEOutFTP::kIdPassword, ui::kPassword),
            {-1, Ctl::Group, QStringLiteral("JPEG Setting")},
            {-1, Ctl::Static, QStringLiteral("Pre-event")},
            {-1, Ctl::Static, QStringLiteral("Time :")},
            NumEditSpec(CSetupEOutFTP::kIdPreTime, 1, 30),
            {-1, Ctl::Static, QStringLiteral("[1 ...30] sec")},
            {-1, Ctl::Static, QStringLiteral("FPS :")},
            NumEditSpec(CSetupEOutFTP::kIdPreFps, 1, 2),
            {-1, Ctl::Static, QStringLiteral("[1 ...2] fps")},
            {-1, Ctl::Static, QStringLiteral("Post-event")},
            {-1, Ctl::Static, QStringLiteral("Time :")},
            NumEditSpec(CSetupEOutFTP::kIdPostTime, 1, 30),
            {-1, Ctl::Static, QStringLiteral("[1 ...30] sec")},
            {-1, Ctl::Static, QStringLiteral("FPS :")},
            NumEditSpec(CSetupEOutFTP::kIdPostFps, 1, 2),
            {-1, Ctl::Static, QStringLiteral("[1 ...2] fps")},
            {-1, Ctl::Static, QStringLiteral("Prefix file name")},
            FilterEditSpec(CSetupEOutFTP::kIdPrefix),
            {-1, Ctl::Static, QStringLiteral("Additinal suffix")},
            {CSetupEOutFTP::kIdSuffixNone, Ctl::Radio, QStringLiteral("None"), {}, ui::kGroup},
            {CSetupEOutFTP::kIdSuffixDate, Ctl::Radio, QStringLiteral("Date/Time")},
            {CSetupEOutFTP::kIdSuffixNumber, Ctl::Radio, QStringLiteral("Sequence number")},
            {-1, Ctl::Static, QStringLiteral("Quality"), {}, ui::kHidden},
            {CSetupEOutFTP::kIdQuality, Ctl::Combo, {}, {}, ui::kHidden},
            {-1, Ctl::Static, QStringLiteral("Image size"), {}, ui::kHidden},
            {CSetupEOutFTP::kIdSize, Ctl::Combo, {}, {}, ui::kHidden},
        },
    };
}

// The box rules the server and the account, not how pictures are taken.
std::vector<CSetupEINPage::EnableRule> FtpRules() {
    return {
        {CSetupEOutFTP::kIdEnable,
         {CSetupEOutFTP::kIdServer, CSetupEOutFTP::kIdPort, CSetupEOutFTP::kIdPassive, CSetupEOutFTP::kIdPath,
          CSetupEOutFTP::kIdUser, CSetupEOutFTP::kIdPassword, CSetupEOutFTP::kIdAnonymous}}};
}

}  // namespace

CSetupEOutFTP::CSetupEOutFTP(int pageId, CMainDialog* owner)
    : CSetupEINPage(pageId, FtpTemplate(), owner, QStringLiteral("/event/ftp.php"), FtpRules()) {}

bool CSetupEOutFTP::OnInitDialog() {
    CSetupEINPage::OnInitDialog();
    FillOptionList(Item<QComboBox>(kIdSize), JpegSizeOptions());
    FillOptionList(Item<QComboBox>(kIdQuality), JpegQualityOptions());
    // The device's file system takes ASCII directory names only.
    if (auto* path = Item<CFilterEdit>(kIdPath)) {
        path->SetRefuseWide(true);
        for (unsigned code = 129; code <= 254; ++code)
            path->AddFilterChar(code);
    }
    return true;
}

void CSetupEOutFTP::Fill(const SetupReply& reply) {
    CheckFrom(kIdEnable, reply, "ftp_enable");
    SetDlgItemText(kIdServer, reply.Text("ftp_server"));
    SetDlgItemText(kIdPort, reply.Text("ftp_port"));
    CheckFrom(kIdPassive, reply, "ftp_mode");
    SetDlgItemText(kIdUser, reply.Text("ftp_user"));
    SetDlgItemText(kIdPassword, reply.Text("ftp_pass"));
    SetDlgItemText(kIdPath, reply.Text("ftp_path"));
    SetDlgItemText(kIdPreTime, reply.Text("jpg_pre_timeout"));
    SetDlgItemText(kIdPreFps, reply.Text("jpg_pre_fps"));
    SetDlgItemText(kIdPostTime, reply.Text("jpg_pst_timeout"));
    SetDlgItemText(kIdPostFps, reply.Text("jpg_pst_fps"));
    SetDlgItemText(kIdPrefix, reply.Text("jpg_base_name"));
    ShowDeviceOption(Item<QComboBox>(kIdQuality), reply.Text("jpg_quality"));
    ShowDeviceOption(Item<QComboBox>(kIdSize), reply.Text("jpg_size"));
    CheckFrom(kIdAnonymous, reply, "ftp_anonymous");
    const int suffix = reply.Int("jpg_suffix_name");
    ShowDeviceRadio(*this, kIdSuffixNone, kIdSuffixNumber,
                    suffix >= 0 && suffix <= 2 ? kIdSuffixNone + suffix : 0, reply.Text("jpg_suffix_name"));
}

bool CSetupEOutFTP::MakeSetupQuery(QString& query) {
    const auto number = [this](int id) { return TextToInt(GetDlgItemText(id)); };
    query =
        QStringLiteral("app=set") + QueryPair("ftp_enable", Checked(kIdEnable)) +
        QueryPair("ftp_server", GetDlgItemText(kIdServer)) + QueryPair("ftp_port", GetDlgItemText(kIdPort)) +
        QueryPair("ftp_mode", Checked(kIdPassive)) + QueryPair("ftp_user", GetDlgItemText(kIdUser)) +
        QueryPair("ftp_pass", GetDlgItemText(kIdPassword)) + QueryPair("ftp_path", GetDlgItemText(kIdPath)) +
        QueryPair("ftp_anonymous", Checked(kIdAnonymous)) + QueryPair("jpg_pre_timeout", number(kIdPreTime)) +
        QueryPair("jpg_pre_fps", number(kIdPreFps)) + QueryPair("jpg_pst_timeout", number(kIdPostTime)) +
        QueryPair("jpg_pst_fps", number(kIdPostFps)) + QueryPair("jpg_base_name", GetDlgItemText(kIdPrefix)) +
        QueryPair("jpg_suffix_name", DeviceRadioValue(*this, kIdSuffixNone, kIdSuffixNumber, [](int id) {
                      return QString::number(id - kIdSuffixNone);
                  }));
    return true;
}

}  // namespace setup
