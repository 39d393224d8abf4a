/*
 * Edits one analytics rule per camera preset and keeps three things in step: the settings
 * controls, the rule drawn on the live preview, and the text to be saved. LoadSetup fills the
 * preset list and selects "None"; choosing a row then reads that preset, lays out the controls for
 * its kind and hands its geometry to the preview. Changes made in the preview come back through
 * OnAnalyticMenu and ApplyRule, which rewrite areaText_ or rectText_. MakeSetupQuery joins that
 * geometry text with the values in the controls. The kind in kind_ is the device's number plus
 * kRuleNone, so the device's 0 is kRuleNone, and the offset is taken off again on saving.
 */
#include "plugin/pages/setup_ein_analytic.h"

#include <QGroupBox>
#include <QLabel>

#include <algorithm>

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/pages/dome_remote.h"
#include "plugin/ptz_remote/setup_ptz_remocon.h"

namespace setup {

namespace {

using AnalyticPage = CSetupEINAnalytic;

// Shared by the page load and the single-preset reads, which differ only in their query.
const QString kAnalyticPath = QStringLiteral("event/analytic.php");
constexpr int kPtzPresetGo = 11;
constexpr int kAnalyticsMenu = 6;

// Sensitivity, zoom, direction, base and event time are all placed on the same spot, since a rule
// kind uses just one of them as its first setting. LayOut decides which one is visible, so the
// overlap in these rectangles is intended.
ui::DialogTemplate AnalyticTemplate() {
    using P = AnalyticPage;
    using ui::Ctl;
    const auto label = [](int id, const char* text, ui::DlgRect rect) {
        return ui::ControlSpec{id, Ctl::Static, QString::fromUtf8(text), rect};
    };
    const auto combo = [](int id, ui::DlgRect rect) {
        return ui::ControlSpec{id, Ctl::Combo, QString(), rect};
    };
    ui::ControlSpec cover{P::kIdCover, Ctl::Custom, QString(), {10, 196, 300, 10}};
    // A plain label does not paint its background; with autofill on, this one is opaque and can
    // blank out what lies beneath it.
    cover.make = [](QWidget* parent) {
        auto* blank = new QLabel(parent);
        blank->setAutoFillBackground(true);
        return blank;
    };
    return ui::DialogTemplate{
        P::kTemplateId,
        QString(),
        420,
        390,
        {
            {-1, Ctl::Group, QStringLiteral("Pre-Viewer"), {4, 2, 410, 176}},
            {LivePreview::kIdPreviewArea, Ctl::Picture, QString(), {10, 12, 320, 160}},
            {P::kIdGroup, Ctl::Group, QStringLiteral("Analytic Information"), {4, 182, 410, 150}},
            {P::kIdEnable, Ctl::Check, QStringLiteral("Enable video analytic"), {10, 194, 150, 10}},
            label(-1, "* Preset number", {10, 210, 70, 8}),
            combo(P::kIdPreset, {90, 208, 80, 120}),
            {P::kIdLine, Ctl::Picture, QString(), {10, 224, 396, 1}},
            label(P::kIdKindLabel, "* VAKind", {10, 230, 150, 8}),
            label(P::kIdSensitivityLabel, "- Sensitivity", {20, 244, 64, 8}),
            combo(P::kIdSensitivity, {90, 242, 60, 120}),
            label(P::kIdZoomLabel, "- Zoom enable", {20, 244, 64, 8}),
            combo(P::kIdZoom, {90, 242, 60, 60}),
            label(P::kIdLostModeLabel, "- Lost mode", {20, 260, 64, 8}),
            combo(P::kIdLostMode, {90, 258, 60, 60}),
            label(P::kIdReturnTimeLabel, "- Return time", {170, 244, 60, 8}),
            {P::kIdReturnTime, Ctl::Edit, QString(), {234, 242, 30, 12}, ui::kNumber},
            label(P::kIdReturnTimeUnit, "[0, 3... 99] sec", {268, 244, 70, 8}),
            label(P::kIdDirectionLabel, "- Direction", {20, 244, 64, 8}),
            combo(P::kIdDirection, {90, 242, 60, 60}),
            label(P::kIdTrackingLabel, "- Tracking", {170, 244, 60, 8}),
            combo(P::kIdTracking, {234, 242, 40, 60}),
            label(P::kIdBaseLabel, "- Base", {20, 244, 64, 8}),
            combo(P::kIdBase, {90, 242, 60, 60}),
            label(P::kIdEventTimeLabel, "- Event time", {20, 244, 64, 8}),
            combo(P::kIdEventTime, {90, 242, 60, 120}),
            {P::kIdLine2, Ctl::Picture, QString(), {10, 276, 396, 1}},
            label(-1, "* Object size", {10, 284, 70, 8}),
            label(-1, "Min.", {20, 300, 20, 8}),
            combo(P::kIdSizeMin, {44, 298, 40, 80}),
            {P::kIdViewMin, Ctl::Button, QStringLiteral("View"), {88, 297, 40, 14}},
            label(-1, "Max.", {150, 300, 20, 8}),
            combo(P::kIdSizeMax, {174, 298, 40, 80}),
            {P::kIdViewMax, Ctl::Button, QStringLiteral("View"), {218, 297, 40, 14}},
            cover,
        },
    };
}

// Everything LayOut hides before it shows the current kind's controls. A setting added to the
// template must be listed here too, or it stays visible under every other kind. The "Min." and
// "Max." labels have no id and cannot be listed; the cover hides them when there is no rule.
constexpr int kSettingsControls[] = {
    AnalyticPage::kIdSensitivity,
    AnalyticPage::kIdZoom,
    AnalyticPage::kIdLostMode,
    AnalyticPage::kIdReturnTime,
    AnalyticPage::kIdDirection,
    AnalyticPage::kIdTracking,
    AnalyticPage::kIdBase,
    AnalyticPage::kIdEventTime,
    AnalyticPage::kIdSizeMin,
    AnalyticPage::kIdSizeMax,
    AnalyticPage::kIdViewMin,
    AnalyticPage::kIdViewMax,
    AnalyticPage::kIdSensitivityLabel,
    AnalyticPage::kIdZoomLabel,
    AnalyticPage::kIdLostModeLabel,
    AnalyticPage::kIdReturnTimeLabel,
    AnalyticPage::kIdReturnTimeUnit,
    AnalyticPage::kIdDirectionLabel,
    AnalyticPage::kIdTrackingLabel,
    AnalyticPage::kIdBaseLabel,
    AnalyticPage::kIdEventTimeLabel,
};

// The control a kind shows first (in the sensitivity's place) and its label.
std::pair<int, int> FirstControlOf(int kind) {
    using P = AnalyticPage;
    // The default serves the kinds saved with an event time, kRuleAbandon and kRuleRemoval. LayOut
    // asks only after it has turned away kRuleNone and kinds that FindAnalyticKind does not know.
    switch (kind) {
        case kRuleMotion:
            return {P::kIdSensitivity, P::kIdSensitivityLabel};
        case kRuleTracking:
            return {P::kIdZoom, P::kIdZoomLabel};
        case kRuleCross:
            return {P::kIdDirection, P::kIdDirectionLabel};
        case kRuleEnter:
            return {P::kIdBase, P::kIdBaseLabel};
        default:
            return {P::kIdEventTime, P::kIdEventTimeLabel};
    }
}

// The row a device value names, or -1: the value less offset; values of 0 or less take floorRow.
int FlooredRow(int value, int offset, int floorRow) {
    // With offset 1 and floorRow 0, a device value of 5 gives row 4, and both 0 and 1 give row 0.
    return value <= 0 ? floorRow : value - offset;
}

// The way back from a row to the device's number: the offset that was taken off for showing is
// added again, so row 4 with offset 1 gives "5".
QString ItemValue(const QComboBox* combo, int offset) {
    return DeviceChoiceValue(combo, [offset](int row) { return QString::number(row + offset); });
}

}  // namespace

// The preset list and the two View buttons are the only controls with handlers here; the other
// settings are read from their controls when the query is made.
CSetupEINAnalytic::CSetupEINAnalytic(int pageId, CMainDialog* owner)
    : CSetupInterface(pageId, AnalyticTemplate(), owner), preview_(*this, PreviewStyle{}) {
    Bind(kIdPreset, ui::kSelChange, [this] { OnPresetSelected(); });
    Bind(kIdViewMin, ui::kClicked, [this] { OnViewButton(kIdViewMin); });
    Bind(kIdViewMax, ui::kClicked, [this] { OnViewButton(kIdViewMax); });
    // A preset's rule is its kind with the area and settings it governs: one unit.
    QStringList rule;
    for (const char* key : {"analytics_function", "exclusion_area", "analytic_sx", "analytic_sy",
                            "analytic_ex", "analytic_ey", "sensitivity", "zoom", "return_time", "lost_mode",
                            "direction", "tracking", "base", "event_time", "size_min", "size_max"})
        rule << QString::fromLatin1(key);
    KeepGroups({{rule, QStringLiteral("Rule"), {}}});
}

CSetupEINAnalytic::~CSetupEINAnalytic() {
    // The remote is a window of its own; the preview disconnects and goes with its member.
    CloseDomeRemote(remote_);
}

void CSetupEINAnalytic::FitPreviewArea(QWidget& placeholder) {
    if (placeholder.width() == kViewWidth || placeholder.height() == kViewHeight) return;
    placeholder.setFixedSize(kViewWidth, kViewHeight);
}

bool CSetupEINAnalytic::OnInitDialog() {
    CSetupInterface::OnInitDialog();
    // The preset list picks the rule shown (read from the device), no value to save.
    Item<QComboBox>(kIdPreset)->setProperty(CMainDialog::kNotAnEdit, true);
    DeclareReadingSelector(Item<QComboBox>(kIdPreset));
    // The order of the next steps matters. The placeholder gets its size first, the controls below
    // are then moved to fit it, and only after that are the four places recorded. Recorded
    // earlier, they would send LayOut's controls back to where the template had them.
    if (QWidget* placeholder = GetDlgItem(LivePreview::kIdPreviewArea)) FitPreviewArea(*placeholder);
    PlaceBelowPreview();
    firstPlace_ = GetDlgItem(kIdSensitivity)->geometry();
    firstLabelPlace_ = GetDlgItem(kIdSensitivityLabel)->geometry();
    secondPlace_ = GetDlgItem(kIdReturnTime)->geometry();
    secondLabelPlace_ = GetDlgItem(kIdReturnTimeLabel)->geometry();
    preview_.Create([this](preview::CStreamMgr& manager) { manager.SetAnalyticPage(this); });
    FillLists();
    LayOut(kRuleNone);
    return true;
}

// Moves everything from the group's top downwards by one common shift, which keeps the spacing
// between those controls. A placeholder at y 20 with height 304 has its bottom at 323, so the
// group's top lands at 337.
void CSetupEINAnalytic::PlaceBelowPreview() {
    QWidget* placeholder = GetDlgItem(LivePreview::kIdPreviewArea);
    QWidget* group = GetDlgItem(kIdGroup);
    if (placeholder == nullptr || group == nullptr) return;
    const int shift = placeholder->geometry().bottom() + 14 - group->y();
    // Taken before the loop because the group is itself one of the widgets moved; comparing with
    // its live position would change the test for the children that come after it.
    const int groupTop = group->y();
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr || widget == placeholder) continue;
        if (widget->y() >= groupTop)
            widget->move(widget->x(), widget->y() + shift);
        else if (qobject_cast<QGroupBox*>(widget) != nullptr)  // the picture's frame
            widget->resize(std::max(widget->width(), placeholder->geometry().right() + 8 - widget->x()),
                           placeholder->geometry().bottom() + 8 - widget->y());
    }
}

