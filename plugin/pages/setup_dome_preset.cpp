/*
 * Shows and edits a dome's numbered presets under a live preview, with the general values on one
 * tab panel and the exposure values on another. A load reads the preset list and the first set of
 * values; choosing an entry arrives as a message, reads that preset from the device and refills
 * both panels. Saving gathers the two panels into one query for the chosen number. Whether the
 * window is an Ostrel one is settled at construction and decides control ids, query keys, which
 * exposure panel exists and whether the list begins with "None". The panels are made in
 * OnInitDialog, so loading, showing and saving need it to have run.
 */
#include "plugin/pages/setup_dome_preset.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/number_lists.h"
#include "plugin/pages/dome_remote.h"
#include "plugin/pages/dome_row_delete.h"
#include "plugin/pages/keyed_lists.h"
#include "plugin/pages/ostrel_preset_ae.h"
#include "plugin/pages/setup_dome_preset_ae.h"
#include "plugin/pages/setup_dome_preset_info.h"

#include <algorithm>

namespace setup {

namespace {

// The Ostrel exposure panel's keys, in query order, and their controls.
using OstrelAe = ::ostrel::CSetupDomePresetAE;
// The constructor's "Exposure" group, PresetRow's fields and ExposureQuery all walk this table, so
// a key added here reaches all three. Loading goes through kPresetAeKeys below, which holds the
// same eleven keys in another order and must be kept in step.
constexpr std::pair<const char*, int> kOstrelExposureKeys[] = {
    {"preset_ae_mode", OstrelAe::kIdMode},
    {"preset_ae_dss_limit", OstrelAe::kIdDssLimit},
    {"preset_ae_iris_offset", OstrelAe::kIdIrisOffset},
    {"preset_ae_iris_peak", OstrelAe::kIdIrisPeak},
    {"preset_ae_gain", OstrelAe::kIdGain},
    {"preset_ae_shutter_speed", OstrelAe::kIdShutter},
    {"preset_ae_exposure", OstrelAe::kIdExposure},
    {"preset_ae_blc_mode", OstrelAe::kIdWdrBlc},
    {"preset_ae_wdr_level", OstrelAe::kIdWdrLevel},
    {"preset_ae_blc_level", OstrelAe::kIdBlcLevel},
    {"preset_ae_dnn_mode", OstrelAe::kIdDayNight}};

// The Pardeen exposure panel's keys with their controls and captions.
using PardeenAe = CSetupDomePresetAE;
// Carries its own caption, where the Ostrel fields take theirs from the panel's template through
// CaptionOf.
struct PresetAeField {
    const char* key;
    int id;
    const char* label;
};
// Serves ExposureFields alone. The group of kept keys comes from CSetupDomePresetAE::Keys() and
// the saved text from the panel's Query(), so a key changed here has to match those two.
constexpr PresetAeField kPardeenExposureFields[] = {
    {"ae_mode", PardeenAe::kIdMode, "Mode"},
    {"ae_iris", PardeenAe::kIdIris, "Iris"},
    {"ae_gain", PardeenAe::kIdGain, "Gain"},
    {"ae_shutter", PardeenAe::kIdShutter, "Shutter"},
    {"ae_bright", PardeenAe::kIdBright, "Bright"},
    {"ae_blc", PardeenAe::kIdBlc, "BLC"},
    {"ae_slow_shutter", PardeenAe::kIdSlowShutter, "Slows Shutter"},
    {"ae_night_shot", PardeenAe::kIdNightShot, "Night Shot"},
    {"ae_start_hour", PardeenAe::kIdStartHour, "Start Time (hour)"},
    {"ae_start_min", PardeenAe::kIdStartMinute, "Start Time (minute)"},
    {"ae_end_hour", PardeenAe::kIdEndHour, "End Time (hour)"},
    {"ae_end_min", PardeenAe::kIdEndMinute, "End Time (minute)"},
    {"ae_wdr", PardeenAe::kIdWdr, "WDR"}};

using PresetPage = CSetupDomePreset;
using InfoPanel = CSetupDomePresetInfo;

// Used for the page load, for the read of a single preset and for both reads in PresetRow.
const QString kPresetPagePath = QStringLiteral("/ptz/preset.php");

// Rectangles are left, top, width, height. The group box ends at 2 + 206 = 208 and the tab control
// runs from 212 to 394, inside the page's 398; moving one means checking the other.
ui::DialogTemplate PresetTemplate(int templateId, int tabsId) {
    using ui::Ctl;
    return {templateId,
            QString(),
            420,
            398,
            {{-1, Ctl::Group, QStringLiteral("Pre-Viewer"), {4, 2, 410, 206}},
             {LivePreview::kIdPreviewArea, Ctl::Picture, QString(), {10, 12, 398, 190}},
             {tabsId, Ctl::Tab, QString(), {4, 212, 410, 182}}}};
}

// Asks the owner because the delegating constructor needs the id before ostrel_ exists.
int PresetTemplateId(const CMainDialog* owner) {
    return OstrelWindow(owner) ? PresetPage::kOstrelTemplateId : PresetPage::kTemplateId;
}

// A panel of the tab control: below the tabs, hidden until its tab is chosen.
void PlacePanel(QWidget* panel, const ui::TabCtrl* tabs) {
    // The tabs must already be inserted, since the panel's top is measured from the first one: a
    // bottom edge at 29 puts the panel at 31, while one at 19 gives 21 and is raised to 23.
    const int top = std::max(23, tabs->tabRect(0).bottom() + 2);
    // Starting at 3 with a width 7 less than the control's leaves 4 pixels free on the right; 7
    // stay free below.
    panel->setGeometry(3, top, tabs->width() - 7, tabs->height() - top - 7);
    panel->hide();
}

// The exposure keys of the Ostrel build's presets.
constexpr ::ostrel::PresetAeKeys kPresetAeKeys = {
    "preset_ae_mode",     "preset_ae_dss_limit",     "preset_ae_iris_offset", "preset_ae_iris_peak",
    "preset_ae_gain",     "preset_ae_shutter_speed", "preset_ae_exposure",    "preset_ae_dnn_mode",
    "preset_ae_blc_mode", "preset_ae_wdr_level",     "preset_ae_blc_level"};

}  // namespace

CSetupDomePreset::CSetupDomePreset(int pageId, CMainDialog* owner)
    : CSetupDomePreset(pageId, owner, PresetTemplateId(owner)) {}

// The base class is built before ostrel_, so the tabs' id asks OstrelWindow again instead of
// reading the member. A caller's own template id changes only the template's number, not its
// layout.
CSetupDomePreset::CSetupDomePreset(int pageId, CMainDialog* owner, int templateId)
    : CSetupInterface(
          pageId,
          PresetTemplate(templateId, OstrelWindow(owner) ? PresetPage::kOstrelIdTabs : PresetPage::kIdTabs),
          owner),
      preview_(*this, DomePreviewStyle(owner)),
      ostrel_(OstrelWindow(owner)) {
    // The first handler hides the panel of the tab still current and the second shows the panel of
    // the new one. Both read currentIndex(), so they depend on running before and after the index
    // moves.
    Bind(TabsId(), ui::kSelChanging, [this] { OnSelchangingTab(); });
    Bind(TabsId(), ui::kSelChange, [this] { OnSelchangeTab(); });
    // A preset's title, dwell time and focus change apart; its exposure mode goes with the values
    // it governs. Their controls sit on the tabs' panels.
    QStringList exposure;
    if (ostrel_)
        for (const auto& [key, id] : kOstrelExposureKeys)
            exposure << QString::fromLatin1(key);
    else
        exposure = CSetupDomePresetAE::Keys();
    // Title, dwell and focus keys are spelled as MakeSetupQuery sends them; a key renamed there
    // must be renamed here.
    KeepGroups({
        {{QStringLiteral("preset_title")}, QStringLiteral("Title"), {}},
        {{QStringLiteral("preset_dwell")}, QStringLiteral("Dwell time"), {}},
        {{ostrel_ ? QStringLiteral("preset_focus_mode") : QStringLiteral("preset_focus")},
         QStringLiteral("Focus"),
         {}},
        {exposure, QStringLiteral("Exposure"), {}},
    });
}

// The test covers a page destroyed before OnInitDialog made the panel.
CSetupDomePreset::~CSetupDomePreset() {
    // The panels go with their window; the remote, a window of its own, goes first.
    if (info_) info_->CloseRemocon();
}

bool CSetupDomePreset::OnInitDialog() {
    CSetupInterface::OnInitDialog();
    preview_.Create();
    auto* tabs = Item<ui::TabCtrl>(TabsId());
    // A Qt tab bar otherwise stretches its tabs over the whole width.
    tabs->setExpanding(false);
    tabs->insertTab(kTabInfo, QStringLiteral("Preset Setting"));
    tabs->insertTab(kTabExposure, QStringLiteral("AE Setting"));
    info_ = new InfoPanel(this, tabs);
    info_->Create();
    DeclareReadingSelector(info_->PresetList());
    exposurePanel_ = MakeExposurePanel(tabs);
    tabs->setTabData(kTabInfo, info_->Template().id);
    tabs->setTabData(kTabExposure, exposurePanel_->Template().id);
    // Comes after both insertTab calls because PlacePanel measures the first tab.
    PlacePanel(info_, tabs);
    PlacePanel(exposurePanel_, tabs);
    tabs->setCurrentIndex(kTabInfo);
    // PlacePanel left both panels hidden, so the first is shown here directly and does not wait
    // for a tab change.
    info_->show();
    return true;
}

// Sets just one of ostrelExposure_ and exposure_. Code that uses either must branch on ostrel_ or
// test the pointer first.
ui::Dialog* CSetupDomePreset::MakeExposurePanel(QWidget* tabs) {
    if (ostrel_) {
        ostrelExposure_ = new ::ostrel::CSetupDomePresetAE(tabs);
        ostrelExposure_->Create();
        ostrelExposure_->ShowDlgItem(::ostrel::CSetupDomePresetAE::kIdFrame, false);
        return ostrelExposure_;
    }
    exposure_ = new CSetupDomePresetAE(tabs);
    exposure_->Create();
    return exposure_;
}

// An index that is neither tab, such as the -1 of a tab bar without a current tab, gives null,
// which both tab handlers test for.
QWidget* CSetupDomePreset::PanelOf(int tab) const {
    if (tab == kTabInfo) return info_;
    return tab == kTabExposure ? ExposurePanel() : nullptr;
}

void CSetupDomePreset::OnSelchangingTab() {
    if (QWidget* panel = PanelOf(Item<ui::TabCtrl>(TabsId())->currentIndex())) panel->hide();
}

void CSetupDomePreset::OnSelchangeTab() {
    const int tab = Item<ui::TabCtrl>(TabsId())->currentIndex();
    if (tab == kTabExposure) {
        const auto* list = info_->PresetList();
        // The caption is rebuilt from the list on each entry to the exposure tab. On a Pardeen
        // list, row 1 reading "5" gives ">> current preset [5]", while row 0 leaves the old
        // caption standing.
        const int row = ui::GetCurSel(list);
        // The Pardeen list's row 0 is "None".
        if (row > (ostrel_ ? -1 : 0))
            SetExposureCaption(QStringLiteral(">> current preset [%1]").arg(TextToInt(list->itemText(row))));
    }
    if (QWidget* panel = PanelOf(tab)) panel->show();
}

int CSetupDomePreset::ShowSetup(const QRect& rect) {
    return preview_.Show(CSetupInterface::ShowSetup(rect));
}

int CSetupDomePreset::HideSetup() {
    const int result = CSetupInterface::HideSetup();
    preview_.Hide();
    info_->CloseRemocon();
    // The next showing reads the device again, and until that succeeds MakeSetupQuery refuses to
    // save.
    loaded_ = false;
    return result;
}

void CSetupDomePreset::EnablePreset(bool enable) {
    info_->EnableControls(enable);
    // Comes after EnableControls so that the list stays usable when the fields go off: choosing
    // another entry is the way back from "None".
    info_->PresetList()->setEnabled(true);
    ExposurePanel()->setEnabled(enable);
}

// Empty parts are skipped, so "1,2,,5" gives the rows 1, 2 and 5, with "None" ahead of them on a
// Pardeen list. Row and preset number therefore differ, and other code must read the row's text to
// get the number.
void CSetupDomePreset::ShowPresetList(const SetupReply& reply) {
    auto* list = info_->PresetList();
    list->clear();
    if (!ostrel_) ui::InsertString(list, 0, QStringLiteral("None"));
    for (const QString& number : reply.Text("preset_list").split(QLatin1Char(','), Qt::SkipEmptyParts))
        ui::InsertString(list, list->count(), number);
    // A Pardeen page starts on "None" with its fields off, whatever preset number the reply
    // carries.
    if (!ostrel_) {
        ui::SetCurSel(list, 0);
        EnablePreset(false);
        return;
    }
    // The presets are usable when there are any; the device's current one is chosen.
    const bool any = list->count() > 0;
    info_->EnableControls(any);
    ExposurePanel()->setEnabled(any);
    const int current = reply.Int("preset_number");
    ui::SetCurSel(list, current >= 1 ? FindExactEntry(list, QString::number(current)) : -1);
    // With no current preset the fields go off, but the list stays on if it has entries, so that
    // one can be picked.
    if (current < 1) {
        info_->EnableControls(false);
        list->setEnabled(any);
        ExposurePanel()->setEnabled(false);
    }
}

// Gives 1 when the values are shown, including a repeated call, and 0 when the read fails; loaded_
// then stays false, so the next call tries again.
int CSetupDomePreset::LoadSetup() {
    // The tab group loads twice per showing; the first load stands until the page is hidden.
    if (loaded_) return 1;
    preview_.ResetAtLoad();
    SetCgiPath(kPresetPagePath);
    SetupReply reply;
    if (!LoadReply(reply)) return 0;
    ShowPresetList(reply);
    // The clock format is taken from this full load. Later picks reuse what the exposure panel
    // reports through TwelveHour().
    ShowPreset(reply, reply.Int("time_format") == 2);
    loaded_ = true;
    return 1;
}

// Serves both the page load and a single picked preset, so either reply has to carry the same
// keys.
void CSetupDomePreset::ShowPreset(const SetupReply& reply, bool twelveHour) {
    info_->SetDlgItemText(info_->TitleId(), reply.Text("preset_title"));
    // The dwell goes back as the device wrote it until the user edits it; one it did not send shows none.
    info_->SetDlgItemText(info_->DwellId(), reply.Text("preset_dwell"));
    // MakeSetupQuery uses this to tell a dwell the user emptied from one the device never gave.
    dwellSent_ = reply.Has("preset_dwell");
    // The focus goes back in the numbering it was loaded in: the position.
    ShowDevicePosition(info_->Focus(), DeviceText(reply, ostrel_ ? "preset_focus_mode" : "preset_focus"));
    ShowExposure(reply, twelveHour);
}

// The Ostrel panel takes no clock format, so twelveHour has no effect there.
void CSetupDomePreset::ShowExposure(const SetupReply& reply, bool twelveHour) {
    if (ostrel_)
        ostrelExposure_->ShowSettings(reply, kPresetAeKeys);
    else
        exposure_->ShowSettings(reply, twelveHour);
}

void CSetupDomePreset::SetExposureCaption(const QString& caption) {
    if (ostrel_)
        ostrelExposure_->SetDlgItemText(::ostrel::CSetupDomePresetAE::kIdCaption, caption);
    else
        exposure_->SetDlgItemText(CSetupDomePresetAE::kIdPresetLabel, caption);
}

// Takes the preset's number, not its row; "nothing chosen" is -1 on an Ostrel page and 0 on a
// Pardeen one. Returns 0 once the fields agree with the list and -1 when the preset could not be
// read.
int CSetupDomePreset::OnPresetSelected(int number) {
    auto* list = info_->PresetList();
    if (number == (ostrel_ ? -1 : 0)) {
        EnablePreset(false);
        // No request is made for this choice, but the entry is still noted as the one shown.
        NoteShownEntry(list);
        return 0;
    }
    const std::optional<SetupReply> reply = FetchPreset(number);
    const bool taken = ShowPickedRead(list, reply, [&](const SetupReply& r) {
        // The list follows the number in the reply, not the one asked for. If 7 was asked and 3
        // came back, the row "3" is selected, so list and fields name the same preset; a number
        // missing from the list leaves the selection alone.
        const int shown = r.Int("preset_number");
        if (shown <= 0) {
            // The first preset; the Pardeen list's first row is "None".
            ui::SetCurSel(list, 0);
        } else if (const int row = FindExactEntry(list, QString::number(shown)); row >= 0) {
            ui::SetCurSel(list, row);
        }
        // On an Ostrel page exposure_ is null, which gives false, and ShowExposure ignores it
        // there.
        ShowPreset(r, exposure_ && exposure_->TwelveHour());
    });
    if (taken) return 0;
    // The fields hold the preset chosen again, or, with none (the Pardeen list's "None"), are off.
    EnablePreset(ui::GetCurSel(list) > (ostrel_ ? -1 : 0));
    return -1;
}

// Turns the controls on before the request goes out. A failed request or a refused reply gives an
// empty result, and OnPresetSelected then sets the controls to suit the list's selection.
std::optional<SetupReply> CSetupDomePreset::FetchPreset(int number) {
    info_->EnableControls(true);
    ExposurePanel()->setEnabled(true);
    CMainDialog& owner = *Owner();
    if (!owner.SendRequest(kPresetPagePath, PresetQuery(number), owner.RequestTimeout())) return std::nullopt;
    SetupReply reply(owner.ReplyText());
    if (!owner.ReplyAccepted(reply)) return std::nullopt;
    return reply;
}

QString CSetupDomePreset::PresetQuery(int number) {
    return QStringLiteral("app=get&method=get_num&preset_number=%1").arg(number);
}

std::vector<DialogField> CSetupDomePreset::PanelFields(const ui::Dialog& panel,
                                                       std::span<const std::pair<const char*, int>> keyed) {
    std::vector<DialogField> fields;
    for (const auto& [key, id] : keyed)
        fields.push_back(
            {QString::fromLatin1(key), CaptionOf(panel.Template(), id), {panel.GetDlgItem(id)}, {}});
    return fields;
}

std::vector<DialogField> CSetupDomePreset::ExposureFields() const {
    if (ostrel_) return PanelFields(*ostrelExposure_, kOstrelExposureKeys);
    std::vector<DialogField> fields;
    for (const PresetAeField& field : kPardeenExposureFields)
        fields.push_back({QString::fromLatin1(field.key),
                          QString::fromLatin1(field.label),
                          {exposure_->GetDlgItem(field.id)},
                          {}});
    return fields;
}

// Describes one preset as its keys, its captioned fields and a function that reads it again.
// Nothing is sent here; the requests go out when that function is called.
DomeRow CSetupDomePreset::PresetRow(int number) const {
    // Title and dwell name no control and hand their value on unchanged.
    const auto raw = [](const QString& value) { return value; };
    const QString focus = ostrel_ ? QStringLiteral("preset_focus_mode") : QStringLiteral("preset_focus");
    std::vector<DialogField> fields = {
        {QStringLiteral("preset_title"), QStringLiteral("Title"), {}, raw},
        {QStringLiteral("preset_dwell"), QStringLiteral("Dwell Time"), {}, raw},
        {focus, QStringLiteral("Focus"), {info_->Focus()}, {}},
    };
    for (DialogField& field : ExposureFields())
        fields.push_back(std::move(field));
    QStringList keys;
    for (const DialogField& field : fields)
        keys << field.key;
    // A preset the device's list leaves out is one it does not hold; a listed one is read whole.
    CMainDialog& owner = *Owner();
    // Captures the number and keys by value but the main dialog by reference, so the function does
    // not need this page, only an owner that still exists.
    DialogReadAgain read = [&owner, number, keys]() -> DialogRead {
        const DialogRead listed =
            OwnerRowRead(owner, kPresetPagePath, QStringLiteral("app=get"), [number](const QString& text) {
                const QStringList presets = SetupReply(text.toStdWString().c_str())
                                                .Text("preset_list")
                                                .split(u',', Qt::SkipEmptyParts);
                // Entries are compared as numbers, not as text.
                const bool held = std::any_of(presets.begin(), presets.end(),
                                              [number](const QString& n) { return TextToInt(n) == number; });
                return held ? std::optional<QString>(QString()) : std::nullopt;
            })();
        // A failed list read ends here as well as an unlisted number, so the second request goes
        // out only for a preset known to be held.
        if (listed.kind != DialogRead::Kind::Held) return listed;
        return OwnerRowRead(owner, kPresetPagePath, PresetQuery(number), [keys](const QString& text) {
            return std::optional<QString>(RowPairs(SetupReply(text.toStdWString().c_str()), keys));
        })();
    };
    return {QStringLiteral("preset %1").arg(number), keys, std::move(fields), std::move(read)};
}

// The preset number travels in lParam, and the sender gets OnPresetSelected's 0 or -1 back as the
// message's result.
std::intptr_t CSetupDomePreset::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (msg == InfoPanel::kWmPresetSelected) return OnPresetSelected(static_cast<int>(lParam));
    return CSetupInterface::OnMessage(msg, wParam, lParam);
}

