/*
 * Edits one dome tour at a time: title, speed, scan type, event switch and a grid of steps.
 * LoadSetup or a new tour number brings a reply that ShowTour spreads over the controls, keeping
 * steps beyond the grid in moreSteps_. A click on a cell stores its place and opens the second
 * tab, where OnSelchangeKind fetches the choices; OnSetStep or OnClearStep changes that cell and
 * goes back. Steps stay on the page until MakeSetupQuery joins them into a query, whereas a delete
 * goes to the device at once. The builds differ through ids_ and ostrel_.
 */
#include "plugin/pages/setup_dome_tour.h"

#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"
#include "plugin/framework/cell_list.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/pages/dome_remote.h"
#include "plugin/pages/dome_row_delete.h"
#include "plugin/pages/dome_step_kinds.h"
#include "plugin/pages/dome_title_edit.h"
#include "plugin/pages/keyed_lists.h"
#include "plugin/pages/tour_steps.h"

#include <algorithm>

namespace setup {

namespace {

using TourPage = CSetupDomeTour;

const QString kTourPath = QStringLiteral("/ptz/tour.php");
constexpr int kTours = 8;
constexpr int kPardeenSpeeds = 13;
constexpr int kOstrelSpeeds = 17;
constexpr int kColumnWidth = 85;
constexpr int kGridFontTenths = 90;
// The initializers follow the member order of Ids. The four value lists stand in the order of the
// Kind entries (Preset, Pattern, Tour, Auto Scan), because ValueListOf uses the chosen kind as an
// index into them.
constexpr TourPage::Ids kPardeenTourIds = {TourPage::kIdGrid,
                                           TourPage::kIdTabs,
                                           TourPage::kIdTourNumber,
                                           TourPage::kIdSpeed,
                                           TourPage::kIdScanType,
                                           TourPage::kIdEventEnable,
                                           TourPage::kIdTitle,
                                           TourPage::kIdKind,
                                           TourPage::kIdKindLabel,
                                           TourPage::kIdLine,
                                           {TourPage::kIdPresetValues, TourPage::kIdPatternValues,
                                            TourPage::kIdTourValues, TourPage::kIdAutoScanValues},
                                           TourPage::kIdSet,
                                           TourPage::kIdClear};
// The -1 takes the place of the event list, which this build lacks. Code that uses
// ids_.eventEnable has to ask for the build first.
constexpr TourPage::Ids kOstrelTourIds = {TourPage::kOstrelIdGrid,
                                          TourPage::kOstrelIdTabs,
                                          TourPage::kOstrelIdTourNumber,
                                          TourPage::kOstrelIdSpeed,
                                          TourPage::kOstrelIdScanType,
                                          -1,
                                          TourPage::kOstrelIdTitle,
                                          TourPage::kOstrelIdKind,
                                          TourPage::kOstrelIdKindLabel,
                                          TourPage::kOstrelIdLine,
                                          {TourPage::kIdPresetValues, TourPage::kOstrelIdPatternValues,
                                           TourPage::kOstrelIdTourValues, TourPage::kOstrelIdAutoScanValues},
                                          TourPage::kOstrelIdSet,
                                          TourPage::kOstrelIdClear};

// The auto scan the Ostrel build never offers as a step.
const QString kOstrelHiddenScan = QStringLiteral("A09");

ui::DialogTemplate TourTemplate(const CMainDialog* owner) {
    using ui::Ctl;
    const bool ostrel = OstrelWindow(owner);
    const TourPage::Ids& ids = ostrel ? kOstrelTourIds : kPardeenTourIds;
    auto label = [](const char* text, int x, int y) {
        return ui::ControlSpec{-1, Ctl::Static, QString::fromLatin1(text), {x, y + 2, 56, 10}};
    };
    // These lists sort what is added to them by text. Where the position of an entry carries its
    // meaning, the entries must go in through InsertFixed.
    auto list = [](int id, int x, int y, int cx) {
        return ui::ControlSpec{id, Ctl::Combo, QString(), {x, y, cx, 90}, ui::kSorted};
    };
    // The editor lies on the same area as the grid, which starts at 240, so ShowTabControls may
    // show only one of the two at a time.
    constexpr int kEditorTop = 246;
    std::vector<ui::ControlSpec> controls = {
        {-1, Ctl::Group, QStringLiteral("Pre-Viewer"), {4, 2, 410, 160}},
        {LivePreview::kIdPreviewArea, Ctl::Picture, QString(), {10, 12, 398, 144}},
        {2630, Ctl::Group, QStringLiteral("Tour Setting"), {4, 166, 410, 56}},
        label("* Tour Number", 12, 176),
        list(ids.tourNumber, 70, 176, 50),
        {TourPage::kIdDelete, Ctl::Button, QStringLiteral("Tour List Delete"), {126, 175, 70, 14}},
        {TourPage::kIdListSetup,
         Ctl::Button,
         QStringLiteral("Tour List Setup"),
         {200, 175, 70, 14},
         ui::kHidden},
        label("* Title", 12, 190),
        ostrel ? DomeTitleSpec(*owner, {70, 190, 90, 12})
               : Placed(FilterEditSpec(ids.title), {70, 190, 90, 12}),
        label("* Speed", 12, 204),
        list(ids.speed, 70, 204, 50),
        {-1, Ctl::Static, QStringLiteral("[Step]"), {124, 206, 30, 10}},
        label("* Scan Type", 250, 176),
        list(ids.scanType, 310, 176, 80),
    };
    if (!ostrel) {
        controls.push_back(label("* Event Enable", 250, 190));
        controls.push_back(list(ids.eventEnable, 310, 190, 80));
    }
    const std::vector<ui::ControlSpec> rest = {
        {-1, Ctl::Static, QStringLiteral("* Tour List"), {250, 206, 56, 10}, ui::kHidden},
        {ids.tabs, Ctl::Tab, QString(), {4, 226, 410, 168}},
        Placed(XListCtrlSpec(ids.grid, ui::kNoHeader), {6, 240, 406, 152}),
        {ids.kindLabel, Ctl::Static, QStringLiteral("* Kind"), {12, kEditorTop + 2, 30, 10}},
        list(ids.kind, 40, kEditorTop, 64),
        {ids.line, Ctl::Picture, QString(), {110, kEditorTop - 4, 1, 40}},
        list(ids.values[0], 116, kEditorTop, 66),
        list(ids.values[1], 188, kEditorTop, 66),
        list(ids.values[2], 260, kEditorTop, 66),
        list(ids.values[3], 332, kEditorTop, 66),
        {ids.set, Ctl::Button, QStringLiteral("Set"), {260, kEditorTop + 24, 60, 14}},
        {ids.clear, Ctl::Button, QStringLiteral("Setting Clear"), {326, kEditorTop + 24, 72, 14}},
    };
    controls.insert(controls.end(), rest.begin(), rest.end());
    return {ostrel ? TourPage::kOstrelTemplateId : TourPage::kTemplateId, QString(), 420, 398,
            std::move(controls)};
}

// Fixed entries at explicit positions, so a sorted list keeps their order.
void InsertFixed(QComboBox* list, const QStringList& entries) {
    // Sorted as text, "10" would stand before "2", and the speed and tour number, which are read
    // by position, would come out wrong.
    for (int i = 0; i < entries.size(); ++i)
        ui::InsertString(list, i, entries[i]);
}

}  // namespace

// ids_ is chosen by ostrel_, so ostrel_ must be declared before ids_ in the class: members are set
// up in the order of declaration, not in the order written here.
CSetupDomeTour::CSetupDomeTour(int pageId, CMainDialog* owner)
    : CSetupInterface(pageId, TourTemplate(owner), owner),
      preview_(*this, DomePreviewStyle(owner)),
      ostrel_(OstrelWindow(owner)),
      ids_(ostrel_ ? kOstrelTourIds : kPardeenTourIds) {
    // Both notifications run the same handler. ShowTabControls works from the current index and
    // starts by hiding everything, so running it twice for one change does no harm.
    Bind(ids_.tabs, ui::kSelChanging,
         [this] { ShowTabControls(Item<ui::TabCtrl>(ids_.tabs)->currentIndex()); });
    Bind(ids_.tabs, ui::kSelChange,
         [this] { ShowTabControls(Item<ui::TabCtrl>(ids_.tabs)->currentIndex()); });
    Bind(ids_.tourNumber, ui::kSelChange, [this] { OnSelchangeTourNumber(); });
    // The tour's settings and its list of steps change apart.
    std::vector<UnitRow> units = {
        {{QStringLiteral("tour_title")}, QStringLiteral("Title"), {ids_.title}},
        {{QStringLiteral("tour_type")}, QStringLiteral("Scan type"), {ids_.scanType}},
        {{QStringLiteral("tour_speed")}, QStringLiteral("Speed"), {ids_.speed}},
        {{QStringLiteral("tour_tourlist")}, QStringLiteral("Steps"), {ids_.grid}},
    };
    if (!ostrel_)
        units.push_back({{QStringLiteral("tour_event_enable")}, QStringLiteral("Event"), {ids_.eventEnable}});
    // The tour number is in none of the units: it says which tour is meant and is not a setting of
    // the tour.
    KeepGroups(units);
    Bind(ids_.grid, ui::kItemClick, [this] { OnClickStepGrid(); });
    Bind(kIdDelete, ui::kClicked, [this] { OnTourListDelete(); });
    Bind(ids_.set, ui::kClicked, [this] { OnSetStep(); });
    Bind(ids_.clear, ui::kClicked, [this] { OnClearStep(); });
    Bind(ids_.kind, ui::kSelChange, [this] { OnSelchangeKind(); });
}

CXListCtrl* CSetupDomeTour::Grid() const {
    return Item<CXListCtrl>(ids_.grid);
}

bool CSetupDomeTour::OnInitDialog() {
    CSetupInterface::OnInitDialog();
    preview_.Create();
    auto* tabs = Item<ui::TabCtrl>(ids_.tabs);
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
    InsertFixed(Item<QComboBox>(ids_.tourNumber), NumberTexts({{1, kTours, 1}}));
    // Choosing a number here reads another tour from the device, unlike the lists below, which
    // hold settings of the shown tour.
    DeclareReadingSelector(Item<QComboBox>(ids_.tourNumber));
    InsertFixed(Item<QComboBox>(ids_.speed), NumberTexts({{1, ostrel_ ? kOstrelSpeeds : kPardeenSpeeds, 1}}));
    InsertFixed(Item<QComboBox>(ids_.scanType), {QStringLiteral("Nomal"), QStringLiteral("Vector")});
    if (!ostrel_)
        InsertFixed(Item<QComboBox>(ids_.eventEnable), {QStringLiteral("Off"), QStringLiteral("On")});
    // The order is shared with ids_.values and kDomeStepKinds, both of which are indexed by the
    // position chosen here.
    InsertFixed(Item<QComboBox>(ids_.kind), {QStringLiteral("Preset"), QStringLiteral("Pattern"),
                                             QStringLiteral("Tour"), QStringLiteral("Auto Scan")});
    // The Ostrel title box brings its own limit; both builds place it beside its label.
    if (!ostrel_) Item<CFilterEdit>(ids_.title)->SetTypingLimit(kTitleLimit);
    // The kind and value lists stay locked until OnClickStepGrid has a cell to edit. Without one,
    // a chosen value would have nowhere to go.
    EnableDlgItem(ids_.kind, false);
    for (int id : ids_.values)
        EnableDlgItem(id, false);
    return true;
}

void CSetupDomeTour::ResetGrid() {
    CXListCtrl* grid = Grid();
    grid->DeleteAllItems();
    // InsertItem sets the first column and SetItemText the rest. The grid leaves here with
    // kGridRows full rows, so ShowTour can fill cells by index without adding any.
    for (int row = 0; row < kGridRows; ++row) {
        grid->InsertItem(row, kEmptyStepText);
        for (int column = 1; column < kGridColumns; ++column)
            grid->SetItemText(row, column, kEmptyStepText);
    }
}

void CSetupDomeTour::SelectTab(int tab) {
    Item<ui::TabCtrl>(ids_.tabs)->setCurrentIndex(tab);
    // Sent explicitly so that ShowTabControls also runs when the tab was already the current one.
    SendCommand(ids_.tabs, ui::kSelChange);
}

// Hides both the grid and the editor, then shows the part that belongs to the tab. An index other
// than 0 or 1, such as the -1 of a tab bar without a current tab, leaves both hidden.
void CSetupDomeTour::ShowTabControls(int tab) {
    CXListCtrl* grid = Grid();
    grid->hide();
    const int editor[] = {ids_.kind, ids_.values[0], ids_.values[1], ids_.values[2], ids_.values[3],
                          ids_.set,  ids_.clear,     ids_.kindLabel, ids_.line};
    for (int id : editor)
        ShowDlgItem(id, false);
    if (tab == 0) {
        const auto* tabs = Item<ui::TabCtrl>(ids_.tabs);
        // The grid starts right under the tab, but at least 21 pixels down. bottom() is the last
        // row inside the rectangle, hence the + 1: a tab 24 pixels high from 0 has its bottom at
        // 23 and the grid begins at 24.
        const int below = std::max(21, tabs->tabRect(0).bottom() + 1);
        const QRect area = tabs->geometry();
        // tabRect() counts from the tab bar's own corner and geometry() from the parent's, so
        // below is added to area.top() to place the grid in the parent.
        grid->setGeometry(area.left(), area.top() + below, area.width() - 3, area.height() - below);
        grid->show();
    } else if (tab == 1) {
        for (int id : editor)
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

// An empty result means there is no accepted reply. Callers must test for it or hand it on to code
// that does.
std::optional<SetupReply> CSetupDomeTour::Ask(const QString& query) {
    return AcceptedReply(*Owner(), kTourPath, query);
}

int CSetupDomeTour::LoadSetup() {
    preview_.ResetAtLoad();
    SetCgiPath(kTourPath);
    SetupReply reply;
    // Returns before loaded_ is set. Until a first load succeeds, MakeSetupQuery therefore refuses
    // to build a query.
    if (!LoadReply(reply)) return 0;
    // Tour numbers count from 1 and list positions from 0: "3" selects the entry at position 2.
    ShowOneBased(Item<QComboBox>(ids_.tourNumber), DeviceText(reply, "tour_number"));
    ShowTour(reply);
    loaded_ = true;
    return 1;
}

void CSetupDomeTour::ShowTour(const SetupReply& reply) {
    SetDlgItemText(ids_.title, reply.Text("tour_title"));
    ShowOneBased(Item<QComboBox>(ids_.speed), DeviceText(reply, "tour_speed"));
    ShowDevicePosition(Item<QComboBox>(ids_.scanType), DeviceText(reply, "tour_type"));
    if (!ostrel_)
        ShowDevicePosition(Item<QComboBox>(ids_.eventEnable), DeviceText(reply, "tour_event_enable"));
    // Another tour's steps never stay in the cells this one does not reach.
    ResetGrid();
    const QStringList steps = StepTexts(reply.Text("tour_tourlist"));
    CXListCtrl* grid = Grid();
    const int cells = kGridRows * kGridColumns;
    // Steps fill the grid row by row: step 0 is the first cell, and step kGridColumns is the first
    // cell of the second row. MakeSetupQuery must walk the cells in the same order.
    for (int i = 0; i < std::min<int>(steps.size(), cells); ++i)
        grid->SetItemText(i / kGridColumns, i % kGridColumns, steps[i]);
    // The steps the grid has no cell for are kept as the device wrote them, and MakeSetupQuery
    // appends them again. Without this, saving a long tour would cut it to the size of the grid.
    // With fewer steps than cells the list is empty, which also clears what another tour left.
    moreSteps_ = reply.Text("tour_tourlist").split(QLatin1Char(','), Qt::SkipEmptyParts).mid(cells);
}

void CSetupDomeTour::OnSelchangeTourNumber() {
    auto* tours = Item<QComboBox>(ids_.tourNumber);
    const int row = ui::GetCurSel(tours);
    if (row < 0) return;
    // Position 2 asks for tour 3. The reply is passed on even when it is empty, so ShowPickedRead
    // has to deal with a failed read; ShowTour runs on a reply alone.
    ShowPickedRead(tours, Ask(QStringLiteral("app=get&method=get_num&tour_number=%1").arg(row + 1)),
                   [this](const SetupReply& r) { ShowTour(r); });
    Grid()->setFocus();
}

void CSetupDomeTour::OnClickStepGrid() {
    // OnSetStep and OnClearStep work on this stored place, because by then the grid is hidden
    // behind the editor.
    stepRow_ = Grid()->LastHitRow();
    stepColumn_ = Grid()->LastHitColumn();
    // The Ostrel build says it is fetching, and opens the editor once the list is there.
    if (ostrel_)
        Owner()->ShowPopupMessage(QStringLiteral("Loading..."), 1);
    else
        SelectTab(1);
    EnableDlgItem(ids_.kind, true);
    ui::SetCurSel(Item<QComboBox>(ids_.kind), 0);
    // Called directly to fill the value list for kind 0, Preset, so the editor has choices before
    // the user touches the Kind list.
    OnSelchangeKind();
    if (ostrel_) SelectTab(1);
}

// Gives -1 for no selection (-1) and for a position past the value lists, which callers take as a
// sign to do nothing. Position 1, Pattern, gives the second list.
int CSetupDomeTour::ValueListOf(int kindPosition) const {
    return kindPosition >= 0 && kindPosition < static_cast<int>(std::size(ids_.values))
               ? ids_.values[kindPosition]
               : -1;
}

void CSetupDomeTour::OnSelchangeKind() {
    const int kind = ui::GetCurSel(Item<QComboBox>(ids_.kind));
    // Locks the four lists before one is opened, so the enabled list is the one that belongs to
    // the chosen kind.
    for (int id : ids_.values)
        EnableDlgItem(id, false);
    const int listId = ValueListOf(kind);
    if (listId < 0) return;
    EnableDlgItem(listId, true);
    // Comes after the test of listId, which also keeps kind within the four positions.
    const DomeStepKind& stepKind = kDomeStepKinds[kind];
    const std::optional<SetupReply> reply =
        Ask(QStringLiteral("app=get&method=") + QLatin1String(stepKind.method));
    if (!reply) return;  // the list keeps what it had
    auto* values = Item<QComboBox>(listId);
    values->clear();
    const QStringList numbers = reply->Text(stepKind.listKey).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // A placeholder for a kind the device has nothing of. OnSetStep turns it into an empty step.
    if (numbers.isEmpty()) ui::AddString(values, QStringLiteral("None"));
    for (const QString& number : numbers) {
        // The entry is the formatted text, and that text is what goes into the grid cell. The
        // hidden scan is therefore compared after formatting, not by its number.
        const QString text = QString::asprintf(stepKind.format, TextToInt(number));
        if (!(ostrel_ && text == kOstrelHiddenScan)) ui::AddString(values, text);
    }
    ui::SetCurSel(values, 0);
}

void CSetupDomeTour::OnSetStep() {
    const int listId = ValueListOf(ui::GetCurSel(Item<QComboBox>(ids_.kind)));
    if (listId < 0) return;
    // Goes back to the grid before the checks below, so the user sees the tour again even when the
    // cell is left unchanged.
    SelectTab(0);
    const auto* values = Item<QComboBox>(listId);
    const int row = ui::GetCurSel(values);
    // No entry chosen: the cell keeps its step. "None" leaves an empty step, never a preset 0.
    if (row < 0 || stepRow_ < 0 || stepColumn_ < 0) return;
    const QString text = values->itemText(row);
    // values[2] is the Tour list, the one kind where a step could start the tour being edited.
    if (listId == ids_.values[2] && RunsItself(text)) return;
    Grid()->SetItemText(stepRow_, stepColumn_, text == QStringLiteral("None") ? kEmptyStepText : text);
    Grid()->setFocus();
}

// Tells the user and returns true when the step names the tour being edited. This is checked in
// the Ostrel build alone; the other build accepts such a step.
bool CSetupDomeTour::RunsItself(const QString& text) {
    if (!ostrel_) return false;
    // Compares the last two characters of the entry with the one-based tour number: with position
    // 2 chosen, tour 3 is edited, and an entry ending in "03" is turned down.
    const int edited = ui::GetCurSel(Item<QComboBox>(ids_.tourNumber)) + 1;
    if (TextToInt(text.right(2)) != edited) return false;
    MessageBox(QStringLiteral("Message"),
               QStringLiteral("The selected tour number is current tour number.") + QStringLiteral(" \r\n ") +
                   QStringLiteral("Please select a different tour number."),
               QString(), ui::kMbOk);
    return true;
}

void CSetupDomeTour::OnClearStep() {
    // The same conditions as in OnSetStep: a kind must be chosen and a cell must have been
    // clicked. Otherwise nothing changes and the editor stays open.
    if (ui::GetCurSel(Item<QComboBox>(ids_.kind)) < 0 || stepRow_ < 0 || stepColumn_ < 0) return;
    Grid()->SetItemText(stepRow_, stepColumn_, kEmptyStepText);
    Grid()->setFocus();
    SelectTab(0);
}

// Describes one tour for JudgeDomeDelete: its name for messages, the keys to compare, how to show
// their values, and a read that fetches the tour again. The read takes its tour from number, not
// from what the list shows later.
DomeRow CSetupDomeTour::TourRow(int number) const {
    QStringList keys = {QStringLiteral("tour_title"), QStringLiteral("tour_type"),
                        QStringLiteral("tour_speed")};
    if (!ostrel_) keys << QStringLiteral("tour_event_enable");
    keys << QStringLiteral("tour_tourlist");
    // Title and speed are shown as the device writes them. Scan type and event enable have a
    // control instead, whose entries give the text for a value.
    const auto raw = [](const QString& value) { return value; };
    std::vector<DialogField> fields = {
        {QStringLiteral("tour_title"), QStringLiteral("Title"), {}, raw},
        {QStringLiteral("tour_type"), QStringLiteral("Scan Type"), {GetDlgItem(ids_.scanType)}, {}},
        {QStringLiteral("tour_speed"), QStringLiteral("Speed"), {}, raw},
        {QStringLiteral("tour_tourlist"),
         QStringLiteral("Tour List"),
         {},
         [](const QString& steps) { return StepTexts(steps).join(QStringLiteral(", ")); }},
    };
    if (!ostrel_)
        fields.push_back({QStringLiteral("tour_event_enable"),
                          QStringLiteral("Event Enable"),
                          {GetDlgItem(ids_.eventEnable)},
                          {}});
    // A tour without a step is one the device does not hold: the page shows a deleted tour so.
    DialogReadAgain read =
        OwnerRowRead(*Owner(), kTourPath, QStringLiteral("app=get&method=get_num&tour_number=%1").arg(number),
                     [keys](const QString& text) -> std::optional<QString> {
                         const SetupReply reply(text.toStdWString().c_str());
                         const QStringList steps = StepTexts(reply.Text("tour_tourlist"));
                         // all_of is true for an empty list as well, so a reply that gives no
                         // steps at all also counts as a tour that is not there.
                         if (std::all_of(steps.begin(), steps.end(),
                                         [](const QString& step) { return step == kEmptyStepText; }))
                             return std::nullopt;
                         // The keys were copied into the lambda, since the read runs after TourRow
                         // has returned.
                         return RowPairs(reply, keys);
                     });
    return {QStringLiteral("tour %1").arg(number), keys, std::move(fields), std::move(read)};
}

void CSetupDomeTour::OnTourListDelete() {
    const int row = ui::GetCurSel(Item<QComboBox>(ids_.tourNumber));
    if (row < 0) return;
    // The row is read again and judged before anything is sent. Write and Gone both go on to the
    // refresh below the switch; the other outcomes return from inside it.
    switch (JudgeDomeDelete(*this, TourRow(row + 1))) {
        case DialogWrite::Outcome::Write:
            // Without a confirmed delete the page keeps showing the tour, as the device may still
            // hold it.
            if (!ConfirmedReply(*Owner(), kTourPath,
                                QStringLiteral("app=set&method=delete&tour_number=%1").arg(row + 1)))
                return;
            break;
        // The tour was already deleted, so no request is needed and just the page has to catch up.
        case DialogWrite::Outcome::Gone:
            break;
        case DialogWrite::Outcome::Conflict:
            // The tour shows what the device holds now; the next delete is judged against it.
            OnSelchangeTourNumber();
            return;
        case DialogWrite::Outcome::ReadFailed:
            return;
    }
    // The page shows the tour as the device holds it now, so a save after the delete judges against
    // that; a failed read shows it without steps.
    auto* tours = Item<QComboBox>(ids_.tourNumber);
    if (const std::optional<SetupReply> reply =
            Ask(QStringLiteral("app=get&method=get_num&tour_number=%1").arg(row + 1))) {
        ShowPickedRead(tours, reply, [this](const SetupReply& r) { ShowTour(r); });
        return;
    }
    // The grid and moreSteps_ must be emptied together. MakeSetupQuery sends both, so steps left
    // in moreSteps_ would bring part of the deleted tour back at the next save.
    ResetGrid();
    moreSteps_.clear();
}

bool CSetupDomeTour::MakeSetupQuery(QString& query) {
    // Before a load the controls hold no device values, and a query made from them would overwrite
    // the tour with blanks.
    if (!loaded_) {
        Owner()->ShowLoadFailure(*this);
        return false;
    }
    const CXListCtrl* grid = Grid();
    QString steps;
    // Walks the cells in the order ShowTour filled them. A comma follows every token, the last one
    // too, so tokens a and b give "a,b,".
    for (int row = 0; row < grid->GetItemCount(); ++row)
        for (int column = 0; column < grid->GetColumnCount(); ++column)
            steps += StepToken(grid->GetItemText(row, column)) + QLatin1Char(',');
    // These are raw device tokens, so they go in without StepToken, and after the cells because
    // they come later in the tour.
    for (const QString& step : moreSteps_)
        steps += step + QLatin1Char(',');
    QueryPairs pairs = {
        {QStringLiteral("tour_number"), OneBasedValue(Item<QComboBox>(ids_.tourNumber))},
        {QStringLiteral("tour_title"), GetDlgItemText(ids_.title)},
        {QStringLiteral("tour_type"), DevicePositionValue(Item<QComboBox>(ids_.scanType))},
        {QStringLiteral("tour_speed"), OneBasedValue(Item<QComboBox>(ids_.speed))},
    };
    // The Ostrel build has no event enable.
    if (!ostrel_)
        pairs.emplace_back(QStringLiteral("tour_event_enable"),
                           DevicePositionValue(Item<QComboBox>(ids_.eventEnable)));
    pairs.emplace_back(QStringLiteral("tour_tourlist"), steps);
    query = SetQuery(pairs);
    return true;
}

}  // namespace setup
