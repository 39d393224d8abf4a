/*
 * Builds the camera modules' exposure and white balance page from one table of lists, fills it
 * from the device's reply and gives the save its values. AeAwbLists supplies the lists, from which
 * the template lays out the controls and the spec is made. On each reply ShowReply selects the
 * rows and runs the change handlers itself, because the exposure mode decides which lists are live
 * and refills two of them. The spot cell is held both in the stream manager's grid and in the
 * loaded cell kept here; SpotToSend chooses between them. What depends on the module goes through
 * the pure virtual methods.
 */
#include "plugin/ostrel/camera_ae_awb_page.h"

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

using CameraAeAwb = CCameraAeAwbPage;
using Kind = ImageKey::Kind;

// Row numbers in two different lists: 0 is "Auto" in the exposure mode list, 4 is "Manual Gain" in
// the white balance list. Reordering either list in AeAwbLists means changing these too.
constexpr int kCameraAeAwbAuto = 0;
constexpr int kCameraAeAwbManualGain = 4;

// Both shutter lists have 22 rows and differ only in their texts, so a row number means a speed
// only together with the right list: row 3, counted from 0, is 1/3000 here and 1/2500 in the
// other.
const QStringList kCameraAeAwbNtscShutters = {
    "1/10000", "1/6000", "1/4000", "1/3000", "1/2000", "1/1500", "1/1000", "1/725", "1/500", "1/350", "1/250",
    "1/180",   "1/125",  "1/100",  "1/90",   "1/60",   "1/30",   "1/15",   "1/8",   "1/4",   "1/2",   "1/1"};
const QStringList kCameraAeAwbOtherShutters = {
    "1/10000", "1/6000", "1/3500", "1/2500", "1/1750", "1/1250", "1/1000", "1/600", "1/425", "1/300", "1/215",
    "1/150",   "1/120",  "1/100",  "1/75",   "1/50",   "1/25",   "1/12",   "1/6",   "1/3",   "1/2",   "1/1"};

// The values, not the rows, identify a choice, since the list for the other modes lacks "BLC":
// "WDR" is 2 in both, though it stands in row 2 here and in row 1 there.
const ValuedTexts kCameraAeAwbWdrBlcAuto = {{"Off", 0},
                                            {"BLC", 1},
                                            {"WDR", 2},
                                            {"WDR - Auto", 3},
                                            {"WDR - Exposure Ratio", 4},
                                            {"WDR - Histogram", 5}};
const ValuedTexts kCameraAeAwbWdrBlcOther = {
    {"Off", 0}, {"WDR", 2}, {"WDR - Auto", 3}, {"WDR - Exposure Ratio", 4}, {"WDR - Histogram", 5}};

// The two cell coordinates have id 0 because no control holds them. KeyValue therefore has to
// answer them by name, as the id can't tell them apart.
constexpr ImageKey kCameraAeAwbKeys[] = {
    {"ae_mode", CameraAeAwb::kIdExposureMode, Kind::kOwnList},
    {"ae_spot", CameraAeAwb::kIdSpot, Kind::kOwnList},
    {"ae_spot_x", 0, Kind::kOwnValue},
    {"ae_spot_y", 0, Kind::kOwnValue},
    {"ae_slow_ae_response", CameraAeAwb::kIdSlowAe, Kind::kOwnList},
    {"ae_gain_limit", CameraAeAwb::kIdGainLimit, Kind::kOwnList},
    {"ae_shutter_speed", CameraAeAwb::kIdShutter, Kind::kOwnList},
    {"ae_exposure", CameraAeAwb::kIdExposure, Kind::kOwnList},
    {"ae_gain", CameraAeAwb::kIdGain, Kind::kOwnList},
    {"ae_bright", CameraAeAwb::kIdBright, Kind::kOwnList},
    {"ae_slow_shutter", CameraAeAwb::kIdSlowShutter, Kind::kOwnList},
    {"ae_blc_mode", CameraAeAwb::kIdWdrBlc, Kind::kOwnList},
    {"wb_mode", CameraAeAwb::kIdWhiteBalance, Kind::kOwnList},
    {"wb_rgain", CameraAeAwb::kIdRedGain, Kind::kText},
    {"wb_bgain", CameraAeAwb::kIdBlueGain, Kind::kText},
    {"ae_dnn_mode", CameraAeAwb::kIdDayNight, Kind::kOwnList},
    {"ae_dnn_threshold", CameraAeAwb::kIdThreshold, Kind::kOwnList},
    {"ae_dnn_irmode", CameraAeAwb::kIdIrMode, Kind::kOwnValue},
};