// Each Ostrel pair ends in "&", the last one too, for example "preset_ae_mode=1&" if the mode's
// value is 1. MakeSetupQuery puts this text last.
QString CSetupDomePreset::ExposureQuery() const {
    if (!ostrel_) return exposure_->Query();
    QString query;
    for (const auto& [key, id] : kOstrelExposureKeys)
        query += QLatin1String(key) + QLatin1Char('=') + ostrelExposure_->Value(id) + QLatin1Char('&');
    return query;
}

bool CSetupDomePreset::MakeSetupQuery(QString& query) {
    // Without a load the controls do not hold the device's values, and sending them would
    // overwrite a preset with whatever they contain.
    if (!loaded_) {
        Owner()->ShowLoadFailure(*this);
        return false;
    }
    const auto* list = info_->PresetList();
    const int row = ui::GetCurSel(list);
    // A dwell the device did not send, left empty, goes unsent.
    const QString dwell = info_->GetDlgItemText(info_->DwellId());
    // A dwell the device did send and the user emptied still goes out, as "preset_dwell=&".
    const bool sendDwell = dwellSent_ || !dwell.isEmpty();
    // With no row selected the number sent is 0. The title is filled in last in its string, so a
    // "%1" typed into it stays as typed; a further arg() on that string would replace it. Dwell
    // and focus are built as separate strings for that reason to hold.
    query = QStringLiteral("app=set&preset_number=%1&preset_title=%2&")
                .arg(row < 0 ? 0 : TextToInt(list->itemText(row)))
                .arg(info_->GetDlgItemText(info_->TitleId())) +
            (sendDwell ? QStringLiteral("preset_dwell=%1&").arg(dwell) : QString()) +
            QStringLiteral("%1=%2&").arg(
                ostrel_ ? QStringLiteral("preset_focus_mode") : QStringLiteral("preset_focus"),
                DevicePositionValue(info_->Focus())) +
            ExposureQuery();
    return true;
}

}  // namespace setup