// Row order is part of the protocol here: settings are exchanged as row numbers, some with an
// offset, never as the texts shown. Reordering or inserting items changes what is saved.
void CSetupEINAnalytic::FillLists() {
    const auto fill = [this](int id, const QStringList& items) {
        auto* combo = Item<QComboBox>(id);
        combo->clear();
        for (const QString& item : items)
            ui::AddString(combo, item);
    };
    const auto numbers = [](int from, int to, const char* format) {
        QStringList items;
        for (int n = from; n <= to; ++n)
            items << QString::asprintf(format, n);
        return items;
    };
    QStringList seconds;
    // Gives 24 rows. The device's event_time is the row and not the seconds: "30s" is row 2 and is
    // saved as 2.
    for (int s = 10; s <= 240; s += 10)
        seconds << QStringLiteral("%1s").arg(s);
    fill(kIdPreset, {QStringLiteral("None")});
    fill(kIdSensitivity, numbers(1, 8, "%d"));
    fill(kIdZoom, {QStringLiteral("Off"), QStringLiteral("On")});
    fill(kIdLostMode, {QStringLiteral("Stop"), QStringLiteral("Zoom out")});
    SetDlgItemText(kIdReturnTime, QStringLiteral("0"));
    fill(kIdDirection, {QStringLiteral("CW"), QStringLiteral("CCW"), QStringLiteral("Both")});
    fill(kIdTracking, {QStringLiteral("Off"), QStringLiteral("On")});
    fill(kIdBase, {QStringLiteral("Top"), QStringLiteral("Bottom"), QStringLiteral("Both")});
    fill(kIdEventTime, seconds);
    // The ranges do not overlap, 1 to 5 here and 6 to 10 for the maximum, so a minimum picked from
    // the list is always below the maximum.
    fill(kIdSizeMin, numbers(1, 5, "%d"));
    fill(kIdSizeMax, numbers(6, 10, "%d"));
}