// The left column holds the first nine lists, the right one the rest; the
// gain limit, threshold and IR mode take the module's label ids.
ui::DialogTemplate CameraAeAwbTemplate(int templateId, const std::vector<setup::KeyedList>& lists,
                                       const CameraAeAwb::LabelIds& labels) {
    std::vector<ui::ControlSpec> c = {
        {-1, ui::Ctl::Group, QStringLiteral("Pre-Viewer"), {4, 2, 413, 192}},
        {COstrelImagePage::kIdPreviewArea, ui::Ctl::Picture, QString(), {10, 14, 300, 174}},
        {kIdCameraBlockGroup,
         ui::Ctl::Group,
         QStringLiteral("Exposure Control"),
         {4, kCameraBlockSettingsTop, 413, kCameraBlockHeight - kCameraBlockSettingsTop - 4}},
    };
    constexpr int kTop = 212, kRight = 214, kRow = 14;
    // The label and its list get the same style, so a row added as hidden hides both. The label
    // sits 2 lower than the list's top to line up with its text.
    auto row = [&](const setup::KeyedList& list, int labelId, int x, int y, int width, unsigned style = 0) {
        c.push_back({labelId,
                     ui::Ctl::Static,
                     LabelText(QStringLiteral("- ") + list.label),
                     {x, y + 2, 90, 8},
                     style});
        c.push_back({list.id, ui::Ctl::Combo, QString(), {x + 95, y, width, 120}, style});
    };
    // Goes by index, not by id: the first nine entries of AeAwbLists must stay the left column's,
    // in the order they are shown.
    for (size_t i = 0; i < 9; ++i) {
        const bool gainLimit = lists[i].id == CameraAeAwb::kIdGainLimit;
        row(lists[i], gainLimit ? labels.gainLimit : -1, 10, kTop + kRow * static_cast<int>(i), 80);
    }
    // Row 3 is the gain limit's index in the lists, so moving that list means moving this text.
    // The lists of this column end at 10 + 95 + 80 = 185, which leaves a gap of 5 before the unit.
    c.push_back(
        {labels.gainLimitUnit, ui::Ctl::Static, QStringLiteral("dB"), {190, kTop + 3 * kRow + 2, 20, 8}});
    // Finds a list by id for the right column, so its order there is free of the order in lists.
    // Each id asked for must be in lists, as it is in what AeAwbLists returns.
    auto list = [&](int id) -> const setup::KeyedList& {
        return *std::find_if(lists.begin(), lists.end(),
                             [&](const setup::KeyedList& l) { return l.id == id; });
    };
    // Rows 1 and 5 of this column stay empty to set apart WDR/BLC, the day and night rows and the
    // white balance; the two gains follow from row 7.
    row(list(CameraAeAwb::kIdWdrBlc), -1, kRight, kTop, 100);
    row(list(CameraAeAwb::kIdDayNight), -1, kRight, kTop + 2 * kRow, 80);
    row(list(CameraAeAwb::kIdThreshold), labels.threshold, kRight, kTop + 3 * kRow, 80);
    row(list(CameraAeAwb::kIdIrMode), labels.irMode, kRight, kTop + 4 * kRow, 80, ui::kHidden);
    row(list(CameraAeAwb::kIdWhiteBalance), -1, kRight, kTop + 6 * kRow, 80);
    AddGainRows(c, CameraAeAwb::kIdRedGain, CameraAeAwb::kIdBlueGain,
                QStringLiteral("- White balance R gain"), QStringLiteral("- White balance B gain"), kRight,
                kTop + 7 * kRow);
    return {templateId, QString(), kCameraBlockWidth, kCameraBlockHeight, std::move(c)};
}

