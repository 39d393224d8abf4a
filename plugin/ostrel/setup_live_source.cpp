/*
 * Runs the page for the default TV output: video standard, source, the stream sequence with its
 * dwell times, and easy focus. LoadSetup reads one reply into the controls and MakeSetupQuery
 * turns them back into key and value pairs. The sequence travels as one number with a bit for each
 * stream, kept in loadedSequence_ between the two so that foreign bits survive a save. The
 * sequence rows are usable only while "Sequence" is the selected source. Their control ids follow
 * a fixed numbering that the loops rely on.
 */
#include "plugin/ostrel/setup_live_source.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/kept_values.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/number_lists.h"
#include "plugin/ostrel/stream_tables.h"
#include "plugin/pages/keyed_lists.h"

namespace ostrel {

namespace {

using SourcePage = CSetupLiveSource;

// The numbers are what tv_source carries; the list is matched by them and not by row.
constexpr LabelledValue kSources[] = {
    {"Stream 1", 1}, {"Stream 2", 2}, {"Stream 3", 3}, {"Stream 4", 4}, {"Sequence", SourcePage::kSequence}};

ui::ControlSpec SourceLabel(int id, const QString& text, int x, int y, int width = 80, unsigned style = 0) {
    return ui::ControlSpec{id, ui::Ctl::Static, text, {x, y + 2, width, 8}, style};
}

// A stream's row of the sequence: its box, dwell time and range.
void AddSequenceRow(std::vector<ui::ControlSpec>& controls, int boxId, const QString& caption, int y,
                    unsigned style = 0) {
    // The dwell time edit always takes the id after its box, and the code finds it as
    // SequenceBox(stream) + 1.
    controls.push_back({boxId, ui::Ctl::Check, caption, {20, y, 100, 10}, style});
    controls.push_back(
        setup::Placed(setup::NumEditSpec(boxId + 1, 3, 3600, ui::kNumber | style), {125, y, 40, 12}));
    controls.push_back(SourceLabel(-1, QStringLiteral("[3 ...3600] sec"), 170, y, 70, style));
}

ui::DialogTemplate LiveSourceTemplate() {
    using ui::Ctl;
    std::vector<ui::ControlSpec> controls = {
        {SourcePage::kIdFrame, Ctl::Group, QStringLiteral("Default TV Out"), {5, 5, 260, 190}},
        SourceLabel(-1, QStringLiteral("Mode"), 12, 20),
        {SourcePage::kIdMode, Ctl::Combo, {}, {95, 20, 100, 12}},
        SourceLabel(-1, QStringLiteral("Source"), 12, 36),
        {SourcePage::kIdSource, Ctl::Combo, {}, {95, 36, 100, 12}},
        SourceLabel(-1, QStringLiteral("Sequence mode setting"), 12, 54, 120),
    };
    // Ids advance by 2 for a box and its edit, and rows by 16 units: streams 1 to 4 stand at y 70,
    // 86, 102 and 118, which leaves 134 for the quad row.
    for (int stream = 1; stream <= 4; ++stream)
        AddSequenceRow(controls, SourcePage::kIdStream1 + 2 * (stream - 1),
                       QStringLiteral("Stream%1 dwell time").arg(stream), 54 + 16 * stream);
    // Created hidden: LoadSetup fills the quad time, but the query has no key for it.
    AddSequenceRow(controls, SourcePage::kIdQuad, QStringLiteral("Quad dwell time"), 134, ui::kHidden);
    const ui::ControlSpec focus[] = {
        {SourcePage::kIdEasyFocus, Ctl::Check, QStringLiteral("Enable easy focus"), {12, 156, 120, 10}},
        SourceLabel(SourcePage::kIdDwellLabel, QStringLiteral("Dwell time"), 20, 172),
        setup::Placed(setup::NumEditSpec(SourcePage::kIdDwellTime, 1, 60, ui::kNumber), {125, 172, 40, 12}),
        SourceLabel(SourcePage::kIdDwellRange, QStringLiteral("[1 ...60] min"), 170, 172, 70),
    };
    controls.insert(controls.end(), std::begin(focus), std::end(focus));
    return ui::DialogTemplate{SourcePage::kTemplateId, QString(), 410, 200, std::move(controls)};
}

// Takes streams from 1: stream 1 gives kIdStream1 and stream 3 gives kIdStream1 + 4.
int SequenceBox(int stream) {
    return SourcePage::kIdStream1 + 2 * (stream - 1);
}

}  // namespace

CSetupLiveSource::CSetupLiveSource(int pageId, setup::CMainDialog* owner)
    : setup::CSetupInterface(pageId, LiveSourceTemplate(), owner) {
    // The standard and the source apart; each row's dwell time apart; easy focus with its time; each
    // stream's switch in the sequence (a bit of one key) apart.
    KeepCells({QStringLiteral("tv_seq_source"), QStringLiteral("Sequence")});
    std::vector<UnitRow> units = {
        {{QStringLiteral("tv_mode")}, QStringLiteral("Video standard"), {kIdMode}},
        {{QStringLiteral("tv_source")}, QStringLiteral("Source"), {kIdSource}},
        {{QStringLiteral("tv_efocus"), QStringLiteral("tv_efocus_t")},
         QStringLiteral("Easy focus"),
         {kIdEasyFocus, kIdDwellTime}},
    };
    // Only the edit is listed for the row, because its box belongs to tv_seq_source, registered
    // above.
    for (int stream = 1; stream <= 4; ++stream)
        units.push_back({{QStringLiteral("tv_seq_t%1").arg(stream)},
                         QStringLiteral("Stream %1: Dwell time").arg(stream),
                         {SequenceBox(stream) + 1}});
    KeepGroups(units);
    // LoadSetup applies the same rule itself when it sets the box from the reply.
    Bind(kIdEasyFocus, ui::kClicked,
         [this] { EnableDlgItem(kIdDwellTime, IsDlgButtonChecked(kIdEasyFocus) == 1); });
    Bind(kIdSource, ui::kSelChange, [this] { ApplySequenceRule(); });
}

bool CSetupLiveSource::OnInitDialog() {
    setup::CSetupInterface::OnInitDialog();
    // Row 0 must stay NTSC and row 1 PAL, since LoadSetup and MakeSetupQuery translate by row.
    ui::InsertString(Item<QComboBox>(kIdMode), 0, QStringLiteral("NTSC"));
    ui::InsertString(Item<QComboBox>(kIdMode), 1, QStringLiteral("PAL"));
    AppendLabelledValues(Item<QComboBox>(kIdSource), kSources);
    return true;
}

bool CSetupLiveSource::IsCameraModule() const {
    // One matching suffix together with "M1" is enough.
    for (const char* suffix : {"C_D", "C_B", "D_D", "D_B", "E_D"})
        if (Owner()->CheckModelType(QStringLiteral("M1"), QLatin1String(suffix))) return true;
    return false;
}

int CSetupLiveSource::LoadSetup() {
    SetCgiPath(QStringLiteral("/liveview/source.php"));
    setup::SetupReply reply;
    // A failed load returns 0 before any control or loadedSequence_ is touched.
    if (!LoadReply(reply)) return 0;
    const QString mode = reply.Text("tv_mode");
    // A standard other than "ntsc" or "pal" selects no row, and its text is handed along with the
    // choice.
    setup::ShowDeviceChoice(Item<QComboBox>(kIdMode), mode == u"ntsc" ? 0 : mode == u"pal" ? 1 : -1, mode);
    if (IsCameraModule()) {
        // Still sent: the device keeps what it has.
        EnableDlgItem(kIdMode, false);
        // Hiding does not take the easy focus values out of the page: they are still loaded below
        // and sent with a save.
        for (int id : {kIdEasyFocus, kIdDwellTime, kIdDwellLabel, kIdDwellRange})
            ShowDlgItem(id, false);
    }
    setup::ShowDeviceNumber(Item<QComboBox>(kIdSource), setup::DeviceText(reply, "tv_source"));
    const int sequence = reply.Int("tv_seq_source");
    loadedSequence_ = sequence;
    for (int stream = 1; stream <= 4; ++stream) {
        // Stream n is bit n, so bit 0 belongs to no box. A value of 10 is 2 + 8 and ticks streams
        // 1 and 3.
        CheckDlgButton(SequenceBox(stream), (sequence & (1 << stream)) ? 1 : 0);
        SetDlgItemText(SequenceBox(stream) + 1,
                       reply.Text(QStringLiteral("tv_seq_t%1").arg(stream).toLatin1().constData()));
    }
    SetDlgItemText(kIdQuadTime, reply.Text("tv_seq_t0"));
    const int easyFocus = reply.Int("tv_efocus");
    CheckDlgButton(kIdEasyFocus, easyFocus ? 1 : 0);
    EnableDlgItem(kIdDwellTime, easyFocus != 0);
    SetDlgItemText(kIdDwellTime, reply.Text("tv_efocus_t"));
    // Comes after the source has been shown, because the rule reads the selected row.
    ApplySequenceRule();
    return 1;
}

bool CSetupLiveSource::MakeSetupQuery(QString& query) {
    // The bits of streams the page has no box for go back as the device had them.
    int sequence = loadedSequence_ & ~0x1E;
    // With 11 loaded (1 + 2 + 8), clearing the mask leaves 1; if streams 1 and 2 are now ticked, 2
    // and 4 are added and 7 is sent.
    for (int stream = 1; stream <= 4; ++stream)
        if (IsDlgButtonChecked(SequenceBox(stream)) == 1) sequence |= 1 << stream;
    setup::QueryPairs pairs = {
        {QStringLiteral("tv_mode"), setup::DeviceChoiceValue(Item<QComboBox>(kIdMode),
                                                             [](int row) {
                                                                 // Row 0 is NTSC; any other row passed in becomes
                                                                 // "pal".
                                                                 return row != 0 ? QStringLiteral("pal")
                                                                                 : QStringLiteral("ntsc");
                                                             })},
        {QStringLiteral("tv_source"), setup::DeviceNumberValue(Item<QComboBox>(kIdSource))},
        {QStringLiteral("tv_seq_source"), QString::number(sequence)},
    };
    // Dwell times are sent for all four streams, whether or not the box is ticked or the sequence
    // is the source.
    for (int stream = 1; stream <= 4; ++stream)
        pairs.emplace_back(QStringLiteral("tv_seq_t%1").arg(stream), GetDlgItemText(SequenceBox(stream) + 1));
    pairs.emplace_back(QStringLiteral("tv_efocus"), CheckText(kIdEasyFocus));
    pairs.emplace_back(QStringLiteral("tv_efocus_t"), GetDlgItemText(kIdDwellTime));
    query = setup::SetQuery(pairs);
    return true;
}

void CSetupLiveSource::ApplySequenceRule() {
    auto* sources = Item<QComboBox>(kIdSource);
    const int row = ui::GetCurSel(sources);
    // The row is tested first, so that no item data is asked for when nothing is selected; the
    // rows are then disabled.
    const bool on = row >= 0 && ui::GetItemData(sources, row) == kSequence;
    // Walks the ids as one unbroken range, so a control numbered between kIdStream1 and
    // kIdQuadTime is switched along with the rows. Ticks and times stay as they are when disabled.
    for (int id = kIdStream1; id <= kIdQuadTime; ++id)
        EnableDlgItem(id, on);
}

}  // namespace ostrel