void CSetupEINAnalytic::HideKindControls() {
    for (int id : kSettingsControls)
        if (QWidget* control = GetDlgItem(id)) control->hide();
}

// Starts from everything hidden, then shows what the kind needs, so the result does not depend on
// the kind shown before. It uses the places recorded in OnInitDialog and must not run before them.
void CSetupEINAnalytic::LayOut(int kind) {
    HideKindControls();
    QWidget* group = GetDlgItem(kIdGroup);
    group->setGeometry(group->x(), group->y(), width() - 20, 268);
    GetDlgItem(kIdLine)->show();
    QWidget* cover = GetDlgItem(kIdCover);
    const AnalyticKind* found = FindAnalyticKind(kind);
    // With no rule, or a kind that is not known, the cover is laid from just above the kind label
    // downwards. Raising it is what makes it hide the labels and lines that HideKindControls
    // leaves visible.
    if (kind == kRuleNone || found == nullptr) {
        group->resize(group->width(), std::max(0, height() - 540));
        GetDlgItem(kIdLine)->hide();
        const QWidget* label = GetDlgItem(kIdKindLabel);
        cover->setGeometry(label->x() - 10, label->y() - 10, std::max(0, width() - 20),
                           std::max(0, height() - 320));
        cover->show();
        cover->raise();
        return;
    }
    cover->hide();
    SetDlgItemText(kIdKindLabel, QString::fromUtf8(found->label));
    const auto [first, firstLabel] = FirstControlOf(kind);
    GetDlgItem(first)->setGeometry(firstPlace_);
    GetDlgItem(firstLabel)->setGeometry(firstLabelPlace_);
    std::vector<int> shown = {first, firstLabel, kIdSizeMin, kIdSizeMax, kIdViewMin, kIdViewMax};
    if (kind == kRuleTracking)
        shown.insert(shown.end(),
                     {kIdLostMode, kIdLostModeLabel, kIdReturnTime, kIdReturnTimeLabel, kIdReturnTimeUnit});
    // Tracking and return time belong to different kinds, so the tracking list can take the return
    // time's place.
    if (kind == kRuleCross) {
        GetDlgItem(kIdTracking)->setGeometry(secondPlace_);
        GetDlgItem(kIdTrackingLabel)->setGeometry(secondLabelPlace_);
        shown.insert(shown.end(), {kIdTracking, kIdTrackingLabel});
    }
    for (int id : shown)
        GetDlgItem(id)->show();
}