COstrelImagePage::Spec CameraAeAwbSpec(const std::vector<setup::KeyedList>& lists) {
    COstrelImagePage::Spec spec{
        QStringLiteral("/video/ae_awb.php"), lists, kCameraAeAwbKeys, ImageGeneration::kCameraBlock, {}};
    spec.menuSet = 1;  // the manager's own; each load then offers the spot menu
    // The exposure mode enables what it uses (the spot and its cell in "Auto" only) and rebuilds
    // WDR/BLC and day and night, which governs the threshold and IR mode; the slow response and the gain
    // limit hold in every mode. The white balance governs its gains.
    spec.groups = {
        {QStringLiteral("Exposure Control"),
         {"ae_mode", "ae_spot", "ae_spot_x", "ae_spot_y", "ae_shutter_speed", "ae_exposure", "ae_gain",
          "ae_bright", "ae_slow_shutter", "ae_blc_mode", "ae_dnn_mode", "ae_dnn_threshold", "ae_dnn_irmode"}},
        {QStringLiteral("White balance"), {"wb_mode", "wb_rgain", "wb_bgain"}}};
    return spec;
}

}  // namespace

// Three lists start empty because their rows depend on the device's state: ShowReply fills the
// shutter speeds by the video standard, and OnSelchangeExposureMode fills WDR/BLC and day and
// night by the mode. The order of the first nine entries also sets the left column of the
// template.
std::vector<setup::KeyedList> CCameraAeAwbPage::AeAwbLists(const Entries& entries) {
    return {
        {"ae_mode",
         kIdExposureMode,
         QStringLiteral("Exposure Mode"),
         {"Auto", "Manual", "Manual Exposure", "Manual Shutter", "Manual Bright"}},
        {"ae_spot", kIdSpot, QStringLiteral("Spot Exposure"), {"Off", "On"}},
        {"ae_slow_ae_response", kIdSlowAe, QStringLiteral("Slow Auto Exposure"),
         setup::NumberTexts({{1, 48, 1}})},
        {"ae_gain_limit", kIdGainLimit, QStringLiteral("Gain limit"), setup::NumberTexts({{6, 28, 2}})},
        {"ae_shutter_speed", kIdShutter, QStringLiteral("Shutter speed"), {}},
        {"ae_exposure", kIdExposure, QStringLiteral("Exposure"), entries.exposures, entries.exposureValues},
        {"ae_gain", kIdGain, QStringLiteral("AGC gain"),
         QStringList{"-3"} + setup::NumberTexts({{0, 28, 2}})},
        {"ae_bright", kIdBright, QStringLiteral("Bright"), entries.brights},
        {"ae_slow_shutter", kIdSlowShutter, QStringLiteral("Slow shutter"), {"Off", "On"}},
        {"ae_blc_mode", kIdWdrBlc, QStringLiteral("Mode"), {}},
        {"ae_dnn_mode", kIdDayNight, QStringLiteral("Day && Night mode"), {}},
        {"ae_dnn_threshold", kIdThreshold, QStringLiteral("Threshold"), setup::NumberTexts({{0, 28, 1}})},
        {"ae_dnn_irmode", kIdIrMode, QStringLiteral("IR mode"), entries.irModes},
        {"wb_mode",
         kIdWhiteBalance,
         QStringLiteral("White balance mode"),
         {"Auto", "Indoor", "Outdoor", "ATW", "Manual Gain", "Outdoor Auto", "Sodium Lamp Auto",
          "Sodium Lamp"}},
    };
}

CCameraAeAwbPage::CCameraAeAwbPage(int pageId, int templateId, setup::CMainDialog* owner,
                                   const std::vector<setup::KeyedList>& lists, const LabelIds& labels)
    : COstrelImagePage(pageId, CameraAeAwbTemplate(templateId, lists, labels), owner,
                       CameraAeAwbSpec(lists)) {
    Bind(kIdExposureMode, ui::kSelChange, [this] { OnSelchangeExposureMode(); });
    Bind(kIdSpot, ui::kSelChange, [this] { OnSelchangeSpot(); });
    // The handler is the module's own. Called from the lambda, it is looked up when a change
    // comes; a direct call in this constructor would come before the module's part of the object
    // exists.
    Bind(kIdDayNight, ui::kSelChange, [this] { OnSelchangeDayNight(); });
    Bind(kIdIrMode, ui::kSelChange, [this] { OnSelchangeIrMode(); });
    Bind(kIdWhiteBalance, ui::kSelChange, [this] { OnSelchangeWbMode(); });
}

