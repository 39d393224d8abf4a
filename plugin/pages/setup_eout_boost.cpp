/*
 * Shows and saves the settings that raise one stream's frame rate and bit rate, or quality, during
 * an event. The dialog comes from a template built in code; Fill then loads it from the device's
 * reply, with the rate lists running down from the maximum the device reports for each stream. The
 * enable box, the boosted stream and its rate control decide in that order which controls are
 * usable. MakeSetupQuery reads the chosen stream's row only, and falls back on the boost values
 * kept by Fill when no stream is chosen.
 */
#include "plugin/pages/setup_eout_boost.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/number_lists.h"
#include "plugin/pages/keyed_lists.h"

#include <optional>
#include <tuple>

namespace setup {

namespace {

using ui::Ctl;

// The controls of each stream's row, in stream order.
constexpr int kStreamControls[3][5] = {
    {CSetupEOutBoost::kIdFps1, CSetupEOutBoost::kIdBoostFps1, CSetupEOutBoost::kIdRateControl1,
     CSetupEOutBoost::kIdBitrate1, CSetupEOutBoost::kIdBoostBitrate1},
    {CSetupEOutBoost::kIdFps2, CSetupEOutBoost::kIdBoostFps2, CSetupEOutBoost::kIdQuality2,
     CSetupEOutBoost::kIdBoostQuality2, 0},
    {CSetupEOutBoost::kIdFps3, CSetupEOutBoost::kIdBoostFps3, CSetupEOutBoost::kIdRateControl3,
     CSetupEOutBoost::kIdBitrate3, CSetupEOutBoost::kIdBoostBitrate3},
};

// The rows of one stream's setting at y (dialog units): a label and its normal and boost fields.
void AppendRow(std::vector<ui::ControlSpec>& controls, int y, const QString& label, ui::ControlSpec normal,
               std::optional<ui::ControlSpec> boost, const QString& unit = {}) {
    // The label is 8 units high and the fields 12, so it starts 2 units lower to share their
    // middle: for a row at 66 the label starts at 68 and both are centred on 72.
    controls.push_back({-1, Ctl::Static, label, {60, y + 2, 80, 8}});
    // The columns at 150 and 240 are the x positions of the two condition headings in
    // BoostTemplate, so a column moves together with its heading.
    controls.push_back(Placed(std::move(normal), {150, y, 70, 12}));
    if (boost) controls.push_back(Placed(std::move(*boost), {240, y, 70, 12}));
    if (!unit.isEmpty()) controls.push_back({-1, Ctl::Static, unit, {315, y + 2, 45, 8}});
}

// Carries no caption or position of its own; AppendRow gives the list its rectangle through
// Placed.
ui::ControlSpec List(int id) {
    return {id, Ctl::Combo};
}

// Puts down the fixed headings first, then adds the setting rows. Each stream caption lies 2 units
// below the y of that stream's first row (68 for 66, 120 for 118, 156 for 154), so moving a row
// means moving its caption too.
ui::DialogTemplate BoostTemplate() {
    const QString kbps = QStringLiteral("[Kbps]");
    std::vector<ui::ControlSpec> controls = {
        {3043, Ctl::Group, QStringLiteral("Boost Setting"), {5, 5, 365, 205}},
        {CSetupEOutBoost::kIdEnable, Ctl::Check, QStringLiteral("Enable"), {12, 18, 80, 10}},
        {-1, Ctl::Static, QStringLiteral("Boost Stream"), {12, 34, 60, 8}},
        {CSetupEOutBoost::kIdStream, Ctl::Combo, {}, {80, 32, 70, 12}},
        {-1, Ctl::Static, QStringLiteral("Normal Condition"), {150, 52, 80, 8}},
        {-1, Ctl::Static, QStringLiteral("Boost Condition"), {240, 52, 80, 8}},
        {-1, Ctl::Static, QStringLiteral("Stream 1"), {12, 68, 45, 8}},
        {-1, Ctl::Static, QStringLiteral("Stream 2"), {12, 120, 45, 8}},
        {-1, Ctl::Static, QStringLiteral("Stream 3"), {12, 156, 45, 8}},
    };
    const QString framerate = QStringLiteral("Framerate");
    const QString control = QStringLiteral("Bitrate control");
    const QString bitrate = QStringLiteral("Bitrate");
    AppendRow(controls, 66, framerate, List(CSetupEOutBoost::kIdFps1), List(CSetupEOutBoost::kIdBoostFps1));
    // The rate control has no boost counterpart, so its boost column stays empty; the one choice
    // rules both bit-rate lists of the stream.
    AppendRow(controls, 82, control, List(CSetupEOutBoost::kIdRateControl1), std::nullopt);
    AppendRow(controls, 98, bitrate, List(CSetupEOutBoost::kIdBitrate1),
              List(CSetupEOutBoost::kIdBoostBitrate1), kbps);
    AppendRow(controls, 118, framerate, List(CSetupEOutBoost::kIdFps2), List(CSetupEOutBoost::kIdBoostFps2));
    // Stream 2 is set by a quality number instead of a bit rate. The limits 1 and 100 stand in
    // both fields and again in the hint, so they have to change together.
    AppendRow(controls, 134, QStringLiteral("Quality"),
              NumEditSpec(CSetupEOutBoost::kIdQuality2, 1, 100, ui::kNumber),
              NumEditSpec(CSetupEOutBoost::kIdBoostQuality2, 1, 100, ui::kNumber),
              QStringLiteral("[1 ...100]"));
    AppendRow(controls, 154, framerate, List(CSetupEOutBoost::kIdFps3), List(CSetupEOutBoost::kIdBoostFps3));
    AppendRow(controls, 170, control, List(CSetupEOutBoost::kIdRateControl3), std::nullopt);
    AppendRow(controls, 186, bitrate, List(CSetupEOutBoost::kIdBitrate3),
              List(CSetupEOutBoost::kIdBoostBitrate3), kbps);
    return ui::DialogTemplate{CSetupEOutBoost::kTemplateId, QString(), 375, 215, std::move(controls)};
}

// Frame rates maximum down to 1, or bit rates maximum down in steps of 100
// while above 99; the device's wanted value selected when a row carries it.
void ShowRates(QComboBox* list, int maximum, int step, const QString& wanted) {
    // Repainting is held back while the rows are replaced, which spares the list a redraw for each
    // row added.
    list->setUpdatesEnabled(false);
    list->clear();
    // With step 1 a maximum of 30 gives 30, 29 and so on to 1; with step 100 a maximum of 4000
    // gives 4000, 3900 and so on to 100. The rows must be in place before the wanted number is
    // looked up among them.
    AppendNumberRange(list, maximum, step == 1 ? 1 : 100, -step);
    ShowDeviceNumber(list, wanted);
    list->setUpdatesEnabled(true);
}

// "vbr" and "cbr" (or none named) select their rows; another word shows none and goes back as it came.
void ShowRateControl(QComboBox* list, const QString& deviceText) {
    // The comparison is case-sensitive, so "VBR" in capitals gives -1. Rows 0 and 1 follow the
    // order in which OnInitDialog adds the two words.
    const int row = deviceText == u"vbr" ? 0 : (deviceText.isEmpty() || deviceText == u"cbr" ? 1 : -1);
    ShowDeviceChoice(list, row, deviceText);
}

// Reverses ShowRateControl for a selected row: row 0 becomes "vbr" and row 1 "cbr".
QString RateControlValue(const QComboBox* list) {
    return DeviceChoiceValue(
        list, [](int row) { return row == 0 ? QStringLiteral("vbr") : QStringLiteral("cbr"); });
}

}  // namespace

// The base gets an empty rule list because which controls are enabled depends on more than one
// check box here; the handlers bound below work that out instead.
CSetupEOutBoost::CSetupEOutBoost(int pageId, CMainDialog* owner)
    : CSetupEINPage(pageId, BoostTemplate(), owner, QStringLiteral("/event/boost.php"), {}) {
    Bind(kIdEnable, ui::kClicked, [this] { ApplyEnableRule(); });
    Bind(kIdStream, ui::kSelChange, [this] { ApplyStreamRule(ui::GetCurSel(Item<QComboBox>(kIdStream))); });
    Bind(kIdRateControl1, ui::kSelChange,
         [this] { ApplyRateControlRule(kIdRateControl1, kIdBitrate1, kIdBoostBitrate1); });
    Bind(kIdRateControl3, ui::kSelChange,
         [this] { ApplyRateControlRule(kIdRateControl3, kIdBitrate3, kIdBoostBitrate3); });
    // The boosted stream goes with its boost rates; each stream's own rates change apart.
    const auto key = [](const char* name) { return QString::fromLatin1(name); };
    // Each group ties query keys to a title and to the controls that hold their values. Rate
    // control and bit rate share a group, as the one decides whether the other can be edited.
    KeepGroups({
        {{key("boost_enable")}, QStringLiteral("Enable"), {kIdEnable}},
        {{key("boost_stream"), key("boost_framerate"), key("boost_bitrate"), key("boost_quality")},
         QStringLiteral("Boost"),
         {kIdStream, kIdBoostFps1, kIdBoostFps2, kIdBoostFps3, kIdBoostBitrate1, kIdBoostBitrate3,
          kIdBoostQuality2}},
        {{key("ch1_strm1_fps")}, QStringLiteral("Stream 1 frame rate"), {kIdFps1}},
        {{key("ch1_strm1_ratecontrol"), key("ch1_strm1_bitrate")},
         QStringLiteral("Stream 1 bit rate"),
         {kIdRateControl1, kIdBitrate1}},
        {{key("ch1_strm2_fps")}, QStringLiteral("Stream 2 frame rate"), {kIdFps2}},
        {{key("ch1_strm2_quality")}, QStringLiteral("Stream 2 quality"), {kIdQuality2}},
        {{key("ch1_strm3_fps")}, QStringLiteral("Stream 3 frame rate"), {kIdFps3}},
        {{key("ch1_strm3_ratecontrol"), key("ch1_strm3_bitrate")},
         QStringLiteral("Stream 3 bit rate"),
         {kIdRateControl3, kIdBitrate3}},
    });
}

bool CSetupEOutBoost::OnInitDialog() {
    CSetupEINPage::OnInitDialog();
    auto* streams = Item<QComboBox>(kIdStream);
    // Row 0 stands for stream 1, so Fill subtracts one from the device's number and MakeSetupQuery
    // adds it back.
    for (int stream = 1; stream <= 3; ++stream)
        ui::AddString(streams, QStringLiteral("Stream %1").arg(stream));
    ui::SetCurSel(streams, 0);
    // The order of the two words is a rule for the whole page: ShowRateControl, RateControlValue
    // and ApplyRateControlRule all take row 1 as CBR.
    for (int id : {kIdRateControl1, kIdRateControl3}) {
        auto* list = Item<QComboBox>(id);
        ui::AddString(list, QStringLiteral("VBR"));
        ui::AddString(list, QStringLiteral("CBR"));
        ui::SetCurSel(list, 1);
    }
    return true;
}

// Loads the lists and fields first and sets the enabled states last, because those states are read
// back from the controls.
void CSetupEOutBoost::Fill(const SetupReply& reply) {
    // The device has one boost frame rate and one boost bit rate, not one per stream. Each boost
    // list below is offered the same value, and the texts are kept for a save without a chosen
    // stream.
    deviceBoostFps_ = DeviceText(reply, "boost_framerate");
    deviceBoostBitrate_ = DeviceText(reply, "boost_bitrate");
    const int maxFps[] = {reply.Int("ch1_strm1_maxfps"), reply.Int("ch1_strm2_maxfps"),
                          reply.Int("ch1_strm3_maxfps")};
    const char* fpsKeys[] = {"ch1_strm1_fps", "ch1_strm2_fps", "ch1_strm3_fps"};
    for (int stream = 0; stream < 3; ++stream) {
        ShowRates(Item<QComboBox>(kStreamControls[stream][0]), maxFps[stream], 1,
                  DeviceText(reply, fpsKeys[stream]));
        ShowRates(Item<QComboBox>(kStreamControls[stream][1]), maxFps[stream], 1, deviceBoostFps_);
    }
    // Only streams 1 and 3 have bit-rate lists; stream 2 is loaded through its quality field
    // further down.
    for (const auto& [stream, bitrate, boost] :
         {std::tuple{1, kIdBitrate1, kIdBoostBitrate1}, std::tuple{3, kIdBitrate3, kIdBoostBitrate3}}) {
        const QByteArray prefix = "ch1_strm" + QByteArray::number(stream);
        // Stream 3 gives the key "ch1_strm3_maxbr". The joined key is a temporary, so its
        // constData pointer may be used within this call but not stored.
        const int maximum = reply.Int((prefix + "_maxbr").constData());
        ShowRates(Item<QComboBox>(bitrate), maximum, 100,
                  DeviceText(reply, (prefix + "_bitrate").constData()));
        ShowRates(Item<QComboBox>(boost), maximum, 100, deviceBoostBitrate_);
    }
    ShowRateControl(Item<QComboBox>(kIdRateControl1), reply.Text("ch1_strm1_ratecontrol"));
    ShowRateControl(Item<QComboBox>(kIdRateControl3), reply.Text("ch1_strm3_ratecontrol"));
    // The device counts streams from 1: 2 selects row 1, while 0 or 4 selects nothing and the
    // device's own text is handed over with it.
    const int stream = reply.Int("boost_stream");
    ShowDeviceChoice(Item<QComboBox>(kIdStream), stream >= 1 && stream <= 3 ? stream - 1 : -1,
                     DeviceText(reply, "boost_stream"));
    CheckFrom(kIdEnable, reply, "boost_enable");
    SetDlgItemText(kIdQuality2, reply.Text("ch1_strm2_quality"));
    SetDlgItemText(kIdBoostQuality2, reply.Text("boost_quality"));
    // Has to stay last, since it reads the enable box, the stream list and the rate controls
    // filled above.
    ApplyEnableRule();
}

// Builds the query from the common boost keys plus the normal settings of the chosen stream; the
// other two streams' rows are left out, even if their lists hold values.
bool CSetupEOutBoost::MakeSetupQuery(QString& query) {
    const auto number = [this](int id) { return DeviceNumberValue(Item<QComboBox>(id)); };
    // These stand unless a case below replaces them, so with no stream selected the device gets
    // back the boost values it reported.
    QString boostFps = deviceBoostFps_;
    QString boostBitrate = deviceBoostBitrate_;
    QString streamPart;
    switch (ui::GetCurSel(Item<QComboBox>(kIdStream))) {
        case 0:
            streamPart =
                QueryPair("ch1_strm1_fps", number(kIdFps1)) +
                QueryPair("ch1_strm1_bitrate", number(kIdBitrate1)) +
                QueryPair("ch1_strm1_ratecontrol", RateControlValue(Item<QComboBox>(kIdRateControl1)));
            // The bit rates are sent under VBR too, although their lists are disabled then.
            boostFps = number(kIdBoostFps1);
            boostBitrate = number(kIdBoostBitrate1);
            break;
        case 1:
            // Stream 2 has no bit-rate list of its own: the stream-1 boost list's value goes.
            streamPart = QueryPair("ch1_strm2_fps", number(kIdFps2)) +
                         QueryPair("ch1_strm2_quality", GetDlgItemText(kIdQuality2).trimmed());
            boostFps = number(kIdBoostFps2);
            boostBitrate = number(kIdBoostBitrate1);
            break;
        case 2:
            streamPart =
                QueryPair("ch1_strm3_fps", number(kIdFps3)) +
                QueryPair("ch1_strm3_bitrate", number(kIdBitrate3)) +
                QueryPair("ch1_strm3_ratecontrol", RateControlValue(Item<QComboBox>(kIdRateControl3)));
            boostFps = number(kIdBoostFps3);
            boostBitrate = number(kIdBoostBitrate3);
            break;
        default:
            break;
    }
    query = SetQuery({{QStringLiteral("boost_enable"), CheckText(kIdEnable)},
                      {QStringLiteral("boost_stream"),
                       DeviceChoiceValue(Item<QComboBox>(kIdStream),
                                         [](int row) { return QString::number(row + 1); })},
                      {QStringLiteral("boost_framerate"), boostFps},
                      {QStringLiteral("boost_bitrate"), boostBitrate},
                      {QStringLiteral("boost_quality"), GetDlgItemText(kIdBoostQuality2).trimmed()}}) +
            streamPart;
    return true;
}

// With the box off, -1 goes on as the stream; it matches no row, so the controls of all three
// streams are disabled. A box state other than 1 counts as off.
void CSetupEOutBoost::ApplyEnableRule() {
    const bool on = Checked(kIdEnable) == 1;
    EnableDlgItem(kIdStream, on);
    ApplyStreamRule(on ? ui::GetCurSel(Item<QComboBox>(kIdStream)) : -1);
}

// Takes a row number 0..2, or -1 for none. The zero in stream 2's row fills the place of a fifth
// control and is skipped.
void CSetupEOutBoost::ApplyStreamRule(int stream) {
    for (int row = 0; row < 3; ++row)
        for (int id : kStreamControls[row])
            if (id) EnableDlgItem(id, row == stream);
    // Must follow the loop, which enables the whole row: under VBR this turns the two bit-rate
    // lists off again. Stream 2 has no rate control and needs no such step.
    if (stream == 0) ApplyRateControlRule(kIdRateControl1, kIdBitrate1, kIdBoostBitrate1);
    if (stream == 2) ApplyRateControlRule(kIdRateControl3, kIdBitrate3, kIdBoostBitrate3);
}

// A list with no selection, as after an unknown word from the device, counts as not constant and
// leaves both bit-rate lists disabled.
void CSetupEOutBoost::ApplyRateControlRule(int rateControl, int bitrate, int boostBitrate) {
    const bool constant = ui::GetCurSel(Item<QComboBox>(rateControl)) == 1;
    EnableDlgItem(bitrate, constant);
    EnableDlgItem(boostBitrate, constant);
}

}  // namespace setup
