/*
 * Shows and saves the FTP account used for event pictures, together with the timing, frame rate
 * and naming of those pictures. The build of the owning dialog picks a set of limits, which shapes
 * the template before the page exists, and the same build flag later decides how the quality and
 * size lists are loaded and whether they are sent. OnInitDialog has to fill those lists before
 * Fill can select in them, and MakeSetupQuery turns the controls back into the device's keys.
 */
#include "plugin/pages/setup_eout_ftp.h"

#include "plugin/framework/device_choice.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/option_tables.h"
#include "plugin/pages/keyed_lists.h"

namespace setup {

namespace {

// The Ostrel build's pictures: a few seconds at up to 3 fps, in a quality and
// size the user picks.
struct FtpJpegLimits {
    // The time bounds apply to the pre-event and the post-event field alike; the frame rate runs
    // from 1 up to mostFps. The hints are plain text beside the fields and do not follow the
    // numbers by themselves.
    int leastTime, mostTime, mostFps;
    const char* timeHint;
    const char* fpsHint;
    unsigned pictureLists;  // style of the quality and size lists and their labels
};

// Both sets are function statics, so the returned reference stays valid after the call. Outside
// the Ostrel build the frame rate ends at 2 and the picture lists are hidden.
const FtpJpegLimits& FtpLimits(bool ostrel) {
    static const FtpJpegLimits pardeen{1, 30, 2, "[1 ...30] sec", "[1 ...2] fps", ui::kHidden};
    static const FtpJpegLimits ostrelLimits{0, 3, 3, "[1 ...3] sec", "[1 ...3] fps", 0};
    return ostrel ? ostrelLimits : pardeen;
}

ui::DialogTemplate FtpTemplate(const FtpJpegLimits& limits) {
    using ui::Ctl;
    // Each hint is used twice, once in the pre-event row and once in the post-event row.
    const QString timeHint = QString::fromLatin1(limits.timeHint);
    const QString fpsHint = QString::fromLatin1(limits.fpsHint);
    // The quality and size lists are part of the template even when their style hides them,
    // because Fill loads them in both builds. The controls carry no rectangles here.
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
            NumEditSpec(CSetupEOutFTP::kIdPreTime, limits.leastTime, limits.mostTime),
            {-1, Ctl::Static, timeHint},
            {-1, Ctl::Static, QStringLiteral("FPS :")},
            NumEditSpec(CSetupEOutFTP::kIdPreFps, 1, limits.mostFps),
            {-1, Ctl::Static, fpsHint},
            {-1, Ctl::Static, QStringLiteral("Post-event")},
            {-1, Ctl::Static, QStringLiteral("Time :")},
            NumEditSpec(CSetupEOutFTP::kIdPostTime, limits.leastTime, limits.mostTime),
            {-1, Ctl::Static, timeHint},
            {-1, Ctl::Static, QStringLiteral("FPS :")},
            NumEditSpec(CSetupEOutFTP::kIdPostFps, 1, limits.mostFps),
            {-1, Ctl::Static, fpsHint},
            {-1, Ctl::Static, QStringLiteral("Prefix file name")},
            FilterEditSpec(CSetupEOutFTP::kIdPrefix),
            {-1, Ctl::Static, QStringLiteral("Additinal suffix")},
            {CSetupEOutFTP::kIdSuffixNone, Ctl::Radio, QStringLiteral("None"), {}, ui::kGroup},
            {CSetupEOutFTP::kIdSuffixDate, Ctl::Radio, QStringLiteral("Date/Time")},
            {CSetupEOutFTP::kIdSuffixNumber, Ctl::Radio, QStringLiteral("Sequence number")},
            {-1, Ctl::Static, QStringLiteral("Quality"), {}, limits.pictureLists},
            {CSetupEOutFTP::kIdQuality, Ctl::Combo, {}, {}, limits.pictureLists},
            {-1, Ctl::Static, QStringLiteral("Image size"), {}, limits.pictureLists},
            {CSetupEOutFTP::kIdSize, Ctl::Combo, {}, {}, limits.pictureLists},
        },
    };
}

