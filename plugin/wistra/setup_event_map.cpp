/*
 * Lays out and runs two event matrices, a single-channel and a 4-channel one, in which ticks link
 * motion and alarm inputs to outputs. Row tables drive the layout, and box tables pair a control
 * id with a device key for both loading and saving, so the two must agree on ids. CEventMapPage
 * does the shared work: it loads the ticks, applies the mandatory output rule and makes the query
 * pairs. The derived pages supply the tables and put the pairs in the order they send.
 */
#include "plugin/wistra/setup_event_map.h"

#include "platform/ui/controls.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/number_lists.h"

#include <QComboBox>

namespace wistra {

namespace {

using ui::Ctl;

// A row of the matrix: its label and the id of its "Alarm" box; "Email",
// "FTP" and (with four columns) "Preset" follow. A row without boxes is a
// heading.
struct EventRow {
    const char* label;
    // The row's boxes take consecutive ids from here, so 1066 with four columns covers 1066 to
    // 1069. 0 marks a heading, whose label is set further left.
    int firstId;
    // 3 stops before "Preset", as for the motion rows, which have no preset key; 0 creates no
    // boxes.
    int columns;
};

constexpr int kEventRowHeight = 14;
// Left edges of the boxes, indexed by column; the column titles start 6 units further left.
constexpr int kEventColumnX[] = {100, 140, 180, 220};
constexpr const char* kEventColumns[] = {"Alarm", "Email", "FTP", "Preset"};

ui::DialogTemplate EventMapTemplate(int templateId, std::span<const EventRow> rows) {
    // The fixed 70 leaves room for the titles above and the mandatory output below the rows. Three
    // rows give a group 112 high and a dialog 122 high; the 4-channel page's eight give 182 and
    // 192.
    const int height = 70 + kEventRowHeight * int(rows.size());
    std::vector<ui::ControlSpec> controls = {
        {-1, Ctl::Group, QStringLiteral("Alarm IN-OUT mapping"), {5, 5, 260, height}}};
    for (int column = 0; column < 4; ++column)
        controls.push_back({-1,
                            Ctl::Static,
                            QString::fromLatin1(kEventColumns[column]),
                            {kEventColumnX[column] - 6, 18, 36, 8}});
    int y = 32;
    for (const EventRow& row : rows) {
        controls.push_back(
            {-1, Ctl::Static, QString::fromLatin1(row.label), {row.firstId ? 20 : 12, y + 1, 76, 8}});
        for (int column = 0; column < row.columns; ++column)
            controls.push_back(
                {row.firstId + column, Ctl::Check, QString(), {kEventColumnX[column], y, 12, 10}});
        y += kEventRowHeight;
    }
    // With three rows y is 74 after the loop, so the mandatory output sits at 80, inside the group
    // that ends at 117.
    y += 6;
    controls.push_back({CEventMapPage::kIdMandatory,
                        Ctl::Check,
                        QStringLiteral("Enable mandatory alarm out"),
                        {12, y, 130, 10}});
    // The list is editable, so its text may name no entry; MandatoryPairs deals with that case.
    controls.push_back(
        {CEventMapPage::kIdMandatoryMode, Ctl::Combo, QString(), {150, y - 1, 60, 60}, ui::kEditable});
    return ui::DialogTemplate{templateId, QString(), 270, height + 10, std::move(controls)};
}

// ---- the single-channel page ----

constexpr EventRow kSingleRows[] = {{"Motion", CSetupEventMap::kIdMotionOut, 3},
                                    {"Alarm in port 1", CEventMapPage::kIdAlarmIn1Out, 4},
                                    {"Alarm in port 2", CEventMapPage::kIdAlarmIn2Out, 4}};

// In the order of the save's pairs before the mandatory output.
constexpr EventBox kSingleBoxes[] = {
    {1066, "alarm_in_1_out_enable"},    {1067, "alarm_in_1_smtp_enable"},  {1068, "alarm_in_1_ftp_enable"},
    {1070, "alarm_in_2_out_enable"},    {1071, "alarm_in_2_smtp_enable"},  {1072, "alarm_in_2_ftp_enable"},
    {1063, "motion_out_enable"},        {1064, "motion_smtp_enable"},      {1065, "motion_ftp_enable"},
    {1069, "alarm_in_1_preset_enable"}, {1073, "alarm_in_2_preset_enable"}};
// Index of the first preset entry in kSingleBoxes. MakeSetupQuery cuts the table here, so a box
// added before the presets has to move this number too.
constexpr size_t kSinglePresetStart = 9;
// The "Alarm" box of each row, which the mandatory output greys; mail, FTP and preset boxes are
// not affected.
constexpr int kSingleAlarmBoxes[] = {1063, 1066, 1070};

// ---- the 4-channel page ----

constexpr EventRow kFourChannelRows[] = {{"Motion", 0, 0},
                                         {"Channel 1", 1153, 3},
                                         {"Channel 2", 1156, 3},
                                         {"Channel 3", 1159, 3},
                                         {"Channel 4", 1162, 3},
                                         {"Quad", 1165, 3},
                                         {"Alarm in port 1", 1066, 4},
                                         {"Alarm in port 2", 1070, 4}};

// In the order of the save's pairs.
constexpr EventBox kFourChannelBoxes[] = {{1066, "alarm_in_1_out_enable"}, {1067, "alarm_in_1_smtp_enable"},
                                          {1068, "alarm_in_1_ftp_enable"}, {1069, "alarm_in_1_preset_enable"},
                                          {1070, "alarm_in_2_out_enable"}, {1071, "alarm_in_2_smtp_enable"},
                                          {1072, "alarm_in_2_ftp_enable"}, {1073, "alarm_in_2_preset_enable"},
                                          {1165, "md0_out_enable"},        {1166, "md0_smtp_enable"},
                                          {1167, "md0_ftp_enable"},        {1153, "md1_out_enable"},
                                          {1154, "md1_smtp_enable"},       {1155, "md1_ftp_enable"},
                                          {1156, "md2_out_enable"},        {1157, "md2_smtp_enable"},
                                          {1158, "md2_ftp_enable"},        {1159, "md3_out_enable"},
                                          {1160, "md3_smtp_enable"},       {1161, "md3_ftp_enable"},
                                          {1162, "md4_out_enable"},        {1163, "md4_smtp_enable"},
                                          {1164, "md4_ftp_enable"}};
// Again the "Alarm" column: channels 1 to 4, "Quad" and the two ports. The "Motion" heading has no
// box to list.
constexpr int kFourChannelAlarmBoxes[] = {1153, 1156, 1159, 1162, 1165, 1066, 1070};

// The position is the value sent as mandatory_out_mode: 0 for "Open", 1 for "Close".
constexpr const char* kMandatoryModes[] = {"Open", "Close"};

}  // namespace

// ---- CEventMapPage ----

CEventMapPage::CEventMapPage(int pageId, ui::DialogTemplate tpl, setup::CMainDialog* owner,
                             std::span<const EventBox> boxes, std::span<const int> alarmBoxes)
    : CWistraPage(pageId, std::move(tpl), owner, "event"), boxes_(boxes), alarmBoxes_(alarmBoxes) {
    // The rule is asked for at click time; where it does not apply, a click changes no other
    // control. The box tables handed in are constants at namespace scope, so the spans kept from
    // them stay valid for the page's whole life.
    Bind(kIdMandatory, ui::kClicked, [this] {
        if (HasMandatoryRule()) ApplyMandatoryRule();
    });
}

bool CEventMapPage::OnInitDialog() {
    CWistraPage::OnInitDialog();
    auto* modes = Item<QComboBox>(kIdMandatoryMode);
    for (const char* mode : kMandatoryModes)
        ui::InsertString(modes, modes->count(), QString::fromLatin1(mode));
    ui::SetCurSel(modes, 0);
    return true;
}

int CEventMapPage::LoadSetup() {
    setup::SetupReply reply;
    if (!LoadPage(reply)) return 0;
    for (const EventBox& box : boxes_)
        ShowCheck(box.id, reply.Text(box.key));
    ShowCheck(kIdMandatory, reply.Text("mandatory_out_enable"));
    // Kept as text beside the list, so that a save can return the device's own value when the
    // list's text names no mode.
    loadedMode_ = NumberText(reply, "mandatory_out_mode");
    setup::ShowDevicePosition(Item<QComboBox>(kIdMandatoryMode), loadedMode_);
    // Comes after the mandatory box is set, because the rule reads the box.
    if (HasMandatoryRule()) ApplyMandatoryRule();
    return 1;
}

// The mode list and the "Alarm" column are enabled in turn, one while the other is greyed. Ticks
// are not cleared, and BoxPairs still includes the greyed boxes in a save.
void CEventMapPage::ApplyMandatoryRule() {
    const bool forced = IsDlgButtonChecked(kIdMandatory) == 1;
    EnableDlgItem(kIdMandatoryMode, forced);
    for (int id : alarmBoxes_)
        EnableDlgItem(id, !forced);
}

// The pairs come out in table order, so reordering a table reorders the query.
setup::QueryPairs CEventMapPage::BoxPairs(std::span<const EventBox> boxes) const {
    setup::QueryPairs pairs;
    for (const EventBox& box : boxes)
        pairs.emplace_back(QString::fromLatin1(box.key), CheckText(box.id));
    return pairs;
}

setup::QueryPairs CEventMapPage::MandatoryPairs() const {
    const auto* modes = Item<QComboBox>(kIdMandatoryMode);
    // A typed text is a pick only when it names a mode; else the loaded mode goes back.
    const int typed = modes->findText(modes->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // "Close" gives "1", while "close" matches nothing because case counts, and loadedMode_ is
    // sent instead.
    const QString mode = typed >= 0 ? QString::number(typed) : loadedMode_;
    return {{QStringLiteral("mandatory_out_enable"), CheckText(kIdMandatory)},
            {QStringLiteral("mandatory_out_mode"), mode}};
}

// ---- CSetupEventMap ----

CSetupEventMap::CSetupEventMap(int pageId, setup::CMainDialog* owner)
    : CEventMapPage(pageId, EventMapTemplate(kTemplateId, kSingleRows), owner, kSingleBoxes,
                    kSingleAlarmBoxes) {}

bool CSetupEventMap::HasMandatoryRule() const {
    return Owner()->Config().options.contains(u"ALRM");
}

bool CSetupEventMap::OnInitDialog() {
    CEventMapPage::OnInitDialog();
    const QString& model = Owner()->Config().model;
    bool presets = false;
    // The model must match a name exactly, so a longer name starting with one of these does not
    // count. Hiding the boxes does not take their keys out of the save.
    for (const char* withPresets :
         {"eSorn", "eSorn4CH", "eVENTORA", "eVENTORAII", "zEZAVAZIDAZ", "rAVEVIDEDU"})
        presets = presets || model == QLatin1String(withPresets);
    ShowDlgItem(kIdAlarmIn1Preset, presets);
    ShowDlgItem(kIdAlarmIn2Preset, presets);
    // This greying lasts, because LoadSetup and the click handler skip ApplyMandatoryRule under
    // the same condition. The loop counts through the ids, so the two port rows must stay one
    // unbroken run.
    if (!HasMandatoryRule()) {
        // Without alarm contacts only the motion row's mail and FTP apply.
        for (int id = kIdAlarmIn1Out; id <= kIdAlarmIn2Preset; ++id)
            EnableDlgItem(id, false);
        for (int id : {int(kIdMotionOut), int(kIdMandatory), int(kIdMandatoryMode)})
            EnableDlgItem(id, false);
    }
    return true;
}

// Sends 13 pairs: nine boxes, the two mandatory values, then the two presets, which is why the
// table is cut in two.
bool CSetupEventMap::MakeSetupQuery(QString& query) {
    const std::span<const EventBox> boxes = kSingleBoxes;
    setup::QueryPairs pairs = BoxPairs(boxes.first(kSinglePresetStart));
    const setup::QueryPairs mandatory = MandatoryPairs();
    const setup::QueryPairs presets = BoxPairs(boxes.subspan(kSinglePresetStart));
    pairs.insert(pairs.end(), mandatory.begin(), mandatory.end());
    pairs.insert(pairs.end(), presets.begin(), presets.end());
    query = AccountSetQuery(pairs);
    return true;
}

// ---- CSetup4CHEventMap ----

CSetup4CHEventMap::CSetup4CHEventMap(int pageId, setup::CMainDialog* owner)
    : CEventMapPage(pageId, EventMapTemplate(kTemplateId, kFourChannelRows), owner, kFourChannelBoxes,
                    kFourChannelAlarmBoxes) {}

// The presets stand among the other boxes in this table, so it goes out whole: 23 boxes, then the
// two mandatory values. "Quad" travels under the md0 keys and channels 1 to 4 under md1 to md4.
bool CSetup4CHEventMap::MakeSetupQuery(QString& query) {
    setup::QueryPairs pairs = BoxPairs(kFourChannelBoxes);
    const setup::QueryPairs mandatory = MandatoryPairs();
    pairs.insert(pairs.end(), mandatory.begin(), mandatory.end());
    query = AccountSetQuery(pairs);
    return true;
}

}  // namespace wistra