bool CCameraAeAwbPage::OnInitDialog() {
    // The picture is 448 x 304 unless one of the two already is.
    if (QWidget* frame = GetDlgItem(kIdPreviewArea))
        if (frame->width() != kPreviewWidth && frame->height() != kPreviewHeight)
            frame->setGeometry(QRect(frame->pos(), QSize(kPreviewWidth, kPreviewHeight)));
    // Runs after the resize, so the base's setup finds the picture at its final size, and before
    // the two gains are set to 0.
    COstrelImagePage::OnInitDialog();
    SetDlgItemText(kIdRedGain, QStringLiteral("0"));
    SetDlgItemText(kIdBlueGain, QStringLiteral("0"));
    return true;
}

int CCameraAeAwbPage::ShowSetup(const QRect& rect) {
    COstrelImagePage::ShowSetup(rect);
    return 1;
}

void CCameraAeAwbPage::ShowPosition(int id, const setup::SetupReply& reply, const char* key) {
    setup::ShowDevicePosition(Combo(id), setup::DeviceText(reply, key));
}

// The order matters. The exposure mode comes first, since its handler refills WDR/BLC and day and
// night, whose values are selected further down. The loaded cell is stored before the spot handler
// marks it on the grid, and the shutter list is replaced before its row is chosen.
void CCameraAeAwbPage::ShowReply(const setup::SetupReply& reply) {
    if (preview::CStreamMgr* manager = Preview().Manager()) {
        manager->BuildSpotGrid();
        // "Spot Exposure Set" and "Delete" (the cell) while the grid is on.
        manager->SetMenuMode(7);
        // Never cleared again, so SpotToSend also checks that there still is a manager before it
        // asks the grid.
        gridBuilt_ = true;
    }
    ShowPosition(kIdExposureMode, reply, "ae_mode");
    OnSelchangeExposureMode();
    spotColumn_ = reply.Int("ae_spot_x");
    spotRow_ = reply.Int("ae_spot_y");
    ShowPosition(kIdSpot, reply, "ae_spot");
    OnSelchangeSpot();
    ShowPosition(kIdSlowAe, reply, "ae_slow_ae_response");
    ShowPosition(kIdGainLimit, reply, "ae_gain_limit");
    // Any text other than exactly "ntsc" takes the other list.
    ReplaceEntries(Combo(kIdShutter), reply.Text("ae_tv_mode") == QLatin1String("ntsc")
                                          ? kCameraAeAwbNtscShutters
                                          : kCameraAeAwbOtherShutters);
    ShowPosition(kIdShutter, reply, "ae_shutter_speed");
    // Exposure and WDR/BLC carry values of their own that need not equal their row numbers, so
    // they are selected by value and not by position.
    SelectValue(kIdExposure, setup::DeviceText(reply, "ae_exposure"));
    ShowPosition(kIdGain, reply, "ae_gain");
    ShowPosition(kIdBright, reply, "ae_bright");
    ShowPosition(kIdSlowShutter, reply, "ae_slow_shutter");
    SelectValue(kIdWdrBlc, setup::DeviceText(reply, "ae_blc_mode"));
    ShowPosition(kIdWhiteBalance, reply, "wb_mode");
    // Shown even while the event map drives day and night, so the save sends the device's own values back.
    ShowPosition(kIdDayNight, reply, "ae_dnn_mode");
    ShowPosition(kIdThreshold, reply, "ae_dnn_threshold");
    // Has to follow the exposure handler, which ends in the module's day and night handler, so
    // that nothing enabled there undoes this.
    if (reply.Int("ae_event_out_day_night") != 0) EnableAll({kIdDayNight, kIdThreshold}, false);
    ShowIrReply(reply);
}

