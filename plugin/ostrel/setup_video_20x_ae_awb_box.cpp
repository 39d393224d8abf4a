#include "plugin/ostrel/setup_video_20x_ae_awb_box.h"

#include "platform/ui/controls.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/number_lists.h"
#include "plugin/ostrel/setup_video_00x_white.h"

#include <QComboBox>

#include <algorithm>
#include <string_view>
#include <utility>

namespace ostrel {

namespace {

using AeAwb20x = CSetupVideo20xAEAWBBox;
using Kind = ImageKey::Kind;

constexpr int kAeAwb20xAuto = 0;
constexpr int kAeAwb20xManualGain = 4;

const QStringList kAeAwb20xNtscShutters = {
    "1/10000", "1/6000", "1/4000", "1/3000", "1/2000", "1/1500", "1/1000", "1/725", "1/500", "1/350", "1/250",
    "1/180",   "1/125",  "1/100",  "1/90",   "1/60",   "1/30",   "1/15",   "1/8",   "1/4",   "1/2",   "1/1"};
const QStringList kAeAwb20xOtherShutters = {
    "1/10000", "1/6000", "1/3500", "1/2500", "1/1750", "1/1250", "1/1000", "1/600", "1/425", "1/300", "1/215",
    "1/150",   "1/120",  "1/100",  "1/75",   "1/50",   "1/25",   "1/12",   "1/6",   "1/3",   "1/2",   "1/1"};

const ValuedTexts kAeAwb20xWdrBlcAuto = {{"Off", 0},
                                         {"BLC", 1},
                                         {"WDR", 2},
                                         {"WDR - Auto", 3},
                                         {"WDR - Exposure Ratio", 4},
                                         {"WDR - Histogram", 5}};
const ValuedTexts kAeAwb20xWdrBlcOther = {
    {"Off", 0}, {"WDR", 2}, {"WDR - Auto", 3}, {"WDR - Exposure Ratio", 4}, {"WDR - Histogram", 5}};

// Rebuilds list with entries, keeping the selected entry's value when it is 1
// or more and offered again; else the first entry.
void AeAwb20xRebuild(QComboBox* list, const ValuedTexts& entries) {
    const int row = ui::GetCurSel(list);
    const int kept = row < 0 ? -1 : static_cast<int>(ui::GetItemData(list, row));
    FillValuedEntries(list, entries);
    const int keptRow = kept >= 1 ? setup::FindNumber(list, kept) : -1;
    ui::SetCurSel(list, keptRow >= 0 ? keptRow : 0);
}

std::vector<int> AeAwb20xCountdown(int first, int count) {
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(first - i);
    return values;
}

const std::vector<setup::KeyedList>& AeAwb20xLists() {
    static const std::vector<setup::KeyedList> lists = {
        {"ae_mode",
         AeAwb20x::kIdExposureMode,
         QStringLiteral("Exposure Mode"),
         {"Auto", "Manual", "Manual Exposure", "Manual Shutter", "Manual Bright"}},
        {"ae_spot", AeAwb20x::kIdSpot, QStringLiteral("Spot Exposure"), {"Off", "On"}},
        {"ae_slow_ae_response", AeAwb20x::kIdSlowAe, QStringLiteral("Slow Auto Exposure"),
         setup::NumberTexts({{1, 48, 1}})},
        {"ae_gain_limit", AeAwb20x::kIdGainLimit, QStringLiteral("Gain limit"),
         setup::NumberTexts({{6, 28, 2}})},
        {"ae_shutter_speed", AeAwb20x::kIdShutter, QStringLiteral("Shutter speed"), {}},
        {"ae_exposure",
         AeAwb20x::kIdExposure,
         QStringLiteral("Exposure"),
         {"F1.6", "F2.0", "F2.4", "F2.8", "F3.4", "F4.0", "F4.8", "F5.6", "F6.8", "F8.0", "F9.6", "F11.0",
          "F14.0", "Close"},
         AeAwb20xCountdown(13, 14)},
        {"ae_gain", AeAwb20x::kIdGain, QStringLiteral("AGC gain"),
         QStringList{"-3"} + setup::NumberTexts({{0, 28, 2}})},
        {"ae_bright", AeAwb20x::kIdBright, QStringLiteral("Bright"),
         QStringList{"Close"} + setup::NumberTexts({{1, 27, 1}})},
        {"ae_slow_shutter", AeAwb20x::kIdSlowShutter, QStringLiteral("Slow shutter"), {"Off", "On"}},
        {"ae_blc_mode", AeAwb20x::kIdWdrBlc, QStringLiteral("Mode"), {}},
        {"ae_dnn_mode", AeAwb20x::kIdDayNight, QStringLiteral("Day && Night mode"), {}},
        {"ae_dnn_threshold", AeAwb20x::kIdThreshold, QStringLiteral("Threshold"),
         setup::NumberTexts({{0, 28, 1}})},
        {"ae_dnn_irmode", AeAwb20x::kIdIrMode, QStringLiteral("IR mode"), {"Off", "All", "Center", "Side"}},
        {"wb_mode",
         AeAwb20x::kIdWhiteBalance,
         QStringLiteral("White balance mode"),
         {"Auto", "Indoor", "Outdoor", "ATW", "Manual Gain", "Outdoor Auto", "Sodium Lamp Auto",
          "Sodium Lamp"}},
    };
    return lists;
}

constexpr ImageKey kAeAwb20xKeys[] = {
    {"ae_mode", AeAwb20x::kIdExposureMode, Kind::kOwnList},
    {"ae_spot", AeAwb20x::kIdSpot, Kind::kOwnList},
    {"ae_spot_x", 0, Kind::kOwnValue},
    {"ae_spot_y", 0, Kind::kOwnValue},
    {"ae_slow_ae_response", AeAwb20x::kIdSlowAe, Kind::kOwnList},
    {"ae_gain_limit", AeAwb20x::kIdGainLimit, Kind::kOwnList},
    {"ae_shutter_speed", AeAwb20x::kIdShutter, Kind::kOwnList},
    {"ae_exposure", AeAwb20x::kIdExposure, Kind::kOwnList},
    {"ae_gain", AeAwb20x::kIdGain, Kind::kOwnList},
    {"ae_bright", AeAwb20x::kIdBright, Kind::kOwnList},
    {"ae_slow_shutter", AeAwb20x::kIdSlowShutter, Kind::kOwnList},
    {"ae_blc_mode", AeAwb20x::kIdWdrBlc, Kind::kOwnList},
    {"wb_mode", AeAwb20x::kIdWhiteBalance, Kind::kOwnList},
    {"wb_rgain", AeAwb20x::kIdRedGain, Kind::kText},
    {"wb_bgain", AeAwb20x::kIdBlueGain, Kind::kText},
    {"ae_dnn_mode", AeAwb20x::kIdDayNight, Kind::kOwnList},
    {"ae_dnn_threshold", AeAwb20x::kIdThreshold, Kind::kOwnList},
    {"ae_dnn_irmode", AeAwb20x::kIdIrMode, Kind::kOwnValue},
};

bool IsAeAwb20xIrModel(const setup::CMainDialog* owner) {
    return owner->Config().model.startsWith(QStringLiteral("QC-3102"), Qt::CaseInsensitive);
}

ui::DialogTemplate AeAwb20xTemplate() {
    std::vector<ui::ControlSpec> c = {
        {-1, ui::Ctl::Group, QStringLiteral("Pre-Viewer"), {4, 2, 413, 192}},
        {COstrelImagePage::kIdPreviewArea, ui::Ctl::Picture, QString(), {10, 14, 300, 174}},
        {kIdCameraBlockGroup, ui::Ctl::Group, QStringLiteral("Exposure Control"), {4, 200, 413, 256}},
    };
    const auto& lists = AeAwb20xLists();
    constexpr int kTop = 212, kRight = 214, kRow = 14;
    for (size_t i = 0; i < 9; ++i)
        AddCameraListRow(c, lists[i].id, QStringLiteral("- ") + lists[i].label, 10,
                         kTop + kRow * static_cast<int>(i), 80);
    c.push_back({AeAwb20x::kIdGainLimitLabel,
                 ui::Ctl::Static,
                 QStringLiteral("- Gain limit"),
                 {10, kTop + 3 * kRow + 2, 60, 8}});
    c.push_back({AeAwb20x::kIdGainLimitUnit,
                 ui::Ctl::Static,
                 QStringLiteral("dB"),
                 {190, kTop + 3 * kRow + 2, 20, 8}});
    AddCameraListRow(c, AeAwb20x::kIdWdrBlc, QStringLiteral("- Mode"), kRight, kTop, 100);
    AddCameraListRow(c, AeAwb20x::kIdDayNight, QStringLiteral("- Day && Night mode"), kRight, kTop + 2 * kRow,
                     80);
    c.push_back({AeAwb20x::kIdThresholdLabel,
                 ui::Ctl::Static,
                 QStringLiteral("- Threshold"),
                 {kRight, kTop + 3 * kRow + 2, 90, 8}});
    c.push_back({AeAwb20x::kIdThreshold, ui::Ctl::Combo, QString(), {kRight + 95, kTop + 3 * kRow, 80, 120}});
    c.push_back({AeAwb20x::kIdIrModeLabel,
                 ui::Ctl::Static,
                 QStringLiteral("- IR mode"),
                 {kRight, kTop + 4 * kRow + 2, 90, 8},
                 ui::kHidden});
    c.push_back({AeAwb20x::kIdIrMode,
                 ui::Ctl::Combo,
                 QString(),
                 {kRight + 95, kTop + 4 * kRow, 80, 120},
                 ui::kHidden});
    AddCameraListRow(c, AeAwb20x::kIdWhiteBalance, QStringLiteral("- White balance mode"), kRight,
                     kTop + 6 * kRow, 80);
    AddGainRows(c, AeAwb20x::kIdRedGain, AeAwb20x::kIdBlueGain, QStringLiteral("- White balance R gain"),
                QStringLiteral("- White balance B gain"), kRight, kTop + 7 * kRow);
    return {AeAwb20x::kTemplateId, QString(), kCameraBlockWidth, 460, std::move(c)};
}

COstrelImagePage::Spec AeAwb20xSpec() {
    COstrelImagePage::Spec spec{QStringLiteral("/video/ae_awb.php"),
                                AeAwb20xLists(),
                                kAeAwb20xKeys,
                                ImageGeneration::kCameraBlock,
                                {}};
    spec.menuSet = 1;  // the manager's own; each load then offers the spot menu
    return spec;
}

}  // namespace

CSetupVideo20xAEAWBBox::CSetupVideo20xAEAWBBox(int pageId, setup::CMainDialog* owner)
    : COstrelImagePage(pageId, AeAwb20xTemplate(), owner, AeAwb20xSpec()) {
    Bind(kIdExposureMode, ui::kSelChange, [this] { OnSelchangeExposureMode(); });
    Bind(kIdSpot, ui::kSelChange, [this] { OnSelchangeSpot(); });
    Bind(kIdDayNight, ui::kSelChange, [this] { OnSelchangeDayNight(); });
    Bind(kIdIrMode, ui::kSelChange, [this] { OnSelchangeIrMode(); });
    Bind(kIdGainLimit, ui::kSelChange, [this] { OnSelchangeGainLimit(); });
    Bind(kIdWhiteBalance, ui::kSelChange, [this] { OnSelchangeWbMode(); });
}

bool CSetupVideo20xAEAWBBox::OnInitDialog() {
    // The picture is 448 x 304 unless one of the two already is.
    if (QWidget* frame = GetDlgItem(kIdPreviewArea))
        if (frame->width() != kPreviewWidth && frame->height() != kPreviewHeight)
            frame->setGeometry(QRect(frame->pos(), QSize(kPreviewWidth, kPreviewHeight)));
    COstrelImagePage::OnInitDialog();
    SetDlgItemText(kIdRedGain, QStringLiteral("0"));
    SetDlgItemText(kIdBlueGain, QStringLiteral("0"));
    return true;
}

int CSetupVideo20xAEAWBBox::ShowSetup(const QRect& rect) {
    COstrelImagePage::ShowSetup(rect);
    return 1;
}

void CSetupVideo20xAEAWBBox::ShowReply(const setup::SetupReply& reply) {
    auto position = [&](int id, const char* key) {
        setup::ShowDevicePosition(Combo(id), QString::number(reply.Int(key)));
    };
    if (preview::CStreamMgr* manager = Preview().Manager()) {
        manager->BuildSpotGrid();
        // "Spot Exposure Set" and "Delete" (the cell) while the grid is on.
        manager->SetMenuMode(7);
        gridBuilt_ = true;
    }
    position(kIdExposureMode, "ae_mode");
    OnSelchangeExposureMode();
    spotColumn_ = reply.Int("ae_spot_x");
    spotRow_ = reply.Int("ae_spot_y");
    position(kIdSpot, "ae_spot");
    OnSelchangeSpot();
    position(kIdSlowAe, "ae_slow_ae_response");
    position(kIdGainLimit, "ae_gain_limit");
    QComboBox* shutter = Combo(kIdShutter);
    shutter->clear();
    setup::FillNumberedEntries(
        shutter,
        reply.Text("ae_tv_mode") == QLatin1String("ntsc") ? kAeAwb20xNtscShutters : kAeAwb20xOtherShutters,
        {});
    position(kIdShutter, "ae_shutter_speed");
    SelectValue(kIdExposure, reply.Int("ae_exposure"));
    position(kIdGain, "ae_gain");
    position(kIdBright, "ae_bright");
    position(kIdSlowShutter, "ae_slow_shutter");
    SelectValue(kIdWdrBlc, reply.Int("ae_blc_mode"));
    position(kIdWhiteBalance, "wb_mode");
    // Shown even while the event map drives day and night, so the save sends the device's own values back.
    position(kIdDayNight, "ae_dnn_mode");
    position(kIdThreshold, "ae_dnn_threshold");
    if (reply.Int("ae_event_out_day_night") != 0) EnableAll({kIdDayNight, kIdThreshold}, false);
    if (!IsAeAwb20xIrModel(Owner())) return;
    irModel_ = true;
    for (int id : {kIdGainLimitLabel, kIdGainLimitUnit, kIdGainLimit, kIdThresholdLabel, kIdThreshold})
        ShowDlgItem(id, false);
    QComboBox* bright = Combo(kIdBright);
    bright->clear();
    setup::FillNumberedEntries(bright, setup::NumberTexts({{0, 25, 1}}), {});
    position(kIdBright, "ae_bright");
    ShowDlgItem(kIdIrModeLabel, true);
    ShowDlgItem(kIdIrMode, true);
    position(kIdIrMode, "ae_dnn_irmode");
}

CSetupVideo20xAEAWBBox::Spot CSetupVideo20xAEAWBBox::SpotToSend() const {
    const int mode = ui::GetCurSel(Combo(kIdExposureMode));
    const preview::CStreamMgr* manager = Preview().Manager();
    if (mode != kAeAwb20xAuto || !gridBuilt_ || !manager)
        return {setup::TextToInt(setup::DevicePositionValue(Combo(kIdSpot))), spotColumn_, spotRow_};
    int column = -1, row = -1;
    const bool selected = manager->GetSpotCell(&column, &row) != 0;
    if (ui::GetCurSel(Combo(kIdSpot)) == 1) return {selected ? 1 : 0, column, row};
    // "Off" keeps the cell: the one chosen on the grid, else the one loaded.
    return selected ? Spot{0, column, row} : Spot{0, spotColumn_, spotRow_};
}

QString CSetupVideo20xAEAWBBox::KeyValue(const ImageKey& key) const {
    const std::string_view name = key.key;
    if (name == "ae_spot" || name == "ae_spot_x" || name == "ae_spot_y") {
        const Spot spot = SpotToSend();
        return QString::number(name == "ae_spot" ? spot.on : name == "ae_spot_x" ? spot.column : spot.row);
    }
    if (key.id == kIdDayNight) return setup::DevicePositionValue(Combo(kIdDayNight));
    if (key.id == kIdIrMode)
        return irModel_ ? setup::DevicePositionValue(Combo(kIdIrMode)) : QStringLiteral("0");
    return COstrelImagePage::KeyValue(key);
}

void CSetupVideo20xAEAWBBox::OnSelchangeExposureMode() {
    EnableAll({kIdSpot, kIdSlowAe, kIdShutter, kIdExposure, kIdGainLimit, kIdGain, kIdBright, kIdSlowShutter},
              false);
    const int mode = ui::GetCurSel(Combo(kIdExposureMode));
    static const std::vector<int> kEnabledByMode[] = {
        {kIdSpot, kIdSlowAe, kIdGainLimit, kIdSlowShutter},
        {kIdSlowAe, kIdGainLimit, kIdShutter, kIdExposure, kIdGain},
        {kIdSlowAe, kIdGainLimit, kIdExposure},
        {kIdSlowAe, kIdGainLimit, kIdShutter},
        {kIdSlowAe, kIdGainLimit, kIdBright},
    };
    if (mode >= 0 && mode < 5)
        for (int id : kEnabledByMode[mode])
            EnableDlgItem(id, true);
    AeAwb20xRebuild(Combo(kIdWdrBlc), mode == kAeAwb20xAuto ? kAeAwb20xWdrBlcAuto : kAeAwb20xWdrBlcOther);
    AeAwb20xRebuild(Combo(kIdDayNight), mode == kAeAwb20xAuto ? DayNightForAuto() : DayNightForOtherModes());
    OnSelchangeDayNight();
}

void CSetupVideo20xAEAWBBox::OnSelchangeSpot() {
    preview::CStreamMgr* manager = Preview().Manager();
    if (!manager) return;
    if (ui::GetCurSel(Combo(kIdSpot)) == 1) {
        manager->EnableSpotGrid(1);
        manager->SelectSpotCell(spotColumn_, spotRow_);
    } else {
        manager->EnableSpotGrid(0);
    }
}

void CSetupVideo20xAEAWBBox::OnSelchangeDayNight() {
    const std::optional<int> dayNight = SelectedValue(kIdDayNight);
    if (!dayNight) return;
    EnableDlgItem(kIdThreshold, *dayNight == 0 && !irModel_);
    EnableDlgItem(kIdIrMode, *dayNight == 0 || *dayNight == 2);
}

void CSetupVideo20xAEAWBBox::OnSelchangeIrMode() {
    const QComboBox* dayNight = Combo(kIdDayNight);
    const bool automatic = ui::GetCurSel(dayNight) >= 0 && dayNight->currentText() == QLatin1String("Auto");
    EnableDlgItem(kIdThreshold, ui::GetCurSel(Combo(kIdIrMode)) == 0 && automatic);
}

void CSetupVideo20xAEAWBBox::OnSelchangeGainLimit() {
    const int limit = ui::GetCurSel(Combo(kIdGainLimit));
    if (irModel_ || limit < 0) return;
    const int last = limit + 16;
    QComboBox* bright = Combo(kIdBright);
    const int previous = ui::GetCurSel(bright);
    bright->clear();
    setup::FillNumberedEntries(bright, setup::NumberTexts({{0, last, 1}}), {});
    if (previous >= 0) ui::SetCurSel(bright, std::min(previous, last));
}

void CSetupVideo20xAEAWBBox::OnSelchangeWbMode() {
    EnableAll({kIdRedGain, kIdBlueGain}, ui::GetCurSel(Combo(kIdWhiteBalance)) == kAeAwb20xManualGain);
}

}  // namespace ostrel
