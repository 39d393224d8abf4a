#include "plugin/pages/setup_dome_view_angle.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/pages/dome_remote.h"
#include "plugin/pages/keyed_lists.h"

namespace setup {

namespace {

const QString kViewAnglePath = QStringLiteral("/ptz/view_angle.php");
const QString kNoAngle = QStringLiteral("000.0");

// The position lists in query order.
const std::vector<KeyedList>& ViewAngleLists() {
    const QStringList offOn = {QStringLiteral("Off"), QStringLiteral("On")};
    static const std::vector<KeyedList> lists = {
        {"view_angle_flip",
         CSetupDomeViewAngle::kIdFlip,
         QStringLiteral("* Flip"),
         {QStringLiteral("Off"), QStringLiteral("Auto"), QStringLiteral("90"), QStringLiteral("100"),
          QStringLiteral("110"), QStringLiteral("120")}},
        {"view_angle_tiltoverangle",
         CSetupDomeViewAngle::kIdTiltOverAngle,
         QStringLiteral("* Tilt over Angle"),
         {QStringLiteral("On"), QStringLiteral("W/O Bubble"), QStringLiteral("with Bubble")}},
        {"view_angle_pan_enable", CSetupDomeViewAngle::kIdPanEnable, QStringLiteral("* Enable"), offOn},
        {"view_angle_pan_swap", CSetupDomeViewAngle::kIdSwap, QStringLiteral("* Swap"), offOn},
        {"view_angle_pan_autopan", CSetupDomeViewAngle::kIdAutoPan, QStringLiteral("* Auto Pan"), offOn},
    };
    return lists;
}

// A limit: its box, the capture's method and the keys of its angle and positions.
struct Limit {
    int boxId;
    const char* method;
    const char* angleKey;
    const char* positionKeys[3];
};
constexpr Limit kLimits[] = {
    {CSetupDomeViewAngle::kIdRightLimit,
     "right_angle",
     "view_angle_pan_r_limit_angle",
     {"view_angle_pan_r_limit_pos1", "view_angle_pan_r_limit_pos2", "view_angle_pan_r_limit_pos3"}},
    {CSetupDomeViewAngle::kIdLeftLimit,
     "left_angle",
     "view_angle_pan_l_limit_angle",
     {"view_angle_pan_l_limit_pos1", "view_angle_pan_l_limit_pos2", "view_angle_pan_l_limit_pos3"}},
};

ui::DialogTemplate ViewAngleTemplate() {
    using ui::Ctl;
    const std::vector<KeyedList>& lists = ViewAngleLists();
    auto label = [](const QString& text, int x, int y) {
        return ui::ControlSpec{-1, Ctl::Static, text, {x, y + 2, 70, 10}};
    };
    auto list = [&lists](int index, int x, int y) {
        return ui::ControlSpec{lists[index].id, Ctl::Combo, QString(), {x, y, 80, 90}};
    };
    auto button = [](int id, const char* text, int x, int y) {
        return ui::ControlSpec{id, Ctl::Button, QString::fromLatin1(text), {x, y, 80, 14}};
    };
    auto box = [](int id, int x, int y) {
        return ui::ControlSpec{id, Ctl::Edit, QString(), {x, y, 60, 12}, ui::kReadOnly};
    };
    return {CSetupDomeViewAngle::kTemplateId,
            QString(),
            420,
            398,
            {
                {-1, Ctl::Group, QStringLiteral("Pre-Viewer"), {4, 2, 410, 210}},
                {LivePreview::kIdPreviewArea, Ctl::Picture, QString(), {10, 12, 398, 194}},
                {-1, Ctl::Group, QStringLiteral("Auto Scan Setting"), {4, 216, 410, 40}},
                label(lists[0].label, 12, 232),
                list(0, 86, 232),
                label(lists[1].label, 230, 232),
                list(1, 304, 232),
                {-1, Ctl::Group, QStringLiteral("Panning Setting"), {4, 260, 410, 110}},
                label(lists[2].label, 12, 276),
                list(2, 86, 276),
                button(CSetupDomeViewAngle::kIdRangeSetup, "Range Setup", 230, 276),
                label(lists[4].label, 12, 294),
                list(4, 86, 294),
                label(lists[3].label, 12, 312),
                list(3, 86, 312),
                label(QStringLiteral("* Right Limit"), 12, 330),
                box(CSetupDomeViewAngle::kIdRightLimit, 86, 330),
                button(CSetupDomeViewAngle::kIdRightAngleSetup, "Right Angle Setup", 150, 329),
                label(QStringLiteral("* Left Limit"), 12, 348),
                box(CSetupDomeViewAngle::kIdLeftLimit, 86, 348),
                button(CSetupDomeViewAngle::kIdLeftAngleSetup, "Left Angle Setup", 150, 347),
            }};
}

}  // namespace

CSetupDomeViewAngle::CSetupDomeViewAngle(int pageId, CMainDialog* owner)
    : CSetupInterface(pageId, ViewAngleTemplate(), owner), preview_(*this, PreviewStyle{}) {
    Bind(kIdRangeSetup, ui::kClicked, [this] { OnRangeSetupClicked(); });
    Bind(kIdRightAngleSetup, ui::kClicked, [this] { OnRightAngleClicked(); });
    Bind(kIdLeftAngleSetup, ui::kClicked, [this] { OnLeftAngleClicked(); });
}

CSetupDomeViewAngle::~CSetupDomeViewAngle() {
    CloseDomeRemote(remote_);
}

bool CSetupDomeViewAngle::OnInitDialog() {
    CSetupInterface::OnInitDialog();
    preview_.Create();
    for (const KeyedList& list : ViewAngleLists())
        FillNumberedEntries(Item<QComboBox>(list.id), list.entries, list.values);
    for (const Limit& limit : kLimits)
        SetDlgItemText(limit.boxId, kNoAngle);
    return true;
}

int CSetupDomeViewAngle::ShowSetup(const QRect& rect) {
    return preview_.Show(CSetupInterface::ShowSetup(rect));
}

int CSetupDomeViewAngle::HideSetup() {
    const int result = CSetupInterface::HideSetup();
    preview_.Hide();
    CloseDomeRemote(remote_);
    return result;
}

int CSetupDomeViewAngle::LoadSetup() {
    preview_.ResetAtLoad();
    SetCgiPath(kViewAnglePath);
    SetupReply reply;
    if (!LoadReply(reply)) return 0;
    for (const KeyedList& list : ViewAngleLists())
        ShowDevicePosition(Item<QComboBox>(list.id), QString::number(reply.Int(list.key)));
    for (int side = 0; side < 2; ++side)
        ShowLimit(side, reply);
    loaded_ = true;
    return 1;
}

void CSetupDomeViewAngle::ShowLimit(int side, const SetupReply& reply) {
    const Limit& limit = kLimits[side];
    SetDlgItemText(limit.boxId, reply.Text(limit.angleKey));
    for (int i = 0; i < 3; ++i)
        positions_[side * 3 + i] = reply.Int(limit.positionKeys[i]);
}

void CSetupDomeViewAngle::Capture(int side) {
    // A failed or refused capture keeps the limit the page had.
    if (const std::optional<SetupReply> reply =
            AcceptedReply(*Owner(), kViewAnglePath,
                          QStringLiteral("app=get&method=") + QLatin1String(kLimits[side].method)))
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
    if (!loaded_) {
        Owner()->ShowLoadFailure(*this);
        return false;
    }
    QueryPairs pairs;
    for (const KeyedList& list : ViewAngleLists())
        pairs.emplace_back(QString::fromLatin1(list.key), DevicePositionValue(Item<QComboBox>(list.id)));
    for (const Limit& limit : kLimits)
        pairs.emplace_back(QString::fromLatin1(limit.angleKey), GetDlgItemText(limit.boxId));
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 3; ++i)
            pairs.emplace_back(QString::fromLatin1(kLimits[side].positionKeys[i]),
                               QString::number(positions_[side * 3 + i]));
    query = SetQuery(pairs);
    return true;
}

}  // namespace setup
