/*
 * Edits one automatic scan of a dome camera at a time, beside a live preview. Picking a number
 * reads that scan from the device into the controls, and MakeSetupQuery turns the controls back
 * into a request once a load has succeeded. Some state lives outside the controls: the camera
 * positions belonging to each end, and the dwell time both as received and as shown. ShowAngle
 * writes an end's boxes and positions together, for a whole scan as for a single captured end. The
 * two builds differ in path, title box, direction order, speed range and in whether Z takes part.
 */
#include "plugin/pages/setup_dome_auto_scan.h"

#include "platform/ui/prompts.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/number_lists.h"
#include "plugin/pages/dome_remote.h"
#include "plugin/pages/dome_row_delete.h"
#include "plugin/pages/dome_title_edit.h"
#include "plugin/pages/keyed_lists.h"

namespace setup {

namespace {

using ScanPage = CSetupDomeAutoScan;

const QString kPardeenAutoScanPath = QStringLiteral("/ptz/auto_scan.php");
const QString kOstrelAutoScanPath = QStringLiteral("/ptz/autoscan.php");
// These limits go to the dwell edit, while the range shown beside it is a separate text in the
// template; change both together.
constexpr int kDwellMinimum = 3;
constexpr int kDwellMaximum = 99;

// The keys of an end: its three angle boxes and its four kept positions.
struct ScanEnd {
    // Sent as the method of a capture request, so it has to be the device's own word for this end.
    const char* method;
    // Y and Z are reached as this id plus 1 and plus 2, so the three box ids of an end must stay
    // consecutive and in that order.
    int firstBoxId;
    const char* angleKeys[3];
    const char* positionKeys[4];
};
// Entry 0 is the start and entry 1 the end. The int named end throughout this code is an index
// into this table.
constexpr ScanEnd kScanEnds[] = {
    {"start_angle",
     ScanPage::kIdStartX,
     {"auto_scan_start_X", "auto_scan_start_Y", "auto_scan_start_Z"},
     {"start_pan_position", "start_tilt_position", "start_zoom_position", "start_focus_position"}},
    {"end_angle",
     ScanPage::kIdEndX,
     {"auto_scan_end_X", "auto_scan_end_Y", "auto_scan_end_Z"},
     {"end_pan_position", "end_tilt_position", "end_zoom_position", "end_focus_position"}},
};

// The Ostrel build names the title box 2284 and hides the Z boxes.
ui::DialogTemplate AutoScanTemplate(const CMainDialog* owner) {
    const bool ostrel = OstrelWindow(owner);
    using ui::Ctl;
    // Callers give the y of the row and the text sits 2 units lower, so a label for row 200 lands
    // at 202 beside a list at 200.
    auto label = [](const char* text, int x, int y, int cx = 70) {
        return ui::ControlSpec{-1, Ctl::Static, QString::fromLatin1(text), {x, y + 2, cx, 10}};
    };
    auto list = [](int id, int x, int y, int cx = 60) {
        return ui::ControlSpec{id, Ctl::Combo, QString(), {x, y, cx, 90}};
    };
    auto button = [](int id, const char* text, int x, int y) {
        return ui::ControlSpec{id, Ctl::Button, QString::fromLatin1(text), {x, y, 76, 14}};
    };
    std::vector<ui::ControlSpec> controls = {
        {-1, Ctl::Group, QStringLiteral("Pre-Viewer"), {4, 2, 410, 180}},
        {LivePreview::kIdPreviewArea, Ctl::Picture, QString(), {10, 12, 398, 164}},
        {-1, Ctl::Group, QStringLiteral("Auto Scan Setting"), {4, 186, 410, 208}},
        label("* Auto Scan number", 12, 200),
        list(ScanPage::kIdNumber, 86, 200, 40),
        button(ScanPage::kIdDelete, "Auto Scan Delete", 132, 199),
        label("* Title", 12, 218),
        ostrel ? DomeTitleSpec(*owner, {86, 218, 90, 12})
               : Placed(FilterEditSpec(ScanPage::kIdTitle), {86, 218, 90, 12}),
        label("* Direction", 12, 236),
        list(ScanPage::kIdDirection, 86, 236),
        label("* Speed", 12, 254),
        list(ScanPage::kIdSpeed, 86, 254, 40),
        label("[Step]", 130, 254, 30),
        label("* Mode", 220, 200),
        list(ScanPage::kIdMode, 294, 200),
        label("* Swap", 220, 218),
        list(ScanPage::kIdSwap, 294, 218),
        label("* Dwell Time", 220, 236),
        Placed(NumEditSpec(ScanPage::kIdDwell, kDwellMinimum, kDwellMaximum), {294, 236, 30, 12}),
        {ScanPage::kIdDwellRange, Ctl::Static, QStringLiteral("[3... 99] sec"), {328, 238, 60, 10}},
        button(ScanPage::kIdSetup, "Auto Scan Setup", 294, 253),
    };
    const char* const titles[] = {"* Start Angle", "* End Angle"};
    const int buttons[] = {ScanPage::kIdStartAngle, ScanPage::kIdEndAngle};
    const char* const captions[] = {"Start Angle Setup", "End Angle Setup"};
    // The start row lies at y 280 and the end row at 300. Axes are 62 units apart, which puts the
    // boxes at x 96, 158 and 220; the last one ends at 266, clear of the capture button at 294.
    for (int end = 0; end < 2; ++end) {
        const int y = 280 + end * 20;
        controls.push_back(label(titles[end], 12, y));
        for (int axis = 0; axis < 3; ++axis) {
            const int x = 86 + axis * 62;
            // The Z controls are hidden and not left out, so code that fills or clears all three
            // boxes needs no test for the build.
            const unsigned hidden = ostrel && axis == 2 ? ui::kHidden : 0u;
            ui::ControlSpec axisLabel = label(axis == 0 ? "X" : axis == 1 ? "Y" : "Z", x, y, 8);
            axisLabel.style = hidden;
            controls.push_back(axisLabel);
            // Read-only because angles are not typed: they come from a reply, a swap or a delete.
            controls.push_back({kScanEnds[end].firstBoxId + axis,
                                Ctl::Edit,
                                QString(),
                                {x + 10, y, 46, 12},
                                ui::kReadOnly | hidden});
        }
        controls.push_back(button(buttons[end], captions[end], 294, y - 1));
    }
    return {ostrel ? ScanPage::kOstrelTemplateId : ScanPage::kTemplateId, QString(), 420, 398,
            std::move(controls)};
}

// A Z of exactly "0" stands for no zoom angle and shows nothing.
QString AutoScanZText(const QString& z) {
    // The comparison is with the text itself, so "0" turns empty while "0.0" or "00" would be
    // shown as received.
    return z == QStringLiteral("0") ? QString() : z;
}

}  // namespace

// titleId_ is worked out from ostrel_, so ostrel_ must stay declared before it in the class;
// members are initialised in order of declaration, not in the order written here.
CSetupDomeAutoScan::CSetupDomeAutoScan(int pageId, CMainDialog* owner)
    : CSetupInterface(pageId, AutoScanTemplate(owner), owner),
      preview_(*this, DomePreviewStyle(owner)),
      ostrel_(OstrelWindow(owner)),
      titleId_(ostrel_ ? kIdDomeTitle : kIdTitle) {
    Bind(kIdNumber, ui::kSelChange, [this] { OnSelchangeScanNumber(); });
    Bind(kIdDelete, ui::kClicked, [this] { OnDeleteClicked(); });
    Bind(kIdSetup, ui::kClicked, [this] { OnSetupClicked(); });
    Bind(kIdStartAngle, ui::kClicked, [this] { OnStartAngleClicked(); });
    Bind(kIdEndAngle, ui::kClicked, [this] { OnEndAngleClicked(); });
    // Here a new choice in the swap list also exchanges the angle boxes. In the other build the
    // list is just a value that goes into the query.
    if (ostrel_) Bind(kIdSwap, ui::kSelChange, [this] { OnSelchangeSwap(); });
    // Each end of the scan is its angles and the positions captured with them; the rest apart.
    std::vector<UnitRow> units = {
        {{QStringLiteral("auto_scan_title")}, QStringLiteral("Title"), {titleId_}},
        {{QStringLiteral("auto_scan_mode")}, QStringLiteral("Mode"), {kIdMode}},
        {{QStringLiteral("auto_scan_direction")}, QStringLiteral("Direction"), {kIdDirection}},
        {{QStringLiteral("auto_scan_swap")}, QStringLiteral("Swap"), {kIdSwap}},
        {{QStringLiteral("auto_scan_speed")}, QStringLiteral("Speed"), {kIdSpeed}},
        {{QStringLiteral("auto_scan_dwell")}, QStringLiteral("Dwell time"), {kIdDwell}},
    };
    // Each end becomes one unit of seven keys, three angles and four positions, but only three
    // controls, because the positions have no box.
    for (int end = 0; end < 2; ++end) {
        UnitRow row{{}, end == 0 ? QStringLiteral("Start angle") : QStringLiteral("End angle"), {}};
        for (int axis = 0; axis < 3; ++axis) {
            row.keys << QString::fromLatin1(kScanEnds[end].angleKeys[axis]);
            row.controls.push_back(kScanEnds[end].firstBoxId + axis);
        }
        for (const char* key : kScanEnds[end].positionKeys)
            row.keys << QString::fromLatin1(key);
        units.push_back(row);
    }
    KeepGroups(units);
}

// The remote is closed when the page is hidden and again here, which covers a page destroyed while
// still shown.
CSetupDomeAutoScan::~CSetupDomeAutoScan() {
    CloseDomeRemote(remote_);
}

// The base goes first, then the lists are filled. They must hold their rows before LoadSetup
// selects any of them.
bool CSetupDomeAutoScan::OnInitDialog() {
    CSetupInterface::OnInitDialog();
    preview_.Create();
    AppendNumberRange(Item<QComboBox>(kIdNumber), 1, kScans, 1);
    DeclareReadingSelector(Item<QComboBox>(kIdNumber));
    AppendNumberRange(Item<QComboBox>(kIdSpeed), 1, ostrel_ ? kOstrelSpeeds : kSpeeds, 1);
    // The row's position is the value that is sent, and the builds count the other way round:
    // position 0 is CCW for Ostrel and CW otherwise.
    for (const char* direction : {ostrel_ ? "CCW" : "CW", ostrel_ ? "CW" : "CCW"})
        ui::AddString(Item<QComboBox>(kIdDirection), QString::fromLatin1(direction));
    for (const char* swap : {"Off", "On"})
        ui::AddString(Item<QComboBox>(kIdSwap), QString::fromLatin1(swap));
    FillModes(false);
    // The Ostrel template carries its title under another id, so the lookup may find nothing and
    // the limit is then not set here.
    if (auto* title = Item<CFilterEdit>(kIdTitle)) title->SetTypingLimit(kTitleLimit);
    return true;
}

// Clearing drops the selection, so a caller that wants to keep the mode has to read it before and
// show it again after. Without Vector, Random moves up from position 2 to position 1.
void CSetupDomeAutoScan::FillModes(bool autoPan) {
    auto* modes = Item<QComboBox>(kIdMode);
    modes->clear();
    ui::AddString(modes, QStringLiteral("Nomal"));
    if (!autoPan) ui::AddString(modes, QStringLiteral("Vector"));
    ui::AddString(modes, QStringLiteral("Random"));
}

int CSetupDomeAutoScan::ShowSetup(const QRect& rect) {
    return preview_.Show(CSetupInterface::ShowSetup(rect));
}

// The base's result is kept and returned; hiding the preview and closing the remote do not affect
// it.
int CSetupDomeAutoScan::HideSetup() {
    const int result = CSetupInterface::HideSetup();
    preview_.Hide();
    CloseDomeRemote(remote_);
    return result;
}

// The device itself names the scan to show first, and that number is selected before its settings
// are filled in. loaded_ is set last, so until one load has gone through MakeSetupQuery refuses to
// build a query.
int CSetupDomeAutoScan::LoadSetup() {
    preview_.ResetAtLoad();
    SetCgiPath(Path());
    SetupReply reply;
    if (!LoadReply(reply)) return 0;
    ShowOneBased(Item<QComboBox>(kIdNumber), DeviceText(reply, "auto_scan_sel_num"));
    ShowScan(reply);
    loaded_ = true;
    return 1;
}

// Serves both the first load and a later pick. It leaves the number list alone, which each of
// those callers sets in its own way.
void CSetupDomeAutoScan::ShowScan(const SetupReply& reply) {
    SetDlgItemText(titleId_, reply.Text("auto_scan_title"));
    ShowDevicePosition(Item<QComboBox>(kIdDirection), DeviceText(reply, "auto_scan_direction"));
    ShowOneBased(Item<QComboBox>(kIdSpeed), DeviceText(reply, "auto_scan_speed"));
    ShowDevicePosition(Item<QComboBox>(kIdMode), DeviceText(reply, "auto_scan_mode"));
    ShowDevicePosition(Item<QComboBox>(kIdSwap), DeviceText(reply, "auto_scan_swap"));
    // A dwell below 1 is shown as 0, but the received text is kept. If the device says -1, the box
    // shows 0, and as long as it still reads the same at saving, -1 goes back and not 0. The shown
    // text is read back from the box, so anything the edit does to it is not mistaken for a change
    // by the user.
    const int dwell = reply.Int("auto_scan_dwell");
    SetDlgItemText(kIdDwell, QString::number(dwell < 1 ? 0 : dwell));
    dwellLoaded_ = DeviceText(reply, "auto_scan_dwell");
    dwellShown_ = GetDlgItemText(kIdDwell);
    for (int end = 0; end < 2; ++end)
        ShowAngle(end, reply);
}

void CSetupDomeAutoScan::ShowAngle(int end, const SetupReply& reply) {
    const ScanEnd& scanEnd = kScanEnds[end];
    SetDlgItemText(scanEnd.firstBoxId, reply.Text(scanEnd.angleKeys[0]));
    SetDlgItemText(scanEnd.firstBoxId + 1, reply.Text(scanEnd.angleKeys[1]));
    SetDlgItemText(scanEnd.firstBoxId + 2, AutoScanZText(reply.Text(scanEnd.angleKeys[2])));
    // One array holds both ends: the start takes places 0 to 3 and the end 4 to 7, so the end's
    // focus is 1 * 4 + 3 = 7. MakeSetupQuery uses the same sum.
    for (int i = 0; i < 4; ++i)
        positions_[end * 4 + i] = reply.Text(scanEnd.positionKeys[i]);
}

// Gives a ready piece of query with its leading "&": row 2 yields "&auto_scan_sel_num=3". Without
// a selection it is empty, which callers take as the sign to do nothing.
QString CSetupDomeAutoScan::SelectedScan() const {
    const int row = ui::GetCurSel(Item<QComboBox>(kIdNumber));
    return row < 0 ? QString() : QStringLiteral("&auto_scan_sel_num=%1").arg(row + 1);
}

void CSetupDomeAutoScan::OnSelchangeScanNumber() {
    const QString scan = SelectedScan();
    if (scan.isEmpty()) return;
    auto* modes = Item<QComboBox>(kIdMode);
    // Until the device tells the scan's mode, the list keeps the value it had.
    const QString mode = DevicePositionValue(modes);
    auto* numbers = Item<QComboBox>(kIdNumber);
    const bool autoPan = ui::GetCurSel(numbers) == kAutoPanPosition;
    FillModes(autoPan);
    ShowDevicePosition(modes, mode);
    // The auto pan is not asked of the device. The page shows an unread entry under a fixed title
    // and is done without a request.
    if (autoPan) {
        ShowUnreadEntry();
        SetDlgItemText(titleId_, QStringLiteral("AUTO PAN"));
        NoteShownEntry(numbers);
        return;
    }
    // A failed or refused request leaves the page as it was, the scan shown chosen again.
    if (!ShowPickedRead(numbers,
                        AcceptedReply(*Owner(), Path(), QStringLiteral("app=get&method=get_num") + scan),
                        [this](const SetupReply& r) { ShowScan(r); })) {
        // The selection is read afresh because the number list has gone back to the scan shown
        // before. That may be the auto pan, which needs the shorter mode list, so the value worked
        // out above no longer serves.
        FillModes(ui::GetCurSel(numbers) == kAutoPanPosition);
        ShowDevicePosition(modes, mode);
    }
}

// Describes one scan for the check before a delete: its name, its keys, how each field is labelled
// and turned into text, and a way to read it again. Fields with a list are given that list; the
// others use raw, which passes the device's text through unchanged. That makes ten fields for
// Ostrel and twelve otherwise.
DomeRow CSetupDomeAutoScan::ScanRow(int number) const {
    const auto raw = [](const QString& value) { return value; };
    std::vector<DialogField> fields = {
        {QStringLiteral("auto_scan_title"), QStringLiteral("Title"), {}, raw},
        {QStringLiteral("auto_scan_direction"), QStringLiteral("Direction"), {GetDlgItem(kIdDirection)}, {}},
        {QStringLiteral("auto_scan_speed"), QStringLiteral("Speed"), {}, raw},
        {QStringLiteral("auto_scan_mode"), QStringLiteral("Mode"), {GetDlgItem(kIdMode)}, {}},
        {QStringLiteral("auto_scan_swap"), QStringLiteral("Swap"), {GetDlgItem(kIdSwap)}, {}},
        {QStringLiteral("auto_scan_dwell"), QStringLiteral("Dwell Time"), {}, raw},
    };
    // The angles the page shows (the Ostrel build shows no Z); the positions captured with them are
    // shown by none.
    for (int end = 0; end < 2; ++end)
        for (int axis = 0; axis < (ostrel_ ? 2 : 3); ++axis)
            fields.push_back({QString::fromLatin1(kScanEnds[end].angleKeys[axis]),
                              QStringLiteral("%1 %2").arg(
                                  end == 0 ? QStringLiteral("Start Angle") : QStringLiteral("End Angle"),
                                  QStringLiteral("XYZ").at(axis)),
                              {},
                              raw});
    // Gathered before the return moves fields away. The lambda takes its own copy, so the later
    // read does not depend on this function's locals.
    QStringList keys;
    for (const DialogField& field : fields)
        keys << field.key;
    // A scan without ends is one the device does not hold: the page shows a deleted scan so.
    DialogReadAgain read = OwnerRowRead(
        *Owner(), Path(), QStringLiteral("app=get&method=get_num&auto_scan_sel_num=%1").arg(number),
        [keys](const QString& text) -> std::optional<QString> {
            // One X or Y with text, at either end, is enough for the scan to count as held. Only
            // when all four are empty does the read report no scan; a Z on its own does not count.
            const SetupReply reply(text.toStdWString().c_str());
            bool ends = false;
            for (const ScanEnd& end : kScanEnds)
                for (int axis = 0; axis < 2; ++axis)
                    ends = ends || !reply.Text(end.angleKeys[axis]).isEmpty();
            if (!ends) return std::nullopt;
            return RowPairs(reply, keys);
        });
    return {QStringLiteral("auto scan %1").arg(number), keys, std::move(fields), std::move(read)};
}

// Every scan except the auto pan is first compared with what the device holds now. A conflict or a
// failed read ends the delete before any request is sent.
void CSetupDomeAutoScan::OnDeleteClicked() {
    const QString scan = SelectedScan();
    if (scan.isEmpty()) return;
    const int row = ui::GetCurSel(Item<QComboBox>(kIdNumber));
    // The auto pan has no settings the page reads or shows: its delete goes as it is.
    const DialogWrite::Outcome outcome =
        row == kAutoPanPosition ? DialogWrite::Outcome::Write : JudgeDomeDelete(*this, ScanRow(row + 1));
    if (outcome == DialogWrite::Outcome::Conflict) {
        // The scan shows what the device holds now; the next delete is judged against it.
        OnSelchangeScanNumber();
        return;
    }
    if (outcome == DialogWrite::Outcome::ReadFailed) return;
    // Only Write sends the request, and a refusal leaves the page untouched. An outcome that gets
    // here without being Write skips the request and still empties the boxes below.
    if (outcome == DialogWrite::Outcome::Write &&
        !AcceptedReply(*Owner(), Path(), QStringLiteral("app=set&method=delete") + scan))
        return;
    // The kept positions stay: a save still sends the last ones loaded or captured.
    for (const ScanEnd& end : kScanEnds)
        for (int axis = 0; axis < 3; ++axis)
            SetDlgItemText(end.firstBoxId + axis, QString());
    if (ostrel_) SetDlgItemText(titleId_, QString());
}

// The exchange happens on every change of the list, whichever way it goes. With X at 10 for the
// start and 30 for the end, the first change gives 30 and 10, and a second one puts them back.
void CSetupDomeAutoScan::OnSelchangeSwap() {
    for (int axis = 0; axis < 2; ++axis) {
        const QString start = GetDlgItemText(kIdStartX + axis);
        SetDlgItemText(kIdStartX + axis, GetDlgItemText(kIdEndX + axis));
        SetDlgItemText(kIdEndX + axis, start);
    }
}

// Compares X and Y, the two axes the Ostrel page shows, with the loaded values. EndsAreSet is its
// one caller, and it runs for that build alone.
bool CSetupDomeAutoScan::EndEdited(int end) const {
    for (int axis = 0; axis < 2; ++axis)
        if (EditedSinceLoad(QString::fromLatin1(kScanEnds[end].angleKeys[axis]),
                            GetDlgItemText(kScanEnds[end].firstBoxId + axis)))
            return true;
    return false;
}

bool CSetupDomeAutoScan::EndsAreSet() {
    // Ends as the device holds them go back as they are, even or empty: only a captured, swapped or
    // deleted end is judged.
    const bool startEdited = EndEdited(0);
    const bool endEdited = EndEdited(1);
    if (!startEdited && !endEdited) return true;
    const QString start = GetDlgItemText(kIdStartX);
    const QString end = GetDlgItemText(kIdEndX);
    // Shows the warning and returns false, so each check below can refuse in a single return.
    auto refuse = [this](const char* caption, const char* text) {
        ui::MessageBox(this, QString::fromLatin1(text), QString::fromLatin1(caption),
                       ui::kMbOk | ui::kMbIconWarning);
        return false;
    };
    // The start is judged first: when both filled ends of a scan have been deleted, the user is
    // asked for the start and hears about the end at the next try.
    if (startEdited && start.isEmpty()) return refuse("Message", "Please select start angle position.");
    if (endEdited && end.isEmpty()) return refuse("Message", "Please select end angle position.");
    if (start == end) return refuse("Connection error", "Please select different angle position.");
    return true;
}

// Hands out a reference to one of two file-level constants, so callers may hold on to it.
const QString& CSetupDomeAutoScan::Path() const {
    return ostrel_ ? kOstrelAutoScanPath : kPardeenAutoScanPath;
}

// For the start of scan 3 the request reads "app=get&method=start_angle&auto_scan_sel_num=3". The
// reply replaces the end's boxes and its four positions in one go, so the two always come from the
// same capture. They stay in the page until MakeSetupQuery sends them.
void CSetupDomeAutoScan::Capture(int end) {
    const QString scan = SelectedScan();
    if (scan.isEmpty()) return;
    // A failed or refused capture keeps the end the page had.
    if (const std::optional<SetupReply> reply =
            AcceptedReply(*Owner(), Path(),
                          QStringLiteral("app=get&method=") + QLatin1String(kScanEnds[end].method) + scan))
        ShowAngle(end, *reply);
}

void CSetupDomeAutoScan::OnStartAngleClicked() {
    Capture(0);
}

void CSetupDomeAutoScan::OnEndAngleClicked() {
    Capture(1);
}

void CSetupDomeAutoScan::OnSetupClicked() {
    ToggleDomeRemote(remote_, nullptr, *this);
}

bool CSetupDomeAutoScan::MakeSetupQuery(QString& query) {
    if (!loaded_) {
        Owner()->ShowLoadFailure(*this);
        return false;
    }
    // A scan needs two different ends: nothing is sent without them.
    if (ostrel_ && !EndsAreSet()) return false;
    // The selected number goes along, so the settings apply to the scan now chosen. An untouched
    // dwell returns as the device gave it; an edited one goes through a number first, which turns
    // "07" into 7.
    QueryPairs pairs = {
        {QStringLiteral("auto_scan_sel_num"), OneBasedValue(Item<QComboBox>(kIdNumber))},
        {QStringLiteral("auto_scan_title"), GetDlgItemText(titleId_)},
        {QStringLiteral("auto_scan_mode"), DevicePositionValue(Item<QComboBox>(kIdMode))},
        {QStringLiteral("auto_scan_direction"), DevicePositionValue(Item<QComboBox>(kIdDirection))},
        {QStringLiteral("auto_scan_swap"), DevicePositionValue(Item<QComboBox>(kIdSwap))},
        {QStringLiteral("auto_scan_speed"), OneBasedValue(Item<QComboBox>(kIdSpeed))},
        {QStringLiteral("auto_scan_dwell"), GetDlgItemText(kIdDwell) == dwellShown_
                                                ? dwellLoaded_
                                                : QString::number(TextToInt(GetDlgItemText(kIdDwell)))},
    };
    // The Ostrel build sends no Z.
    for (const ScanEnd& end : kScanEnds)
        for (int axis = 0; axis < (ostrel_ ? 2 : 3); ++axis)
            pairs.emplace_back(QString::fromLatin1(end.angleKeys[axis]),
                               GetDlgItemText(end.firstBoxId + axis));
    // Both builds send all eight positions, although no control shows them: the start's four, then
    // the end's.
    for (int end = 0; end < 2; ++end)
        for (int i = 0; i < 4; ++i)
            pairs.emplace_back(QString::fromLatin1(kScanEnds[end].positionKeys[i]), positions_[end * 4 + i]);
    // The caller's string is written only here, so a refused save leaves it as it was.
    query = SetQuery(pairs);
    return true;
}

}  // namespace setup
