/*
 * Edits the FTP upload settings of an alarm and the JPEG pictures that go with it. Two tables pair
 * device keys with edit controls, and the constructor, LoadSetup and MakeSetupQuery all walk them,
 * so a text is grouped, loaded and saved under the same key. The lists get their rows in
 * OnInitDialog, and the device's numbers are matched against those rows later. The anonymous box
 * has no key of its own: it is derived from the user name on load and fills in the account when
 * clicked.
 */
#include "plugin/wistra/setup_alarm_out_ftp.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/number_lists.h"
#include "plugin/wistra/labelled_numbers.h"

#include <QComboBox>

namespace wistra {

namespace {

using ui::Ctl;
using FtpPage = CSetupAlarmOutFtp;

// The number, not the row's position, is what a row stands for: "160x120" is row 0 but carries 1.
constexpr LabelledNumber kFtpImageSizes[] = {{"160x120", 1}, {"320x240", 2}};
constexpr LabelledNumber kFtpColors[] = {{"Color", 0}, {"B/W", 1}};

// A JPEG time or rate box: 0 (one picture only) stays, anything else is
// brought into its range when the box loses the focus.
class FtpJpegBox : public setup::CNumEdit {
public:
    // The base class gets 1 as its lower bound, so 0 passes only through the exception in Correct.
    FtpJpegBox(int maximum, QWidget* parent) : setup::CNumEdit(1, maximum, parent) {}

protected:
    void Correct() override {
        const QString text = this->text().trimmed();
        bool number = false;
        // toUInt also returns 0 for text it cannot read, so the flag is needed to tell a typed 0
        // from an empty box or letters. "0" and "00" stay as typed; an empty box goes on to the
        // base class's correction.
        if (text.toUInt(&number) == 0 && number) return;
        setup::CNumEdit::Correct();
    }
};

ui::ControlSpec FtpJpegBoxSpec(int id, int maximum) {
    ui::ControlSpec spec{id, Ctl::Custom};
    // The maximum is captured by value because the box is made later, after this function has
    // returned. The new box is handed its parent, which owns it in the Qt manner.
    spec.make = [maximum](QWidget* parent) { return new FtpJpegBox(maximum, parent); };
    return spec;
}

// The FPS box takes the id right after timeId, so each time id in the header must be followed by
// its FPS id; loading and saving address the FPS boxes by their own names.
void AddJpegPair(std::vector<ui::ControlSpec>& controls, const char* label, int timeId) {
    controls.insert(controls.end(), {
                                        {-1, Ctl::Static, QString::fromLatin1(label)},
                                        {-1, Ctl::Static, QStringLiteral("Time:")},
                                        FtpJpegBoxSpec(timeId, 5),
                                        {-1, Ctl::Static, QStringLiteral("[1 ...5] sec")},
                                        {-1, Ctl::Static, QStringLiteral("FPS:")},
                                        FtpJpegBoxSpec(timeId + 1, 2),
                                        {-1, Ctl::Static, QStringLiteral("[1 ...2] fps")},
                                    });
}

// The controls are listed in order, with the JPEG rows added between the two fixed blocks. The
// three suffix radios form one group, started by the kGroup flag on the first, and their ids must
// run in the order None, Datetime, Sequence, as load and save calculate with them.
ui::DialogTemplate FtpTemplate() {
    std::vector<ui::ControlSpec> controls = {
        {-1, Ctl::Group, QStringLiteral("FTP Setting")},
        {FtpPage::kIdEnable, Ctl::Check, QStringLiteral("Enable")},
        {-1, Ctl::Static, QStringLiteral("Server name or IP")},
        FreeTextSpec(FtpPage::kIdServer),
        {-1, Ctl::Static, QStringLiteral("Port")},
        setup::NumEditSpec(FtpPage::kIdPort, 1, 65535),
        {FtpPage::kIdPassive, Ctl::Check, QStringLiteral("Passive mode")},
        {-1, Ctl::Static, QStringLiteral("Remote directory")},
        FreeTextSpec(FtpPage::kIdPath),
        {-1, Ctl::Static, QStringLiteral("Username")},
        FreeTextSpec(FtpPage::kIdUser),
        {FtpPage::kIdAnonymous, Ctl::Check, QStringLiteral("Anonymous login")},
        {-1, Ctl::Static, QStringLiteral("Password")},
        FreeTextSpec(FtpPage::kIdPassword, ui::kPassword),
        {-1, Ctl::Group, QStringLiteral("JPEG Setting")},
    };
    AddJpegPair(controls, "Pre event", FtpPage::kIdPreTime);
    AddJpegPair(controls, "Post event", FtpPage::kIdPostTime);
    controls.insert(
        controls.end(),
        {
            {-1, Ctl::Static,
             QStringLiteral("Note) If \"Time\" and \"FPS\" are equal to 0, It mean that send only one "
                            "JPEG image on event.")},
            {-1, Ctl::Static, QStringLiteral("Image size")},
            {FtpPage::kIdImageSize, Ctl::Combo},
            {-1, Ctl::Static, QStringLiteral("Color")},
            {FtpPage::kIdColor, Ctl::Combo},
            {-1, Ctl::Static, QStringLiteral("Base name")},
            FreeTextSpec(FtpPage::kIdBaseName),
            {-1, Ctl::Static, QStringLiteral("Additional suffix")},
            {FtpPage::kIdSuffixNone, Ctl::Radio, QStringLiteral("None"), {}, ui::kGroup},
            {FtpPage::kIdSuffixDatetime, Ctl::Radio, QStringLiteral("Datetime")},
            {FtpPage::kIdSuffixSequence, Ctl::Radio, QStringLiteral("Sequence")},
        });
    return ui::DialogTemplate{FtpPage::kTemplateId, QString(), 0, 0, std::move(controls)};
}

// The texts of the page: key and edit, in the order of the save's pairs.
struct FtpText {
    // The device's key, used both to read the reply and to name the saved pair.
    const char* key;
    int id;
};
// A row added here joins the server's change group, the load and the save without further code;
// its edit still has to be put into the template.
constexpr FtpText kFtpServerTexts[] = {{"ftp_server", FtpPage::kIdServer},
                                       {"ftp_port", FtpPage::kIdPort},
                                       {"ftp_path", FtpPage::kIdPath},
                                       {"ftp_user", FtpPage::kIdUser},
                                       {"ftp_pass", FtpPage::kIdPassword}};
// The order also matters to the constructor, which pairs these rows with its labels by index.
constexpr FtpText kFtpJpegTexts[] = {{"jpg_pre_timeout", FtpPage::kIdPreTime},
                                     {"jpg_pre_fps", FtpPage::kIdPreFps},
                                     {"jpg_pst_timeout", FtpPage::kIdPostTime},
                                     {"jpg_pst_fps", FtpPage::kIdPostFps}};

}  // namespace

CSetupAlarmOutFtp::CSetupAlarmOutFtp(int pageId, setup::CMainDialog* owner)
    : CWistraPage(pageId, FtpTemplate(), owner, "alarm_out") {
    Bind(kIdAnonymous, ui::kClicked, [this] { OnAnonymousClicked(); });
    // The server goes with its port, folder, mode, account and password; the pictures change apart.
    std::vector<UnitRow> units = {{{QStringLiteral("ftp_enable")}, QStringLiteral("Enable"), {kIdEnable}}};
    // Starts with the two check boxes, then takes in the server texts below. The mode key belongs
    // to the passive box; the anonymous box adds a control but no key, since its effect lies in
    // the user name and password.
    UnitRow server{{QStringLiteral("ftp_mode")}, QStringLiteral("FTP server"), {kIdPassive, kIdAnonymous}};
    for (const FtpText& text : kFtpServerTexts) {
        server.keys << QString::fromLatin1(text.key);
        server.controls.push_back(text.id);
    }
    units.push_back(server);
    // One label for each row of kFtpJpegTexts, in the same order; a row added there needs its
    // label here, or the loop reads past the end.
    const char* const jpegLabels[] = {"Pre-event time", "Pre-event FPS", "Post-event time", "Post-event FPS"};
    for (size_t i = 0; i < std::size(kFtpJpegTexts); ++i)
        units.push_back({{QString::fromLatin1(kFtpJpegTexts[i].key)},
                         QString::fromLatin1(jpegLabels[i]),
                         {kFtpJpegTexts[i].id}});
    // Base name and suffix form one unit because together they make up the file name, so the three
    // radios are listed with the edit.
    units.insert(units.end(),
                 {
                     {{QStringLiteral("jpg_size")}, QStringLiteral("Image size"), {kIdImageSize}},
                     {{QStringLiteral("jpg_color")}, QStringLiteral("Color"), {kIdColor}},
                     {{QStringLiteral("jpg_base_name"), QStringLiteral("jpg_suffix_name")},
                      QStringLiteral("File name"),
                      {kIdBaseName, kIdSuffixNone, kIdSuffixDatetime, kIdSuffixSequence}},
                 });
    // Called once all units are gathered, as the list is handed over whole.
    KeepGroups(units);
}

// The rows have to be in the lists before the first one can be selected. That gives "160x120" and
// "Color" as the choice until a load shows the device's own.
bool CSetupAlarmOutFtp::OnInitDialog() {
    CWistraPage::OnInitDialog();
    AppendLabelledNumbers(Item<QComboBox>(kIdImageSize), kFtpImageSizes);
    AppendLabelledNumbers(Item<QComboBox>(kIdColor), kFtpColors);
    ui::SetCurSel(Item<QComboBox>(kIdImageSize), 0);
    ui::SetCurSel(Item<QComboBox>(kIdColor), 0);
    return true;
}

int CSetupAlarmOutFtp::LoadSetup() {
    setup::SetupReply reply;
    // Without a reply nothing on the page is changed and 0 tells the caller so.
    if (!LoadPage(reply)) return 0;
    ShowCheck(kIdEnable, reply.Text("ftp_enable"));
    ShowCheck(kIdPassive, reply.Text("ftp_mode"));
    for (const FtpText& text : kFtpServerTexts)
        SetDlgItemText(text.id, reply.Text(text.key));
    for (const FtpText& text : kFtpJpegTexts)
        SetDlgItemText(text.id, reply.Text(text.key));
    // The comparison is exact and case-sensitive: "anonymous" ticks the box, while "Anonymous" or
    // an empty name leaves it clear. The user name itself was already shown by the loop over the
    // server texts.
    CheckDlgButton(kIdAnonymous, reply.Text("ftp_user") == u"anonymous" ? 1 : 0);
    // The device's number goes in as text and is looked up by the number a row carries, so a reply
    // of 2 means "320x240".
    setup::ShowDeviceNumber(Item<QComboBox>(kIdImageSize), NumberText(reply, "jpg_size"));
    setup::ShowDeviceNumber(Item<QComboBox>(kIdColor), NumberText(reply, "jpg_color"));
    SetDlgItemText(kIdBaseName, reply.Text("jpg_base_name"));
    const int suffix = reply.Int("jpg_suffix_name");
    // Suffix 0, 1 or 2 picks the radio that many ids after None, so 2 gives Sequence. Any other
    // number passes 0 in place of a radio id, with the device's own text beside it.
    setup::ShowDeviceRadio(*this, kIdSuffixNone, kIdSuffixSequence,
                           suffix >= 0 && suffix <= 2 ? kIdSuffixNone + suffix : 0,
                           NumberText(reply, "jpg_suffix_name"));
    return 1;
}

// Only ticking the box acts: it overwrites the user name and empties the password. Clearing it
// leaves both edits as they are, so the earlier account does not come back.
void CSetupAlarmOutFtp::OnAnonymousClicked() {
    if (IsDlgButtonChecked(kIdAnonymous) != 1) return;
    SetDlgItemText(kIdUser, QStringLiteral("anonymous"));
    SetDlgItemText(kIdPassword, QString());
}

// Builds the pairs in a fixed order: the enable switch, the server texts, the mode, the JPEG
// texts, then the picture and file name settings. The anonymous box is not sent, as the user name
// already carries it. This page has no check that could stop a save, so the result is always true.
bool CSetupAlarmOutFtp::MakeSetupQuery(QString& query) {
    setup::QueryPairs pairs = {{QStringLiteral("ftp_enable"), CheckText(kIdEnable)}};
    for (const FtpText& text : kFtpServerTexts)
        pairs.emplace_back(QString::fromLatin1(text.key), GetDlgItemText(text.id));
    pairs.emplace_back(QStringLiteral("ftp_mode"), CheckText(kIdPassive));
    for (const FtpText& text : kFtpJpegTexts)
        pairs.emplace_back(QString::fromLatin1(text.key), GetDlgItemText(text.id));
    // The radio's id is turned back into the device's number by the reverse of the sum in
    // LoadSetup: Datetime is one id after None and is sent as "1".
    pairs.insert(pairs.end(),
                 {{QStringLiteral("jpg_size"), setup::DeviceNumberValue(Item<QComboBox>(kIdImageSize))},
                  {QStringLiteral("jpg_color"), setup::DeviceNumberValue(Item<QComboBox>(kIdColor))},
                  {QStringLiteral("jpg_base_name"), GetDlgItemText(kIdBaseName)},
                  {QStringLiteral("jpg_suffix_name"),
                   setup::DeviceRadioValue(*this, kIdSuffixNone, kIdSuffixSequence,
                                           [](int id) { return QString::number(id - kIdSuffixNone); })}});
    query = AccountSetQuery(pairs);
    return true;
}

}  // namespace wistra
