/*
 * Lays out the remote's Control tab and turns its clicks into PTZ commands. One table of number
 * rows yields both the controls handed to the base class and the handlers bound in the
 * constructor, so a row's ids and action stay together. OnInitDialog fills the lists; after that a
 * click reads the number stored with the selected entry and passes it with the row's action to
 * Click. The speed overrides read their lists the same way.
 */
#include "plugin/ptz_remote/setup_ptz_control.h"

#include "platform/ui/controls.h"
#include "ptz/ptz_types.h"

#include <QComboBox>

#include <algorithm>

namespace setup {

namespace {

using ui::Ctl;

constexpr int kSpeeds = 7;
// A speed number, not a list row: FillNumbers turns 4 into row 3.
constexpr int kFirstSpeed = 4;
constexpr int kNumbers = 255;

// The number rows: their list, Go button, action and, for scans, tours and patterns, "<" and ">".
struct NumberRow {
    const char* label;
    // previous and next are 0 for a row without step buttons. The code tests previous alone, so a
    // row must set both or neither.
    int list, go, action, previous, next;
};
constexpr NumberRow kRows[] = {
    {"Preset", CSetupPTZControl::kIdPreset, CSetupPTZControl::kIdPresetGo, PTZ_PRESET_GO, 0, 0},
    {"Auto Scan", CSetupPTZControl::kIdAutoScan, CSetupPTZControl::kIdAutoScanGo, PTZ_AUTOSCAN,
     CSetupPTZControl::kIdAutoScanPrevious, CSetupPTZControl::kIdAutoScanNext},
    {"Tour", CSetupPTZControl::kIdTour, CSetupPTZControl::kIdTourGo, PTZ_TOUR,
     CSetupPTZControl::kIdTourPrevious, CSetupPTZControl::kIdTourNext},
    {"Pattern", CSetupPTZControl::kIdPattern, CSetupPTZControl::kIdPatternGo, PTZ_PATTERN,
     CSetupPTZControl::kIdPatternPrevious, CSetupPTZControl::kIdPatternNext},
};

std::vector<ui::ControlSpec> ControlTabControls() {
    std::vector<ui::ControlSpec> controls = {
        {-1, Ctl::Static, QStringLiteral("PAN Speed"), {4, 58, 50, 8}},
        {CSetupPTZControl::kIdPanSpeed, Ctl::Combo, QString(), {58, 56, 40, 100}},
        {-1, Ctl::Static, QStringLiteral("TILT Speed"), {4, 76, 50, 8}},
        {CSetupPTZControl::kIdTiltSpeed, Ctl::Combo, QString(), {58, 74, 40, 100}},
    };
    int y = 98;
    for (const NumberRow& row : kRows) {
        controls.push_back({-1, Ctl::Static, QString::fromLatin1(row.label), {4, y + 2, 50, 8}});
        controls.push_back({row.list, Ctl::Combo, QString(), {58, y, 40, 100}});
        controls.push_back({row.go, Ctl::Button, QStringLiteral("Go"), {102, y, 28, 14}});
        if (row.previous) {
            controls.push_back({row.previous, Ctl::Button, QStringLiteral("<"), {134, y, 20, 14}});
            controls.push_back({row.next, Ctl::Button, QStringLiteral(">"), {158, y, 20, 14}});
        }
        y += 18;
    }
    // Save sits at the fixed height 98 of the first row, so Preset must stay first in kRows. Its
    // span from 134 to 178 is the one the step buttons take in the other rows, and is free here
    // because Preset has none.
    controls.push_back(
        {CSetupPTZControl::kIdPresetSave, Ctl::Button, QStringLiteral("Save"), {134, 98, 44, 14}});
    return controls;
}

// Enter carries -1 instead of an action; its click is bound in the constructor, which sends
// PTZ_ENTER.
std::vector<RemoteImageButton> ControlTabImages() {
    return {
        {CSetupPTZControl::kIdUp, RemoteImage::Up, PTZ_UP},
        {CSetupPTZControl::kIdLeft, RemoteImage::Left, PTZ_LEFT},
        {CSetupPTZControl::kIdRight, RemoteImage::Right, PTZ_RIGHT},
        {CSetupPTZControl::kIdDown, RemoteImage::Down, PTZ_DOWN},
        {CSetupPTZControl::kIdLeftUp, RemoteImage::LeftUp, PTZ_UP_LEFT},
        {CSetupPTZControl::kIdRightUp, RemoteImage::RightUp, PTZ_UP_RIGHT},
        {CSetupPTZControl::kIdLeftDown, RemoteImage::LeftDown, PTZ_DOWN_LEFT},
        {CSetupPTZControl::kIdRightDown, RemoteImage::RightDown, PTZ_DOWN_RIGHT},
        {CSetupPTZControl::kIdEnter, RemoteImage::Enter, -1},
        {CSetupPTZControl::kIdZoomIn, RemoteImage::ZoomIn, PTZ_ZOOM_TELE},
        {CSetupPTZControl::kIdZoomOut, RemoteImage::ZoomOut, PTZ_ZOOM_WIDE},
        {CSetupPTZControl::kIdIrisOpen, RemoteImage::IrisOpen, PTZ_IRIS_OPEN},
        {CSetupPTZControl::kIdIrisClose, RemoteImage::IrisClose, PTZ_IRIS_CLOSE},
        {CSetupPTZControl::kIdFocusFar, RemoteImage::FocusFar, PTZ_FOCUS_FAR},
        {CSetupPTZControl::kIdFocusNear, RemoteImage::FocusNear, PTZ_FOCUS_NEAR},
    };
}

// Entries "1" to count, each carrying its number; the entry of number first selected.
void FillNumbers(QComboBox* list, int count, int first) {
    for (int n = 1; n <= count; ++n)
        ui::AddString(list, QString::number(n), n);
    ui::SetCurSel(list, first - 1);
}

}  // namespace

CSetupPTZControl::CSetupPTZControl(CSetupPTZRemocon* remote, QWidget* parent)
    : CPtzRemoteTab(kTemplateId, ControlTabControls(), ControlTabImages(), remote, parent) {
    Bind(kIdEnter, ui::kClicked, [this] { Click(PTZ_ENTER); });
    Bind(kIdPresetSave, ui::kClicked, [this] { Click(PTZ_PRESET_SAVE, Selected(kIdPreset)); });
    for (const NumberRow& row : kRows) {
        Bind(row.go, ui::kClicked, [this, row] { Click(row.action, Selected(row.list)); });
        if (!row.previous) continue;
        Bind(row.previous, ui::kClicked, [this, row] { StepAndStart(row.list, -1, row.action); });
        Bind(row.next, ui::kClicked, [this, row] { StepAndStart(row.list, 1, row.action); });
    }
}

bool CSetupPTZControl::OnInitDialog() {
    CPtzRemoteTab::OnInitDialog();
    FillNumbers(Item<QComboBox>(kIdPanSpeed), kSpeeds, kFirstSpeed);
    FillNumbers(Item<QComboBox>(kIdTiltSpeed), kSpeeds, kFirstSpeed);
    for (const NumberRow& row : kRows)
        FillNumbers(Item<QComboBox>(row.list), kNumbers, 1);
    return true;
}

int CSetupPTZControl::Selected(int listId) const {
    auto* list = Item<QComboBox>(listId);
    // A missing list or no selection gives row -1 and so the result 0, which cannot be mistaken
    // for an entry, as the numbers start at 1.
    const int row = list ? ui::GetCurSel(list) : -1;
    return row < 0 ? 0 : static_cast<int>(ui::GetItemData(list, row));
}

int CSetupPTZControl::PanSpeed() const {
    return Selected(kIdPanSpeed);
}

int CSetupPTZControl::TiltSpeed() const {
    return Selected(kIdTiltSpeed);
}

void CSetupPTZControl::StepAndStart(int listId, int step, int action) {
    auto* list = Item<QComboBox>(listId);
    const int count = list ? list->count() : 0;
    // An empty or missing list ends here, before count is used as a divisor.
    if (count == 0) return;
    // Without a selection the step counts from row 0. Adding count keeps the sum from going
    // negative: with 255 entries, stepping back from row 0 gives (0 - 1 + 255) % 255 = 254, the
    // number 255, and stepping on from row 254 gives row 0, the number 1.
    const int row = (std::max(ui::GetCurSel(list), 0) + step + count) % count;
    ui::SetCurSel(list, row);
    // Read after SetCurSel, so the command carries the new number.
    Click(action, Selected(listId));
}

}  // namespace setup