// Fills the controls of all kinds, not just the current one, so values are in place whichever kind
// is laid out. Each list gets both the row and the device's own text, with "0" standing in for a
// key the reply lacks.
void CSetupEINAnalytic::ShowSettings(const SetupReply& reply) {
    const auto show = [&](int id, const char* key, int row) {
        ShowDeviceChoice(Item<QComboBox>(id), row, reply.Has(key) ? reply.Text(key) : QStringLiteral("0"));
    };
    show(kIdSensitivity, "sensitivity", FlooredRow(reply.Int("sensitivity"), 1, 0));
    // These values are rows as they stand. A negative one becomes -1, which is no row of the list.
    for (const auto& [id, key] : {std::pair{kIdZoom, "zoom"},
                                  {kIdLostMode, "lost_mode"},
                                  {kIdDirection, "direction"},
                                  {kIdTracking, "tracking"},
                                  {kIdBase, "base"},
                                  {kIdEventTime, "event_time"}})
        show(id, key, reply.Int(key) < 0 ? -1 : reply.Int(key));
    const int returnTime = reply.Int("return_time");
    SetDlgItemText(kIdReturnTime, returnTime <= 0 ? QStringLiteral("0") : QString::number(returnTime));
    show(kIdSizeMin, "size_min", FlooredRow(reply.Int("size_min"), 1, 0));
    const int sizeMax = reply.Int("size_max");
    // The list starts at 6: a size of 8 gives row 2, while 6 and anything lower give row 0.
    show(kIdSizeMax, "size_max", sizeMax - 5 <= 0 ? 0 : sizeMax - 6);
}

