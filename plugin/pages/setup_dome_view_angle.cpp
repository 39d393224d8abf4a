/*
 * Builds the dome's view angle page, fills it from the device and turns it back into a save query.
 * One table of position lists and one of limits drive the page: the dialog template, the kept
 * groups, loading and saving all walk them, so a key or control id is changed in one place. A
 * limit reaches the page through ShowLimit, whether from the full load or a capture, which puts
 * its angle in a read-only box and its positions in a member array. Saving reads the angles back
 * from the boxes and the positions from that array, and is refused until a load has succeeded.
 */
#include "plugin/pages/setup_dome_view_angle.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/pages/dome_remote.h"
#include "plugin/pages/keyed_lists.h"

namespace setup {

namespace {

using ViewAnglePage = CSetupDomeViewAngle;

const QString kPath = QStringLiteral("/ptz/view_angle.php");
// Shown in both limit boxes from dialog creation until a reply supplies an angle.
const QString kNoAngle = QStringLiteral("000.0");

// The position lists in query order; the Ostrel build has no flip.
std::span<const KeyedList> ViewAngleLists(bool ostrel) {
    const QStringList offOn = {QStringLiteral("Off"), QStringLiteral("On")};
    // Static, because the returned span points into this vector and must outlive the call.
    static const std::vector<KeyedList> lists = {
        {"view_angle_flip",
         ViewAnglePage::kIdFlip,
         QStringLiteral("* Flip"),
         {QStringLiteral("Off"), QStringLiteral("Auto"), QStringLiteral("90"), QStringLiteral("100"),
          QStringLiteral("110"), QStringLiteral("120")}},
        {"view_angle_tiltoverangle",
         ViewAnglePage::kIdTiltOverAngle,
         QStringLiteral("* Tilt over Angle"),
         {QStringLiteral("On"), QStringLiteral("W/O Bubble"), QStringLiteral("with Bubble")}},
        {"view_angle_pan_enable", ViewAnglePage::kIdPanEnable, QStringLiteral("* Enable"), offOn},
        {"view_angle_pan_swap", ViewAnglePage::kIdSwap, QStringLiteral("* Swap"), offOn},
        {"view_angle_pan_autopan", ViewAnglePage::kIdAutoPan, QStringLiteral("* Auto Pan"), offOn},
    };
    // Dropping the first entry is what removes the flip, so it has to stay first. The Ostrel build
    // gets four lists, the other five.
    return ostrel ? std::span(lists).subspan(1) : std::span(lists);
}

// A limit: its box, the capture's method and the keys of its angle and positions.
struct Limit {
    int boxId;
    const char* method;
    const char* angleKey;
    const char* positionKeys[3];
    const char* ostrelPositionKey;
};
// The index here is the "side" used by ShowLimit, Capture and the save: 0 is right, 1 is left.
// Reordering the entries would make the two capture buttons fetch the wrong limit.
constexpr Limit kLimits[] = {
    {ViewAnglePage::kIdRightLimit,
     "right_angle",
     "view_angle_pan_r_limit_angle",
     {"view_angle_pan_r_limit_pos1", "view_angle_pan_r_limit_pos2", "view_angle_pan_r_limit_pos3"},
     "view_angle_pan_r_limit_pos"},
    {ViewAnglePage::kIdLeftLimit,
     "left_angle",
     "view_angle_pan_l_limit_angle",
     {"view_angle_pan_l_limit_pos1", "view_angle_pan_l_limit_pos2", "view_angle_pan_l_limit_pos3"},
     "view_angle_pan_l_limit_pos"},
};

// Lays out both builds from one set of coordinates; they differ in the flip row, two group titles
// and the template id.
ui::DialogTemplate ViewAngleTemplate(bool ostrel) {
    using ui::Ctl;
    auto label = [](const QString& text, int x, int y) {
        // The text sits 2 units lower than its row, to line up with the control beside it: a row
        // at y 232 puts its label at 234.
        return ui::ControlSpec{-1, Ctl::Static, text, {x, y + 2, 70, 10}};
    };
    auto list = [](const KeyedList& shown, int x, int y) {
        return ui::ControlSpec{shown.id, Ctl::Combo, QString(), {x, y, 80, 90}};
    };
    auto button = [](int id, const char* text, int x, int y) {
        return ui::ControlSpec{id, Ctl::Button, QString::fromLatin1(text), {x, y, 80, 14}};
    };
    auto box = [](int id, int x, int y) {
        // Read-only, so an angle changes only by a load, a capture or the Ostrel swap, never by
        // typing.
        return ui::ControlSpec{id, Ctl::Edit, QString(), {x, y, 60, 12}, ui::kReadOnly};
    };
    // Tilt over angle, enable, swap, auto pan.
    const std::span<const KeyedList> lists = ViewAngleLists(true);
    std::vector<ui::ControlSpec> controls = {
        {-1, Ctl::Group, QStringLiteral("Pre-Viewer"), {4, 2, 410, 210}},
        {LivePreview::kIdPreviewArea, Ctl::Picture, QString(), {10, 12, 398, 194}},
        {-1,
         Ctl::Group,
         ostrel ? QStringLiteral("View Angle Setting") : QStringLiteral("Auto Scan Setting"),
         {4, 216, 410, 40}},
    };
    if (!ostrel) {
        // Taken from the full table, since the shorter one used for the other rows has no flip.
        const KeyedList& flip = ViewAngleLists(false).front();
        controls.push_back(label(flip.label, 12, 232));
        controls.push_back(list(flip, 86, 232));
    }
    // Indexes follow the shorter table in both builds: 0 tilt over angle, 1 enable, 2 swap, 3 auto
    // pan. Auto pan is placed above swap, so screen order differs from query order.
    const std::vector<ui::ControlSpec> rest = {
        label(lists[0].label, 230, 232),
        list(lists[0], 304, 232),
        {-1,
         Ctl::Group,
         ostrel ? QStringLiteral("Panning range") : QStringLiteral("Panning Setting"),
         {4, 260, 410, 110}},
        label(lists[1].label, 12, 276),
        list(lists[1], 86, 276),
        button(ViewAnglePage::kIdRangeSetup, "Range Setup", 230, 276),
        label(lists[3].label, 12, 294),
        list(lists[3], 86, 294),
        label(lists[2].label, 12, 312),
        list(lists[2], 86, 312),
        label(QStringLiteral("* Right Limit"), 12, 330),
        box(ViewAnglePage::kIdRightLimit, 86, 330),
        button(ViewAnglePage::kIdRightAngleSetup, "Right Angle Setup", 150, 329),
        label(QStringLiteral("* Left Limit"), 12, 348),
        box(ViewAnglePage::kIdLeftLimit, 86, 348),
        button(ViewAnglePage::kIdLeftAngleSetup, "Left Angle Setup", 150, 347),
    };
    controls.insert(controls.end(), rest.begin(), rest.end());
    return {ostrel ? ViewAnglePage::kOstrelTemplateId : ViewAnglePage::kTemplateId, QString(), 420, 398,
            std::move(controls)};
}

}  // namespace

// The base class needs the template before any member exists, so the build is asked from the owner
// here instead of read from ostrel_.
CSetupDomeViewAngle::CSetupDomeViewAngle(int pageId, CMainDialog* owner)
    : CSetupInterface(pageId, ViewAngleTemplate(OstrelWindow(owner)), owner),
      preview_(*this, DomePreviewStyle(owner)),
      ostrel_(OstrelWindow(owner)) {
    positions_.fill(QStringLiteral("0"));
    Bind(kIdRangeSetup, ui::kClicked, [this] { OnRangeSetupClicked(); });
    Bind(kIdRightAngleSetup, ui::kClicked, [this] { OnRightAngleClicked(); });
    Bind(kIdLeftAngleSetup, ui::kClicked, [this] { OnLeftAngleClicked(); });
    if (ostrel_) Bind(kIdSwap, ui::kSelChange, [this] { OnSelchangeSwap(); });
    // Each limit is its angle and the positions captured with it; each list apart.
    std::vector<UnitRow> units;
    for (const KeyedList& list : ViewAngleLists(ostrel_))
        units.push_back({{QString::fromLatin1(list.key)}, list.label, {list.id}});
    // Angle and positions share one row because a capture replaces them together: four keys per
    // limit, or two in the Ostrel build. Only the box is listed as a control, as the positions
    // have none.
    for (const Limit& limit : kLimits) {
        UnitRow row{
            {QString::fromLatin1(limit.angleKey)},
            limit.boxId == kIdRightLimit ? QStringLiteral("Right limit") : QStringLiteral("Left limit"),
            {limit.boxId}};
        if (ostrel_)
            row.keys << QString::fromLatin1(limit.ostrelPositionKey);
        else
            for (const char* key : limit.positionKeys)
                row.keys << QString::fromLatin1(key);
        units.push_back(row);
    }
    KeepGroups(units);
}

CSetupDomeViewAngle::~CSetupDomeViewAngle() {
    CloseDomeRemote(remote_);
}

bool CSetupDomeViewAngle::OnInitDialog() {
    CSetupInterface::OnInitDialog();
    preview_.Create();
    for (const KeyedList& list : ViewAngleLists(ostrel_))
        FillNumberedEntries(Item<QComboBox>(list.id), list.entries, list.values);
    for (const Limit& limit : kLimits)
        SetDlgItemText(limit.boxId, kNoAngle);
    return true;
}

int CSetupDomeViewAngle::ShowSetup(const QRect& rect) {
    return preview_.Show(CSetupInterface::ShowSetup(rect));
}

int CSetupDomeViewAngle::HideSetup() {
    // The base class hides the page first and its result is what the caller gets; the preview and
    // the remote are then put away, so neither stays behind a hidden page.
    const int result = CSetupInterface::HideSetup();
    preview_.Hide();
    CloseDomeRemote(remote_);
    return result;
}

int CSetupDomeViewAngle::LoadSetup() {
    preview_.ResetAtLoad();
    SetCgiPath(kPath);
    SetupReply reply;
    // A failed load leaves the controls and kept positions untouched.
    if (!LoadReply(reply)) return 0;
    for (const KeyedList& list : ViewAngleLists(ostrel_))
        ShowDevicePosition(Item<QComboBox>(list.id), QString::number(reply.Int(list.key)));
    for (int side = 0; side < 2; ++side)
        ShowLimit(side, reply);
    loaded_ = true;
    return 1;
}

// Each side owns three slots of positions_: right 0 to 2, left 3 to 5, so the left limit's third
// position is at 1 * 3 + 2 = 5. The Ostrel build uses just the first slot of each side, 0 and 3.
void CSetupDomeViewAngle::ShowLimit(int side, const SetupReply& reply) {
    const Limit& limit = kLimits[side];
    SetDlgItemText(limit.boxId, reply.Text(limit.angleKey));
    if (ostrel_) {
        positions_[side * 3] = reply.Text(limit.ostrelPositionKey);
        return;
    }
    for (int i = 0; i < 3; ++i)
        positions_[side * 3 + i] = DeviceText(reply, limit.positionKeys[i]);
}

// Runs on every change of the list, whatever entry is chosen, so a second change puts the texts
// back.
void CSetupDomeViewAngle::OnSelchangeSwap() {
    const QString right = GetDlgItemText(kIdRightLimit);
    SetDlgItemText(kIdRightLimit, GetDlgItemText(kIdLeftLimit));
    SetDlgItemText(kIdLeftLimit, right);
}

// Side 0 asks with "app=get&method=right_angle". The answer is read with the same keys as a full
// load, and the other side is left alone.
void CSetupDomeViewAngle::Capture(int side) {
    // A failed or refused capture keeps the limit the page had.
    if (const std::optional<SetupReply> reply = AcceptedReply(
            *Owner(), kPath, QStringLiteral("app=get&method=") + QLatin1String(kLimits[side].method)))
        ShowLimit(side, *reply);
}

void CSetupDomeViewAngle::OnRangeSetupClicked() {
    ToggleDomeRemote(remote_, nullptr, *this);
}

void CSetupDomeViewAngle::OnRightAngleClicked() {
    Capture(0);
}

void CSetupDomeViewAngle::OnLeftAngleClicked() {
    Capture(1);
}

bool CSetupDomeViewAngle::MakeSetupQuery(QString& query) {
    // Without a load the boxes would still hold "000.0" and the positions "0", and a save would
    // write those over the device's real limits.
    if (!loaded_) {
        Owner()->ShowLoadFailure(*this);
        return false;
    }
    // Order of the pairs: lists, both angles, then positions, right before left. That makes 5 + 2
    // + 6 = 13 pairs, or 4 + 2 + 2 = 8 in the Ostrel build.
    QueryPairs pairs;
    for (const KeyedList& list : ViewAngleLists(ostrel_))
        pairs.emplace_back(QString::fromLatin1(list.key), DevicePositionValue(Item<QComboBox>(list.id)));
    for (const Limit& limit : kLimits)
        pairs.emplace_back(QString::fromLatin1(limit.angleKey), GetDlgItemText(limit.boxId));
    for (int side = 0; side < 2; ++side) {
        if (ostrel_) {
            pairs.emplace_back(QString::fromLatin1(kLimits[side].ostrelPositionKey), positions_[side * 3]);
            continue;
        }
        for (int i = 0; i < 3; ++i)
            pairs.emplace_back(QString::fromLatin1(kLimits[side].positionKeys[i]), positions_[side * 3 + i]);
    }
    query = SetQuery(pairs);
    return true;
}

}  // namespace setup