// The box rules the server and the account, not how pictures are taken.
std::vector<CSetupEINPage::EnableRule> FtpRules() {
    // A single rule: the enable box comes first, then the controls that depend on it. A new server
    // field has to be added here to follow the box.
    return {
        {CSetupEOutFTP::kIdEnable,
         {CSetupEOutFTP::kIdServer, CSetupEOutFTP::kIdPort, CSetupEOutFTP::kIdPassive, CSetupEOutFTP::kIdPath,
          CSetupEOutFTP::kIdUser, CSetupEOutFTP::kIdPassword, CSetupEOutFTP::kIdAnonymous}}};
}

}  // namespace

// The template must be ready for the base class, which is constructed before ostrel_ has a value;
// that is why the build is asked of the owner twice. The owner must therefore not be null.
CSetupEOutFTP::CSetupEOutFTP(int pageId, CMainDialog* owner)
    : CSetupEINPage(pageId, FtpTemplate(FtpLimits(owner->Build() == PluginBuild::Ostrel)), owner,
                    QStringLiteral("/event/ftp.php"), FtpRules()),
      ostrel_(owner->Build() == PluginBuild::Ostrel) {
    // The server goes with its port, mode, account, password and folder; the pictures change apart.
    KeepGroups({
        {{QStringLiteral("ftp_enable")}, QStringLiteral("Enable FTP"), {kIdEnable}},
        {{QStringLiteral("ftp_server"), QStringLiteral("ftp_port"), QStringLiteral("ftp_mode"),
          QStringLiteral("ftp_anonymous"), QStringLiteral("ftp_user"), QStringLiteral("ftp_pass"),
          QStringLiteral("ftp_path")},
         QStringLiteral("FTP server"),
         {kIdServer, kIdPort, kIdPassive, kIdAnonymous, kIdUser, kIdPassword, kIdPath}},
        {{QStringLiteral("jpg_pre_timeout")}, QStringLiteral("Pre-event time"), {kIdPreTime}},
        {{QStringLiteral("jpg_pre_fps")}, QStringLiteral("Pre-event frame rate"), {kIdPreFps}},
        {{QStringLiteral("jpg_pst_timeout")}, QStringLiteral("Post-event time"), {kIdPostTime}},
        {{QStringLiteral("jpg_pst_fps")}, QStringLiteral("Post-event frame rate"), {kIdPostFps}},
        {{QStringLiteral("jpg_base_name"), QStringLiteral("jpg_suffix_name")},
         QStringLiteral("File name"),
         {kIdPrefix, kIdSuffixNone, kIdSuffixDate, kIdSuffixNumber}},
        {{QStringLiteral("jpg_size")}, QStringLiteral("Image size"), {kIdSize}},
        {{QStringLiteral("jpg_quality")}, QStringLiteral("Image quality"), {kIdQuality}},
    });
}

// Prepares what the template cannot express: the rows of the two picture lists and the characters
// refused in the directory field.
bool CSetupEOutFTP::OnInitDialog() {
    CSetupEINPage::OnInitDialog();
    // Each build has its own option tables. The rows have to be there before Fill runs, since it
    // selects among them by the device's value.
    FillOptionList(Item<QComboBox>(kIdSize), ostrel_ ? ostrel::JpegSizeOptions() : JpegSizeOptions());
    FillOptionList(Item<QComboBox>(kIdQuality),
                   ostrel_ ? ostrel::JpegQualityOptions() : JpegQualityOptions());
    // The device's file system takes ASCII directory names only.
    if (auto* path = Item<CFilterEdit>(kIdPath)) {
        path->SetRefuseWide(true);
        for (unsigned code = 129; code <= 254; ++code)
            path->AddFilterChar(code);
    }
    return true;
}

