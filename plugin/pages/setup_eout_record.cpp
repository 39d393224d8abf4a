/*
 * Shows and saves how the device records events and where it keeps them: on an SD card or on a
 * CIFS or NFS share. Fill loads the settings and keeps the state of all three storage kinds, so
 * that ApplyStorageKind can switch the status, the buttons and the layout when another kind is
 * picked, without asking the device again. Arrange then hides or shows the share fields and
 * restacks the group boxes. The Ostrel build uses the same code on a trimmed template, and values
 * it has no control for are kept as loaded and sent back.
 */
#include "plugin/pages/setup_eout_record.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/number_lists.h"
#include "plugin/pages/keyed_lists.h"

namespace setup {

namespace {

using ui::Ctl;

// Chooses which characters the share's address, directory, ID and password fields refuse.
constexpr auto kQueryOnly = CFilterEdit::Refused::QueryOnly;

// The state texts of a storage status 0..10.
constexpr const char16_t* kStatusTexts[] = {
    u"No Storage", u"Unformatted", u"Formatting", u"Available", u"Remove", u"Stroage Locked (need unlock)",
    u"Bad",        u"Unknown",     u"",           u"",          u"",
};

// The fields of a network share and their labels, shown only for CIFS and NFS.
constexpr int kShareControls[] = {CSetupEOutRecord::kIdAddress,  CSetupEOutRecord::kIdPath,
                                  CSetupEOutRecord::kIdUser,     CSetupEOutRecord::kIdPassword,
                                  CSetupEOutRecord::kIdCapacity, CSetupEOutRecord::kIdCheck};

// The storage figures of the information list.
constexpr const char* kFigureKeys[] = {"record_device_total", "record_device_used", "record_device_available",
                                       "record_device_percent", "record_device_bad_percent"};
// Runs parallel to kFigureKeys: the title at a position heads the column filled from the key at
// that position. The loops over the columns count to a literal 5, so a new figure needs both
// arrays and both loops changed.
constexpr const char* kFigureTitles[] = {"Total", "Used", "Available", "Used Percent", "Bad Sector"};

// Keys of each storage kind's state: SD, CIFS, NFS.
constexpr const char* kStorageSuffixes[] = {"", "_cifs", "_nfs"};

// The Ostrel build records events only, from one stream: no continuous
// recording, no stream list and no capacity note; a note on changing the
// storage kind instead, and its own ids.
void MakeOstrelRecordTemplate(ui::DialogTemplate& tpl) {
    // Works on the finished common template, so it depends on the ids and texts used in
    // RecordTemplate.
    tpl.id = CSetupEOutRecord::kOstrelTemplateId;
    auto& c = tpl.controls;
    // The labels share the id -1 and can only be told apart by their text. If "Stream Type" or the
    // start of the capacity note is reworded in RecordTemplate, it has to be reworded here too, or
    // the label stays in the Ostrel dialog.
    std::erase_if(c, [](const ui::ControlSpec& control) {
        return control.id == CSetupEOutRecord::kIdContinuous || control.id == CSetupEOutRecord::kIdStream ||
               control.text == u"Stream Type" || control.text.startsWith(u"* Note : Recommend");
    });
    // The constructor picks the same id for deviceSetting_, which Arrange and OnInitDialog use to
    // find this group box.
    for (ui::ControlSpec& control : c)
        if (control.id == CSetupEOutRecord::kIdDeviceSetting)
            control.id = CSetupEOutRecord::kOstrelIdDeviceSetting;
    // Takes the rectangle of the capacity note removed above, so the two notes never appear
    // together.
    c.push_back({CSetupEOutRecord::kOstrelIdRemoveNote,
                 Ctl::Static,
                 QStringLiteral("* Note : It must [Remove] current device to select other [Device Type]."),
                 {190, 40, 130, 20}});
}

// Describes the layout with all share fields visible. The device groups below the settings are
// only at their starting places, as Arrange moves them once a storage kind is known.
ui::DialogTemplate RecordTemplate(bool ostrel) {
    ui::DialogTemplate tpl{
        CSetupEOutRecord::kTemplateId,
        QString(),
        330,
        330,
        {
            {-1, Ctl::Group, QStringLiteral("Record Setting"), {5, 5, 320, 104}},
            {CSetupEOutRecord::kIdEnable, Ctl::Check, QStringLiteral("Enable record"), {12, 18, 110, 10}},
            {CSetupEOutRecord::kIdOverwrite, Ctl::Check, QStringLiteral("Overwrite"), {12, 31, 110, 10}},
            {CSetupEOutRecord::kIdContinuous,
             Ctl::Check,
             QStringLiteral("Continuous record"),
             {12, 44, 110, 10}},
            {-1, Ctl::Static, QStringLiteral("Stream Type"), {12, 59, 60, 8}},
            {CSetupEOutRecord::kIdStream, Ctl::Combo, {}, {80, 57, 70, 12}},
            {-1, Ctl::Static, QStringLiteral("Pre-event"), {12, 75, 60, 8}},
            Placed(NumEditSpec(CSetupEOutRecord::kIdPreTime, 0, 10, ui::kNumber), {80, 73, 40, 12}),
            {-1, Ctl::Static, QStringLiteral("[0... 10] sec"), {125, 75, 60, 8}},
            {-1, Ctl::Static, QStringLiteral("Post-event"), {12, 91, 60, 8}},
            Placed(NumEditSpec(CSetupEOutRecord::kIdPostTime, 0, 60, ui::kNumber), {80, 89, 40, 12}),
            {-1, Ctl::Static, QStringLiteral("[0... 60] sec"), {125, 91, 60, 8}},
            {CSetupEOutRecord::kIdAudio, Ctl::Check, QStringLiteral("Audio record"), {190, 18, 110, 10}},
            {-1,
             Ctl::Static,
             QStringLiteral("* Note : Recommend more than 32GB capacity \r\n while continuous is setting."),
             {190, 40, 130, 20}},
            {CSetupEOutRecord::kIdDeviceSetting,
             Ctl::Group,
             QStringLiteral("Device Setting"),
             {5, 113, 320, 80}},
            {-1, Ctl::Static, QStringLiteral("Device Type"), {12, 127, 60, 8}},
            {CSetupEOutRecord::kIdDeviceType, Ctl::Combo, {}, {80, 125, 70, 12}},
            {CSetupEOutRecord::kIdCheck, Ctl::Button, QStringLiteral("Check"), {250, 124, 60, 14}},
            {2327, Ctl::Static, QStringLiteral("Address"), {12, 143, 60, 8}},
            Placed(FilterEditSpec(CSetupEOutRecord::kIdAddress, 0, kQueryOnly), {80, 141, 90, 12}),
            {2328, Ctl::Static, QStringLiteral("Remote Directory"), {175, 143, 70, 8}},
            Placed(FilterEditSpec(CSetupEOutRecord::kIdPath, 0, kQueryOnly), {250, 141, 70, 12}),
            {2331, Ctl::Static, QStringLiteral("ID"), {12, 159, 60, 8}},
            Placed(FilterEditSpec(CSetupEOutRecord::kIdUser, 0, kQueryOnly), {80, 157, 90, 12}),
            {2332, Ctl::Static, QStringLiteral("Password"), {175, 159, 70, 8}},
            Placed(FilterEditSpec(CSetupEOutRecord::kIdPassword, ui::kPassword, kQueryOnly),
                   {250, 157, 70, 12}),
            {2329, Ctl::Static, QStringLiteral("Capacity"), {12, 175, 60, 8}},
            Placed(NumEditSpec(CSetupEOutRecord::kIdCapacity, 0, 65535, ui::kNumber), {80, 173, 50, 12}),
            {2330, Ctl::Static, QStringLiteral("GB"), {135, 175, 20, 8}},
            {CSetupEOutRecord::kIdFormatGroup, Ctl::Group, QStringLiteral("Format"), {5, 197, 320, 34}},
            {CSetupEOutRecord::kIdStatusLabel,
             Ctl::Static,
             QStringLiteral("Device status:"),
             {12, 212, 60, 8}},
            {CSetupEOutRecord::kIdStatus, Ctl::Static, QStringLiteral("No Storage"), {80, 212, 120, 8}},
            {CSetupEOutRecord::kIdFormat, Ctl::Button, QStringLiteral("Format"), {250, 210, 60, 14}},
            {CSetupEOutRecord::kIdRemoveGroup,
             Ctl::Group,
             QStringLiteral("Device Remove"),
             {5, 235, 320, 34}},
            {CSetupEOutRecord::kIdRemove, Ctl::Button, QStringLiteral("Remove"), {12, 248, 60, 14}},
            {CSetupEOutRecord::kIdInfoGroup,
             Ctl::Group,
             QStringLiteral("Device Information"),
             {5, 273, 320, 52}},
            {CSetupEOutRecord::kIdInfo, Ctl::Report, {}, {12, 286, 306, 34}},
        },
    };
    if (ostrel) MakeOstrelRecordTemplate(tpl);
    return tpl;
}

// Does nothing for a null control, so a GetDlgItem result can be passed on directly.
void MoveTo(QWidget* control, int x, int y) {
    if (control) control->move(x, y);
}

// Moves the group box id to left, 4 pixels below above (client coordinates).
QWidget* StackBelow(ui::WndBase& page, int id, const QWidget& above) {
    // The box is placed from the current position and height of the one above it, so that one has
    // to be sized and moved first. With above at y 200 and 58 high, the box goes to 200 + 58 + 4 =
    // 262.
    QWidget* box = page.GetDlgItem(id);
    MoveTo(box, above.x(), above.y() + above.height() + 4);
    return box;
}

// Moves control id to the first row inside box.
void MoveInside(ui::WndBase& page, int id, const QWidget& box) {
    // The offsets clear the frame and the title of the group box; Arrange uses the same 16 and 22
    // for the status row.
    MoveTo(page.GetDlgItem(id), box.x() + 16, box.y() + 22);
}

}  // namespace

// The base is constructed before the members, so the template asks the owner for the build
// directly. Members are set in the order of their declaration, so ostrel_ has to be declared
// before deviceSetting_, which reads it.
CSetupEOutRecord::CSetupEOutRecord(int pageId, CMainDialog* owner)
    : CSetupEINPage(pageId, RecordTemplate(owner->Build() == PluginBuild::Ostrel), owner,
                    QStringLiteral("/event/record.php"), {}),
      ostrel_(owner->Build() == PluginBuild::Ostrel),
      deviceSetting_(ostrel_ ? kOstrelIdDeviceSetting : kIdDeviceSetting) {
    Bind(kIdEnable, ui::kClicked, [this] { ApplyEnableRule(); });
    Bind(kIdDeviceType, ui::kSelChange, [this] { ApplyStorageKind(); });
    Bind(kIdCheck, ui::kClicked, [this] { OnCheck(); });
    Bind(kIdFormat, ui::kClicked, [this] { OnFormat(); });
    Bind(kIdRemove, ui::kClicked, [this] { OnRemove(); });
    // The storage kind goes with its address, share, account, password and size.
    KeepGroups({
        {{QStringLiteral("record_enable")}, QStringLiteral("Enable record"), {kIdEnable}},
        {{QStringLiteral("record_overwrite")}, QStringLiteral("Overwrite"), {kIdOverwrite}},
        {{QStringLiteral("record_continuous")}, QStringLiteral("Continuous record"), {kIdContinuous}},
        {{QStringLiteral("record_stream")}, QStringLiteral("Stream Type"), {kIdStream}},
        {{QStringLiteral("record_audio")}, QStringLiteral("Audio record"), {kIdAudio}},
        {{QStringLiteral("record_pre_time")}, QStringLiteral("Pre-event"), {kIdPreTime}},
        {{QStringLiteral("record_post_time")}, QStringLiteral("Post-event"), {kIdPostTime}},
        {{QStringLiteral("record_device_type"), QStringLiteral("record_address"),
          QStringLiteral("record_path"), QStringLiteral("record_id"), QStringLiteral("record_passwd"),
          QStringLiteral("record_size")},
         QStringLiteral("Storage"),
         {kIdDeviceType, kIdAddress, kIdPath, kIdUser, kIdPassword, kIdCapacity}},
    });
}

// Sets up the parts that do not depend on a reply: list rows, report columns and the height that
// Arrange measures from.
bool CSetupEOutRecord::OnInitDialog() {
    CSetupEINPage::OnInitDialog();
    // The Ostrel template has no stream list, so the lookup can come back null. The numbers 1 and
    // 2 belong to the rows as their values and differ from the row positions 0 and 1.
    if (auto* streams = Item<QComboBox>(kIdStream)) {
        ui::AddString(streams, QStringLiteral("Video"), 1);
        ui::AddString(streams, QStringLiteral("Image"), 2);
        ui::SetCurSel(streams, 0);
    }
    auto* info = Item<ui::ReportList>(kIdInfo);
    for (int column = 0; column < 5; ++column)
        info->InsertColumn(column, QString::fromLatin1(kFigureTitles[column]), 100);
    ShowDlgItem(kIdAudio, Owner()->HasOption(QStringLiteral("AUD")));
    auto* kinds = Item<QComboBox>(kIdDeviceType);
    // The row order is the device's numbering, 0 to 2, and also the index into storage_ and
    // kStorageSuffixes, so all of them have to keep the same order.
    for (const char* kind : {"SD", "CIFS", "NFS"})
        ui::AddString(kinds, QString::fromLatin1(kind));
    // Has to be taken before Arrange first shrinks the box; measured later, it could be the short
    // SD height and the share fields would no longer fit.
    fullSettingHeight_ = GetDlgItem(deviceSetting_)->height();
    return true;
}

// Loads the recording options, the figures and the storage states, then selects the storage kind
// and applies it. It can run again on a new reply, as the information row is rebuilt each time.
void CSetupEOutRecord::Fill(const SetupReply& reply) {
    CheckFrom(kIdEnable, reply, "record_enable");
    CheckFrom(kIdOverwrite, reply, "record_overwrite");
    CheckFrom(kIdContinuous, reply, "record_continuous");
    // Two conditions must hold for the audio box to show: the device does not answer -1, and the
    // owner has the "AUD" option.
    const bool audio = reply.Int("record_audio") != -1 && Owner()->HasOption(QStringLiteral("AUD"));
    ShowDlgItem(kIdAudio, audio);
    // Hidden, the box still keeps the device's value (-1: no audio) for the save.
    CheckFrom(kIdAudio, reply, "record_audio");
    if (!ostrel_) ShowDeviceNumber(Item<QComboBox>(kIdStream), DeviceText(reply, "record_stream"));
    // Kept as text for MakeSetupQuery, which sends these two in the Ostrel build, where no control
    // holds them.
    loadedContinuous_ = DeviceText(reply, "record_continuous");
    loadedStream_ = DeviceText(reply, "record_stream");
    SetDlgItemText(kIdPreTime, reply.Text("record_pre_time"));
    SetDlgItemText(kIdPostTime, reply.Text("record_post_time"));
    auto* info = Item<ui::ReportList>(kIdInfo);
    // Clearing first keeps a second load from adding another row. InsertItem creates the row with
    // the total, and the loop then fills the other four columns.
    info->DeleteAllItems();
    info->InsertItem(0, reply.Text(kFigureKeys[0]));
    for (int column = 1; column < 5; ++column)
        info->SetItemText(0, column, reply.Text(kFigureKeys[column]));
    // All three kinds are stored, not only the selected one, so the user can browse them. storage_
    // must not have more entries than kStorageSuffixes, which is indexed along with it.
    for (size_t kind = 0; kind < storage_.size(); ++kind) {
        // For the second kind "record_device_status" becomes "record_device_status_cifs"; the SD
        // card's keys have no suffix.
        const auto key = [&](const char* name) { return QByteArray(name) + kStorageSuffixes[kind]; };
        storage_[kind] = {reply.Int(key("record_device_status").constData()),
                          reply.Int(key("record_device_format").constData()) != 0,
                          reply.Int(key("record_device_remove").constData()) != 0};
    }
    ApplyEnableRule();
    // A type outside 0..2, such as 3, becomes -1, so no row is selected and the device's text is
    // handed over in its place.
    const int kind = reply.Int("record_device_type");
    ShowDeviceChoice(Item<QComboBox>(kIdDeviceType), kind >= 0 && kind <= 2 ? kind : -1,
                     DeviceText(reply, "record_device_type"));
    // Needs both the selection made just above and the states stored earlier; called sooner, it
    // would show those of the previous load.
    ApplyStorageKind();
    SetDlgItemText(kIdAddress, reply.Text("record_address"));
    SetDlgItemText(kIdUser, reply.Text("record_id"));
    SetDlgItemText(kIdPassword, reply.Text("record_passwd"));
    SetDlgItemText(kIdPath, reply.Text("record_path"));
    SetDlgItemText(kIdCapacity, reply.Text("record_size"));
}

// Joins the recording options with the storage part from ShareQuery. The options are sent even
// while recording is switched off and their controls are disabled.
bool CSetupEOutRecord::MakeSetupQuery(QString& query) {
    // The Ostrel build shows neither: the device's values go back (0 before a load).
    query = SetQuery({{QStringLiteral("record_enable"), CheckText(kIdEnable)},
                      {QStringLiteral("record_overwrite"), CheckText(kIdOverwrite)},
                      {QStringLiteral("record_continuous"),
                       ostrel_ ? loadedContinuous_ : CheckText(kIdContinuous)},
                      {QStringLiteral("record_stream"),
                       ostrel_ ? loadedStream_ : DeviceNumberValue(Item<QComboBox>(kIdStream))},
                      {QStringLiteral("record_audio"), CheckText(kIdAudio)},
                      {QStringLiteral("record_pre_time"), GetDlgItemText(kIdPreTime)},
                      {QStringLiteral("record_post_time"), GetDlgItemText(kIdPostTime)}}) +
            ShareQuery();
    return true;
}

// The storage type goes out as the position in the list, so CIFS is sent as 1. The share fields
// are included for an SD card as well, where they are hidden but keep their text.
QString CSetupEOutRecord::ShareQuery() const {
    return QueryPair("record_device_type", DevicePositionValue(Item<QComboBox>(kIdDeviceType))) +
           QueryPair("record_id", GetDlgItemText(kIdUser)) +
           QueryPair("record_passwd", GetDlgItemText(kIdPassword)) +
           QueryPair("record_path", GetDlgItemText(kIdPath)) +
           QueryPair("record_size", GetDlgItemText(kIdCapacity)) +
           QueryPair("record_address", GetDlgItemText(kIdAddress));
}

// Covers the recording options only: the storage kind and its share fields stay usable while
// recording is off.
void CSetupEOutRecord::ApplyEnableRule() {
    const bool on = Checked(kIdEnable) == 1;
    for (int id : {kIdOverwrite, kIdContinuous, kIdStream, kIdPreTime, kIdPostTime, kIdAudio})
        EnableDlgItem(id, on);
}

// Runs after each load and each time the user picks another kind, and uses only what Fill stored.
void CSetupEOutRecord::ApplyStorageKind() {
    const int kind = ui::GetCurSel(Item<QComboBox>(kIdDeviceType));
    // Without a selection the position is -1; leaving here keeps it from being used as an index,
    // and the layout stays as it was.
    if (kind < 0 || kind >= static_cast<int>(storage_.size())) return;
    Arrange(kind != 0);
    const Storage& storage = storage_[kind];
    // The check keeps the index inside the table, whose entries follow the status numbers: 0 is
    // "No Storage" and 3 is "Available".
    if (storage.status >= 0 && storage.status < static_cast<int>(std::size(kStatusTexts)))
        SetDlgItemText(kIdStatus, QString::fromUtf16(kStatusTexts[storage.status]));
    EnableDlgItem(kIdFormat, storage.formattable);
    EnableDlgItem(kIdRemove, storage.removable);
}

// Lays the page out for a share when full is set, and for an SD card otherwise. The boxes are
// handled from top to bottom, because each takes its place from the one before it.
void CSetupEOutRecord::Arrange(bool full) {
    for (int id : kShareControls)
        ShowDlgItem(id, full);
    // Walks the share labels as one unbroken id range; a label numbered outside it would stay
    // visible for the SD card.
    for (int id = kIdFirstShareLabel; id <= kIdLastShareLabel; ++id)
        ShowDlgItem(id, full);
    QWidget* setting = GetDlgItem(deviceSetting_);
    // Worked out from the stored full height, not the current one, so repeated switching does not
    // shrink the box further. A full height of 160 gives 160 / 3 + 5 = 58 for the SD card.
    setting->resize(setting->width(), full ? fullSettingHeight_ : fullSettingHeight_ / 3 + 5);
    QWidget* format = StackBelow(*this, kIdFormatGroup, *setting);
    const int row = format->y() + 22;
    MoveTo(GetDlgItem(kIdStatusLabel), format->x() + 16, row);
    // The status text lines up with the device type list, and the Format button with the Check
    // button, whose position counts even while it is hidden.
    MoveTo(GetDlgItem(kIdStatus), GetDlgItem(kIdDeviceType)->x(), row);
    MoveTo(GetDlgItem(kIdFormat), GetDlgItem(kIdCheck)->x(), row);
    QWidget* remove = StackBelow(*this, kIdRemoveGroup, *format);
    MoveInside(*this, kIdRemove, *remove);
    QWidget* info = StackBelow(*this, kIdInfoGroup, *remove);
    MoveInside(*this, kIdInfo, *info);
    if (!ostrel_) EnableDlgItem(kIdContinuous, full);
    // Asks for a repaint of the page after the boxes have moved; Qt carries it out later from the
    // event loop.
    update();
}

}  // namespace setup