// Returns 0 when the reply cannot be loaded, leaving the lists and kind_ as they were, and 1
// otherwise. The device's width and height taken here are what ConvertRect scales by, so it
// refuses to convert until a load has supplied them.
int CSetupEINAnalytic::LoadSetup() {
    preview_.ResetAtLoad();
    SetCgiPath(kAnalyticPath);
    SetupReply reply;
    if (!LoadReply(reply)) return 0;
    auto* presets = Item<QComboBox>(kIdPreset);
    presets->clear();
    ui::AddString(presets, QStringLiteral("None"));
    ShowSettings(reply);
    kind_ = reply.Int("analytics_function") + kRuleNone;
    deviceWidth_ = reply.Int("max_width");
    deviceHeight_ = reply.Int("max_height");
    if (preview::CStreamMgr* manager = preview_.Manager()) {
        manager->SetRuleType(kind_);
        manager->StartRuleEdit(kind_, 1);
        manager->SetMenuMode(kAnalyticsMenu);
    }
    ShowCheck(kIdEnable, reply.Text("analytics_enable"));
    const QStringList functions = reply.Text("function_list").split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (functions.isEmpty()) ui::AddString(presets, QStringLiteral("None"));
    for (const QString& function : functions)
        ui::AddString(presets, function);
    // Every load ends on "None" with the settings covered, even if the reply named a rule.
    // MakeSetupQuery goes by the selected row, so nothing is sent until a preset is picked.
    ui::SetCurSel(presets, 0);
    LayOut(kRuleNone);
    return 1;
}

// The row number is the preset number, as row 0 is "None". "None" is settled here without asking
// the device; any other row is read with a get request.
void CSetupEINAnalytic::OnPresetSelected() {
    auto* presets = Item<QComboBox>(kIdPreset);
    const int n = ui::GetCurSel(presets);
    if (n <= 0) {
        kind_ = kRuleNone;
        LayOut(kind_);
        NoteShownEntry(presets);
        return;
    }
    // A failed request leaves the previous reply in the client: it must not be read as this preset's;
    // the preset shown is chosen again.
    const std::optional<SetupReply> reply = AcceptedReply(
        *Owner(), kAnalyticPath, QStringLiteral("app=get&method=get_num&select_number=%1").arg(n));
    ShowPickedRead(presets, reply, [this, n](const SetupReply& r) {
        kind_ = r.Int("analytics_function") + kRuleNone;
        LayOut(kind_);
        ShowSettings(r);
        // The remote is opened when a preset is first shown and used again for as long as remote_
        // is set, so just loading the page does not open it.
        if (remote_ == nullptr) remote_ = OpenDomeRemote(this, *this, 0);
        remote_->DoPtzControl(kPtzPresetGo, n, 4, 4);
        ShowPresetRule(r);
    });
}