// Copies the reply into the controls key by key. Values that match no list row or radio button are
// handed to the helpers along with the control, so that a save can return them unchanged.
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
    // The two builds differ in how the picture lists are matched, and only the Ostrel reply is
    // asked for "function_enable"; a zero there greys the enable box.
    if (ostrel_) {
        // The box itself is the device's to offer.
        EnableDlgItem(kIdEnable, reply.Int("function_enable") != 0);
        // The quality by its number, the size in lower case; others go back as they came.
        ShowDeviceOption(Item<QComboBox>(kIdQuality), DeviceText(reply, "jpg_quality"));
        // Two forms are needed: the lower-case one finds the row, so "VGA" is looked up as "vga",
        // and the untouched one is what goes back when no row fits.
        const QString size = reply.Text("jpg_size");
        ShowDeviceTextRow(Item<QComboBox>(kIdSize), size.toLower(), size);
    } else {
        // These lists are hidden in this build. They show what the device uses, but MakeSetupQuery
        // does not send them.
        ShowDeviceOption(Item<QComboBox>(kIdQuality), reply.Text("jpg_quality"));
        ShowDeviceOption(Item<QComboBox>(kIdSize), reply.Text("jpg_size"));
    }
    CheckFrom(kIdAnonymous, reply, "ftp_anonymous");
    // The three radio ids are consecutive, so the number is added to the first: 1 gives 2194 + 1 =
    // 2195, the date and time button. A number outside 0..2, such as 5, passes 0 for no button
    // together with the device's text.
    const int suffix = reply.Int("jpg_suffix_name");
    ShowDeviceRadio(*this, kIdSuffixNone, kIdSuffixNumber,
                    suffix >= 0 && suffix <= 2 ? kIdSuffixNone + suffix : 0, reply.Text("jpg_suffix_name"));
}

// Sends the whole page each time, including the server fields while the enable box is off, so
// switching FTP off does not blank the account on the device.
bool CSetupEOutFTP::MakeSetupQuery(QString& query) {
    // The four timing fields are read through NumberEditText, while the port goes out as the plain
    // text of its field.
    const auto number = [this](int id) { return NumberEditText(id); };
    query =
        QStringLiteral("app=set") + QueryPair("ftp_enable", CheckText(kIdEnable)) +
        QueryPair("ftp_server", GetDlgItemText(kIdServer)) + QueryPair("ftp_port", GetDlgItemText(kIdPort)) +
        QueryPair("ftp_mode", CheckText(kIdPassive)) + QueryPair("ftp_user", GetDlgItemText(kIdUser)) +
        QueryPair("ftp_pass", GetDlgItemText(kIdPassword)) + QueryPair("ftp_path", GetDlgItemText(kIdPath)) +
        QueryPair("ftp_anonymous", CheckText(kIdAnonymous)) +
        QueryPair("jpg_pre_timeout", number(kIdPreTime)) + QueryPair("jpg_pre_fps", number(kIdPreFps)) +
        QueryPair("jpg_pst_timeout", number(kIdPostTime)) + QueryPair("jpg_pst_fps", number(kIdPostFps)) +
        QueryPair("jpg_base_name", GetDlgItemText(kIdPrefix)) +
        QueryPair("jpg_suffix_name", DeviceRadioValue(*this, kIdSuffixNone, kIdSuffixNumber, [](int id) {
                      // Undoes the addition made in Fill: the sequence number button, 2196, gives
                      // 2196 - 2194 = 2. Inserting another id between the three would shift these
                      // numbers.
                      return QString::number(id - kIdSuffixNone);
                  }));
    // Only in the Ostrel build can the user see and change these lists, so only there do they
    // belong in the query. The size is sent as text and the quality by its option.
    if (ostrel_)
        query += QueryPair("jpg_size", DeviceTextRowValue(Item<QComboBox>(kIdSize))) +
                 QueryPair("jpg_quality", DeviceOptionValue(Item<QComboBox>(kIdQuality)));
    return true;
}

}  // namespace setup