// With a loaded cell of 3, 5 and none selected on the grid, "Off" gives 0, 3, 5, while "On" gives
// 0, -1, -1: a spot is sent as on only with a cell. Outside "Auto" the grid isn't asked at all.
CCameraAeAwbPage::Spot CCameraAeAwbPage::SpotToSend() const {
    const int mode = ui::GetCurSel(Combo(kIdExposureMode));
    const preview::CStreamMgr* manager = Preview().Manager();
    if (mode != kCameraAeAwbAuto || !gridBuilt_ || !manager)
        return {setup::TextToInt(setup::DevicePositionValue(Combo(kIdSpot))), spotColumn_, spotRow_};
    int column = -1, row = -1;
    const bool selected = manager->GetSpotCell(&column, &row) != 0;
    if (ui::GetCurSel(Combo(kIdSpot)) == 1) return {selected ? 1 : 0, column, row};
    // "Off" keeps the cell: the one chosen on the grid, else the one loaded.
    return selected ? Spot{0, column, row} : Spot{0, spotColumn_, spotRow_};
}

// The three spot keys all come from SpotToSend, so the flag and the cell in one save follow the
// same rule. Keys not handled here are left to the base.
QString CCameraAeAwbPage::KeyValue(const ImageKey& key) const {
    const std::string_view name = key.key;
    if (name == "ae_spot" || name == "ae_spot_x" || name == "ae_spot_y") {
        const Spot spot = SpotToSend();
        return QString::number(name == "ae_spot" ? spot.on : name == "ae_spot_x" ? spot.column : spot.row);
    }
    if (key.id == kIdDayNight) return setup::DevicePositionValue(Combo(kIdDayNight));
    if (key.id == kIdIrMode) return IrModeValue();
    return COstrelImagePage::KeyValue(key);
}

void CCameraAeAwbPage::OnSelchangeExposureMode() {
    EnableAll({kIdSpot, kIdSlowAe, kIdShutter, kIdExposure, kIdGainLimit, kIdGain, kIdBright, kIdSlowShutter},
              false);
    const int mode = ui::GetCurSel(Combo(kIdExposureMode));
    // Indexed by the row of the exposure mode list, so both must keep the same order: row 3,
    // "Manual Shutter", enables the slow response, the gain limit and the shutter. With no row
    // selected everything stays disabled.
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
    // No selected mode (-1) counts as not "Auto" here and gets the shorter lists.
    RefillKeepingValue(Combo(kIdWdrBlc),
                       mode == kCameraAeAwbAuto ? kCameraAeAwbWdrBlcAuto : kCameraAeAwbWdrBlcOther);
    RefillKeepingValue(Combo(kIdDayNight),
                       mode == kCameraAeAwbAuto ? DayNightForAuto() : DayNightForOtherModes());
    // Last, because the refill above can change which day and night rows there are, and the
    // module's enabling has to follow the new list.
    OnSelchangeDayNight();
}

void CCameraAeAwbPage::OnSelchangeSpot() {
    preview::CStreamMgr* manager = Preview().Manager();
    if (!manager) return;
    if (ui::GetCurSel(Combo(kIdSpot)) == 1) {
        manager->EnableSpotGrid(1);
        // Marks the cell of the last reply, as only ShowReply writes these two fields; a cell
        // picked on the grid lives in the manager alone.
        manager->SelectSpotCell(spotColumn_, spotRow_);
    } else {
        manager->EnableSpotGrid(0);
    }
}

void CCameraAeAwbPage::OnSelchangeIrMode() {
    const QComboBox* dayNight = Combo(kIdDayNight);
    // Compared by text because row 0 is "Auto" only in the list for automatic exposure; in the
    // other modes it is "Day", and the threshold then stays disabled.
    const bool automatic = ui::GetCurSel(dayNight) >= 0 && dayNight->currentText() == QLatin1String("Auto");
    EnableDlgItem(kIdThreshold, ui::GetCurSel(Combo(kIdIrMode)) == 0 && automatic);
}

void CCameraAeAwbPage::OnSelchangeWbMode() {
    EnableAll({kIdRedGain, kIdBlueGain}, ui::GetCurSel(Combo(kIdWhiteBalance)) == kCameraAeAwbManualGain);
}

}  // namespace ostrel