// Takes the geometry in the form the device sent it. A preset saved without redrawing therefore
// returns the same coordinates, free of the rounding that a trip through view pixels would add.
void CSetupEINAnalytic::ShowPresetRule(const SetupReply& reply) {
    const int event = reply.Int("analytics_function");
    const int kind = event + kRuleNone;
    preview::CStreamMgr* manager = preview_.Manager();
    if (event == 0) {
        if (manager != nullptr) manager->StartRuleEdit(kRuleNone, 1);
    } else if (IsCellRule(kind)) {
        const QString list = reply.Text("exclusion_area");
        areaText_ = QStringLiteral("exclusion_area=") + list;
        // An empty list draws no cells, but areaText_ is already set to "exclusion_area=", so a
        // save still names the key.
        if (!list.isEmpty()) {
            ReadExclusionCells(list, cells_);
            if (manager != nullptr) {
                manager->StartRuleEdit(kind, 1);
                manager->LoadMotionCells(kind, cells_);
            }
        }
    } else if (IsRectRule(kind)) {
        const int sx = reply.Int("analytic_sx"), sy = reply.Int("analytic_sy");
        const int ex = reply.Int("analytic_ex"), ey = reply.Int("analytic_ey");
        rectText_ = QStringLiteral("analytic_sx=%1&analytic_sy=%2&analytic_ex=%3&analytic_ey=%4")
                        .arg(sx)
                        .arg(sy)
                        .arg(ex)
                        .arg(ey);
        // The text is tested because 0 is a valid coordinate; the number alone could not tell a
        // rectangle at the left edge from a missing one.
        if (!reply.Text("analytic_sx").isEmpty()) {
            ConvertRect(sx, sy, ex, ey, &rule_, 0);
            if (manager != nullptr) {
                manager->StartRuleEdit(kind, 1);
                manager->SetRuleShape(kind, rule_.left, rule_.top, rule_.right, rule_.bottom);
            }
        }
    }
}

// A kind picked from the menu takes the same path as a drawn rule, starting from that kind's empty
// text. kind_ is set here because ApplyRule does not change it, and MakeSetupQuery saves by kind_.
void CSetupEINAnalytic::OnAnalyticMenu(int type) {
    kind_ = type;
    ApplyRule(type, EmptyRuleText(type));
}

// The kind comes from the "event" value in the query, not from the first argument. Without a
// selected preset, or with an unknown kind, nothing changes.
void CSetupEINAnalytic::ApplyRule(int /*rule*/, const QString& query) {
    const SetupReply rule(query.toStdWString().c_str());
    const int kind = rule.Int("event") + kRuleNone;
    auto* presets = Item<QComboBox>(kIdPreset);
    const int n = ui::GetCurSel(presets);
    const AnalyticKind* found = FindAnalyticKind(kind);
    if (n <= 0 || found == nullptr) return;
    // The row is renamed to the preset number and the kind's suffix, so the list shows the new
    // rule before it is saved.
    presets->setItemText(n, QStringLiteral("%1-%2").arg(n).arg(QString::fromUtf8(found->suffix)));
    ui::SetCurSel(presets, n);
    if (kind == kRuleNone) {
        areaText_.clear();
        rectText_.clear();
    } else if (IsCellRule(kind)) {
        areaText_ = QStringLiteral("exclusion_area=") + rule.Text("exclusion_area");
    } else {
        // The editor's short names become the device's: "sx=10" is stored as "analytic_sx=10". The
        // numbers are copied unscaled, so they must already be in device coordinates.
        rectText_ = QStringLiteral("analytic_sx=%1&analytic_sy=%2&analytic_ex=%3&analytic_ey=%4")
                        .arg(rule.Int("sx"))
                        .arg(rule.Int("sy"))
                        .arg(rule.Int("ex"))
                        .arg(rule.Int("ey"));
    }
    LayOut(kind);
}

// Converts between view pixels and device coordinates, in the direction given by toDevice. It
// returns false and leaves out untouched when the device size is unknown, the placeholder or out
// is missing, or the picture has no area.
bool CSetupEINAnalytic::ConvertRect(int left, int top, int right, int bottom, preview::Rect* out,
                                    int toDevice) {
    const QWidget* placeholder = GetDlgItem(LivePreview::kIdPreviewArea);
    if (deviceWidth_ <= 0 || deviceHeight_ <= 0 || placeholder == nullptr || out == nullptr) return false;
    // The device's space covers the picture, which may lie letterboxed inside the view.
    preview::Rect base{0, 0, placeholder->width(), placeholder->height()};
    // Until the preview reports a picture area that is not empty, the whole placeholder counts as
    // the picture.
    if (preview::CStreamMgr* manager = preview_.Manager()) {
        preview::Rect shown;
        if (manager->Dispatcher().GetRegionBase(0, &shown) && !shown.IsEmpty()) base = shown;
    }
    const int w = base.Width(), h = base.Height();
    if (w <= 0 || h <= 0) return false;
    // The nearest integer: the exact quotient plus one half, truncated.
    const auto scale = [](int v, int num, int den) {
        return static_cast<int>(static_cast<double>(v) * num / den + 0.5);
    };
    // Going to the view, the picture's offset is added after scaling; going to the device, it is
    // taken off before. With a device width of 640 and a picture 400 wide starting at 40, device x
    // 320 becomes 320 * 400 / 640 = 200, plus 40, so 240. Back again, 240 - 40 = 200 scales to
    // 320.
    const int nx = toDevice ? deviceWidth_ : w, dx = toDevice ? w : deviceWidth_;
    const int ny = toDevice ? deviceHeight_ : h, dy = toDevice ? h : deviceHeight_;
    const int ox = toDevice ? base.left : 0, oy = toDevice ? base.top : 0;  // off before scaling
    const int px = toDevice ? 0 : base.left, py = toDevice ? 0 : base.top;  // on after
    *out = preview::Rect{px + scale(left - ox, nx, dx), py + scale(top - oy, ny, dy),
                         px + scale(right - ox, nx, dx), py + scale(bottom - oy, ny, dy)};
    return true;
}

