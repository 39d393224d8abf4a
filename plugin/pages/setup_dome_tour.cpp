#include "plugin/pages/setup_dome_tour.h"

#include "platform/ui/controls.h"
#include "plugin/framework/cell_list.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/pages/dome_remote.h"
#include "plugin/pages/dome_step_kinds.h"
#include "plugin/pages/keyed_lists.h"
#include "plugin/pages/tour_steps.h"

#include <algorithm>

namespace setup {

namespace {

const QString kTourPath = QStringLiteral("/ptz/tour.php");
constexpr int kTours = 8;
constexpr int kSpeeds = 13;
constexpr int kColumnWidth = 85;
constexpr int kGridFontTenths = 90;
// The value lists of kinds 1 to 4.
constexpr int kValueLists[] = {CSetupDomeTour::kIdPresetValues, CSetupDomeTour::kIdPatternValues,
                               CSetupDomeTour::kIdTourValues, CSetupDomeTour::kIdAutoScanValues};
// What the step editor is made of, shown on tab 1 only.
constexpr int kEditorControls[] = {
    CSetupDomeTour::kIdKind,       CSetupDomeTour::kIdPresetValues,   CSetupDomeTour::kIdPatternValues,
    CSetupDomeTour::kIdTourValues, CSetupDomeTour::kIdAutoScanValues, CSetupDomeTour::kIdSet,
    CSetupDomeTour::kIdClear,      CSetupDomeTour::kIdKindLabel,      CSetupDomeTour::kIdLine};

ui::DialogTemplate TourTemplate() {
    using ui::Ctl;
    auto label = [](const char* text, int x, int y) {
        return ui::ControlSpec{-1, Ctl::Static, QString::fromLatin1(text), {x, y + 2, 56, 10}};
    };
    auto list = [](int id, int x, int y, int cx) {
        return ui::ControlSpec{id, Ctl::Combo, QString(), {x, y, cx, 90}, ui::kSorted};
    };
    constexpr int kEditorTop = 246;
    return {
        CSetupDomeTour::kTemplateId,
        QString(),
        420,
        398,
        {
            {-1, Ctl::Group, QStringLiteral("Pre-Viewer"), {4, 2, 410, 160}},
            {LivePreview::kIdPreviewArea, Ctl::Picture, QString(), {10, 12, 398, 144}},
            {2630, Ctl::Group, QStringLiteral("Tour Setting"), {4, 166, 410, 56}},
            label("* Tour Number", 12, 176),
            list(CSetupDomeTour::kIdTourNumber, 70, 176, 50),
            {CSetupDomeTour::kIdDelete, Ctl::Button, QStringLiteral("Tour List Delete"), {126, 175, 70, 14}},
            {CSetupDomeTour::kIdListSetup,
             Ctl::Button,
             QStringLiteral("Tour List Setup"),
             {200, 175, 70, 14},
             ui::kHidden},
            label("* Title", 12, 190),
            Placed(FilterEditSpec(CSetupDomeTour::kIdTitle), {70, 190, 90, 12}),
            label("* Speed", 12, 204),
            list(CSetupDomeTour::kIdSpeed, 70, 204, 50),
            {-1, Ctl::Static, QStringLiteral("[Step]"), {124, 206, 30, 10}},
            label("* Scan Type", 250, 176),
            list(CSetupDomeTour::kIdScanType, 310, 176, 80),
            label("* Event Enable", 250, 190),
            list(CSetupDomeTour::kIdEventEnable, 310, 190, 80),
            {-1, Ctl::Static, QStringLiteral("* Tour List"), {250, 206, 56, 10}, ui::kHidden},
            {CSetupDomeTour::kIdTabs, Ctl::Tab, QString(), {4, 226, 410, 168}},
            Placed(XListCtrlSpec(CSetupDomeTour::kIdGrid, ui::kNoHeader), {6, 240, 406, 152}),
            {CSetupDomeTour::kIdKindLabel,
             Ctl::Static,
             QStringLiteral("* Kind"),
             {12, kEditorTop + 2, 30, 10}},
            list(CSetupDomeTour::kIdKind, 40, kEditorTop, 64),
            {CSetupDomeTour::kIdLine, Ctl::Picture, QString(), {110, kEditorTop - 4, 1, 40}},
            list(CSetupDomeTour::kIdPresetValues, 116, kEditorTop, 66),
            list(CSetupDomeTour::kIdPatternValues, 188, kEditorTop, 66),
            list(CSetupDomeTour::kIdTourValues, 260, kEditorTop, 66),
            list(CSetupDomeTour::kIdAutoScanValues, 332, kEditorTop, 66),
            {CSetupDomeTour::kIdSet, Ctl::Button, QStringLiteral("Set"), {260, kEditorTop + 24, 60, 14}},
            {CSetupDomeTour::kIdClear,
             Ctl::Button,
             QStringLiteral("Setting Clear"),
             {326, kEditorTop + 24, 72, 14}},
        }};
}

// Fixed entries at explicit positions, so a sorted list keeps their order.
void InsertFixed(QComboBox* list, const QStringList& entries) {
    for (int i = 0; i < entries.size(); ++i)
        ui::InsertString(list, i, entries[i]);
}

}  // namespace

CSetupDomeTour::CSetupDomeTour(int pageId, CMainDialog* owner)
    : CSetupInterface(pageId, TourTemplate(), owner), preview_(*this, PreviewStyle{}) {
    Bind(kIdTabs, ui::kSelChanging, [this] { ShowTabControls(Item<ui::TabCtrl>(kIdTabs)->currentIndex()); });
    Bind(kIdTabs, ui::kSelChange, [this] { ShowTabControls(Item<ui::TabCtrl>(kIdTabs)->currentIndex()); });
    Bind(kIdTourNumber, ui::kSelChange, [this] { OnSelchangeTourNumber(); });
    Bind(kIdGrid, ui::kItemClick, [this] { OnClickStepGrid(); });
    Bind(kIdDelete, ui::kClicked, [this] { OnTourListDelete(); });
    Bind(kIdSet, ui::kClicked, [this] { OnSetStep(); });
    Bind(kIdClear, ui::kClicked, [this] { OnClearStep(); });
    Bind(kIdKind, ui::kSelChange, [this] { OnSelchangeKind(); });
}

CXListCtrl* CSetupDomeTour::Grid() const {
    return Item<CXListCtrl>(kIdGrid);
}

bool CSetupDomeTour::OnInitDialog() {
    CSetupInterface::OnInitDialog();
    preview_.Create();
    auto* tabs = Item<ui::TabCtrl>(kIdTabs);
    tabs->setExpanding(false);
    tabs->insertTab(0, QStringLiteral("Tour List"));
    tabs->insertTab(1, QStringLiteral("Tour List Setup"));
    SelectTab(0);
    CXListCtrl* grid = Grid();
    grid->DeleteAllItems();
    grid->SetListFont(kGridFontTenths, CXListCtrl::kGridLines);
    for (int column = 0; column < kGridColumns; ++column)
        grid->InsertColumn(column, QString(), kColumnWidth, Qt::AlignHCenter);
    ResetGrid();
    grid->setFocus();
    InsertFixed(Item<QComboBox>(kIdTourNumber), NumberTexts({{1, kTours, 1}}));
    InsertFixed(Item<QComboBox>(kIdSpeed), NumberTexts({{1, kSpeeds, 1}}));
    InsertFixed(Item<QComboBox>(kIdScanType), {QStringLiteral("Nomal"), QStringLiteral("Vector")});
    InsertFixed(Item<QComboBox>(kIdEventEnable), {QStringLiteral("Off"), QStringLiteral("On")});
    InsertFixed(Item<QComboBox>(kIdKind), {QStringLiteral("Preset"), QStringLiteral("Pattern"),
                                           QStringLiteral("Tour"), QStringLiteral("Auto Scan")});
    Item<CFilterEdit>(kIdTitle)->SetTypingLimit(kTitleLimit);
    EnableDlgItem(kIdKind, false);
    for (int id : kValueLists)
        EnableDlgItem(id, false);
    return true;
}

void CSetupDomeTour::ResetGrid() {
    CXListCtrl* grid = Grid();
    grid->DeleteAllItems();
    for (int row = 0; row < kGridRows; ++row) {
        grid->InsertItem(row, kEmptyStepText);
        for (int column = 1; column < kGridColumns; ++column)
            grid->SetItemText(row, column, kEmptyStepText);
    }
}

void CSetupDomeTour::SelectTab(int tab) {
    Item<ui::TabCtrl>(kIdTabs)->setCurrentIndex(tab);
    SendCommand(kIdTabs, ui::kSelChange);
}

void CSetupDomeTour::ShowTabControls(int tab) {
    CXListCtrl* grid = Grid();
    grid->hide();
    for (int id : kEditorControls)
        ShowDlgItem(id, false);
    if (tab == 0) {
        const auto* tabs = Item<ui::TabCtrl>(kIdTabs);
        const int below = std::max(21, tabs->tabRect(0).bottom() + 1);
        const QRect area = tabs->geometry();
        grid->setGeometry(area.left(), area.top() + below, area.width() - 3, area.height() - below);
        grid->show();
    } else if (tab == 1) {
        for (int id : kEditorControls)
            ShowDlgItem(id, true);
    }
}

int CSetupDomeTour::ShowSetup(const QRect& rect) {
    return preview_.Show(CSetupInterface::ShowSetup(rect));
}

int CSetupDomeTour::HideSetup() {
    const int result = CSetupInterface::HideSetup();
    preview_.Hide();
    return result;
}

std::optional<SetupReply> CSetupDomeTour::Ask(const QString& query) {
    return AcceptedReply(*Owner(), kTourPath, query);
}

int CSetupDomeTour::LoadSetup() {
    preview_.ResetAtLoad();
    SetCgiPath(kTourPath);
    SetupReply reply;
    if (!LoadReply(reply)) return 0;
    ShowOneBased(Item<QComboBox>(kIdTourNumber), reply.Int("tour_number"));
    ShowTour(reply);
    loaded_ = true;
    return 1;
}

void CSetupDomeTour::ShowTour(const SetupReply& reply) {
    SetDlgItemText(kIdTitle, reply.Text("tour_title"));
    ShowOneBased(Item<QComboBox>(kIdSpeed), reply.Int("tour_speed"));
    ShowDevicePosition(Item<QComboBox>(kIdScanType), QString::number(reply.Int("tour_type")));
    ShowDevicePosition(Item<QComboBox>(kIdEventEnable), QString::number(reply.Int("tour_event_enable")));
    // Another tour's steps never stay in the cells this one does not reach.
    ResetGrid();
    const QStringList steps = StepTexts(reply.Text("tour_tourlist"));
    CXListCtrl* grid = Grid();
    for (int i = 0; i < std::min<int>(steps.size(), kGridRows * kGridColumns); ++i)
        grid->SetItemText(i / kGridColumns, i % kGridColumns, steps[i]);
}

void CSetupDomeTour::OnSelchangeTourNumber() {
    const int row = ui::GetCurSel(Item<QComboBox>(kIdTourNumber));
    if (row < 0) return;
    if (const std::optional<SetupReply> reply =
            Ask(QStringLiteral("app=get&method=get_num&tour_number=%1").arg(row + 1)))
        ShowTour(*reply);
    Grid()->setFocus();
}

void CSetupDomeTour::OnClickStepGrid() {
    stepRow_ = Grid()->LastHitRow();
    stepColumn_ = Grid()->LastHitColumn();
    SelectTab(1);
    EnableDlgItem(kIdKind, true);
    ui::SetCurSel(Item<QComboBox>(kIdKind), 0);
    OnSelchangeKind();
}

int CSetupDomeTour::ValueListOf(int kindPosition) const {
    return kindPosition >= 0 && kindPosition < static_cast<int>(std::size(kValueLists))
               ? kValueLists[kindPosition]
               : -1;
}

void CSetupDomeTour::OnSelchangeKind() {
    const int kind = ui::GetCurSel(Item<QComboBox>(kIdKind));
    for (int id : kValueLists)
        EnableDlgItem(id, false);
    const int listId = ValueListOf(kind);
    if (listId < 0) return;
    EnableDlgItem(listId, true);
    const DomeStepKind& stepKind = kDomeStepKinds[kind];
    const std::optional<SetupReply> reply =
        Ask(QStringLiteral("app=get&method=") + QLatin1String(stepKind.method));
    if (!reply) return;  // the list keeps what it had
    auto* values = Item<QComboBox>(listId);
    values->clear();
    const QStringList numbers = reply->Text(stepKind.listKey).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (numbers.isEmpty()) ui::AddString(values, QStringLiteral("None"));
    for (const QString& number : numbers)
        ui::AddString(values, QString::asprintf(stepKind.format, TextToInt(number)));
    ui::SetCurSel(values, 0);
}

void CSetupDomeTour::OnSetStep() {
    const int listId = ValueListOf(ui::GetCurSel(Item<QComboBox>(kIdKind)));
    if (listId < 0) return;
    SelectTab(0);
    const auto* values = Item<QComboBox>(listId);
    const int row = ui::GetCurSel(values);
    // No entry chosen: the cell keeps its step. "None" leaves an empty step, never a preset 0.
    if (row < 0 || stepRow_ < 0 || stepColumn_ < 0) return;
    const QString text = values->itemText(row);
    Grid()->SetItemText(stepRow_, stepColumn_, text == QStringLiteral("None") ? kEmptyStepText : text);
    Grid()->setFocus();
}

void CSetupDomeTour::OnClearStep() {
    if (ui::GetCurSel(Item<QComboBox>(kIdKind)) < 0 || stepRow_ < 0 || stepColumn_ < 0) return;
    Grid()->SetItemText(stepRow_, stepColumn_, kEmptyStepText);
    Grid()->setFocus();
    SelectTab(0);
}

void CSetupDomeTour::OnTourListDelete() {
    const int row = ui::GetCurSel(Item<QComboBox>(kIdTourNumber));
    if (row < 0) return;
    if (ConfirmedReply(*Owner(), kTourPath,
                       QStringLiteral("app=set&method=delete&tour_number=%1").arg(row + 1)))
        ResetGrid();
}

bool CSetupDomeTour::MakeSetupQuery(QString& query) {
    if (!loaded_) {
        Owner()->ShowLoadFailure(*this);
        return false;
    }
    const CXListCtrl* grid = Grid();
    QString steps;
    for (int row = 0; row < grid->GetItemCount(); ++row)
        for (int column = 0; column < grid->GetColumnCount(); ++column)
            steps += StepToken(grid->GetItemText(row, column)) + QLatin1Char(',');
    query =
        QStringLiteral(
            "app=set&tour_number=%1&tour_title=%2&tour_type=%3&tour_speed=%4&tour_event_enable=%5&"
            "tour_tourlist=%6")
            .arg(OneBasedValue(Item<QComboBox>(kIdTourNumber)), GetDlgItemText(kIdTitle),
                 DevicePositionValue(Item<QComboBox>(kIdScanType)), OneBasedValue(Item<QComboBox>(kIdSpeed)),
                 DevicePositionValue(Item<QComboBox>(kIdEventEnable)), steps);
    return true;
}

}  // namespace setup