// The button's own text is the state: "Done" means its guide is on and this click ends it.
// Changing either text breaks the toggle.
void CSetupEINAnalytic::OnViewButton(int id) {
    preview::CStreamMgr* manager = preview_.Manager();
    if (GetDlgItemText(id) == u"Done") {
        SetDlgItemText(id, QStringLiteral("View"));
        if (manager != nullptr) manager->HideSizeGuide();
        return;
    }
    SetDlgItemText(id, QStringLiteral("Done"));
    // Levels run on one scale from 1 to 10, as in the lists: row 2 is level 3 for the minimum and
    // level 8 for the maximum.
    const int level = id == kIdViewMin ? ui::GetCurSel(Item<QComboBox>(kIdSizeMin)) + 1
                                       : ui::GetCurSel(Item<QComboBox>(kIdSizeMax)) + 6;
    if (manager != nullptr) manager->ShowSizeGuide(level);
}

// Sends only the settings that belong to the kind, although ShowSettings has filled all of them.
// For preset 3 with a motion rule and sensitivity row 4, the query starts with
// "app=set&select_number=3&" and its sensitivity is sent as 5.
bool CSetupEINAnalytic::MakeSetupQuery(QString& query) {
    const int n = ui::GetCurSel(Item<QComboBox>(kIdPreset));
    query.clear();
    if (n <= 0) return true;  // nothing to save: the framework sends nothing
    query = QStringLiteral("app=set&select_number=%1&analytics_function=%2&").arg(n).arg(kind_ - kRuleNone);
    const auto value = [this](int id, int offset) { return ItemValue(Item<QComboBox>(id), offset); };
    switch (kind_) {
        case kRuleMotion:
            query += areaText_ + QStringLiteral("&sensitivity=") + value(kIdSensitivity, 1);
            break;
        case kRuleTracking:
            // The arg calls apply to the literal alone, before the join, so a percent sign in
            // areaText_ is never taken for a placeholder.
            query += areaText_ + QStringLiteral("&zoom=%1&return_time=%2&lost_mode=%3")
                                     .arg(value(kIdZoom, 0))
                                     .arg(TextToInt(GetDlgItemText(kIdReturnTime)))
                                     .arg(value(kIdLostMode, 0));
            break;
        case kRuleCross:
            query += rectText_ + QStringLiteral("&direction=%1&tracking=%2")
                                     .arg(value(kIdDirection, 0), value(kIdTracking, 0));
            break;
        case kRuleEnter:
            query += rectText_ + QStringLiteral("&base=") + value(kIdBase, 0);
            break;
        case kRuleAbandon:
        case kRuleRemoval:
            query += rectText_ + QStringLiteral("&event_time=") + value(kIdEventTime, 0);
            break;
        default:
            break;
    }
    // Object size applies to every kind of rule; for kRuleNone the query ends after
    // analytics_function.
    if (kind_ != kRuleNone)
        query += QStringLiteral("&size_min=%1&size_max=%2").arg(value(kIdSizeMin, 1), value(kIdSizeMax, 6));
    return true;
}

int CSetupEINAnalytic::ShowSetup(const QRect& rect) {
    return preview_.Show(CSetupInterface::ShowSetup(rect));
}

// The preview and the remote window both stop when the tab is hidden, while the page object lives
// on; the base class's result is kept and returned after that.
int CSetupEINAnalytic::HideSetup() {
    const int result = CSetupInterface::HideSetup();
    preview_.Hide();
    CloseDomeRemote(remote_);
    return result;
}

}  // namespace setup
