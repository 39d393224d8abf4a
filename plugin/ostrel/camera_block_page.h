#pragma once
// What the camera-block image pages share: the live picture in the upper half
// ("Pre-Viewer", placeholder 2002) with the settings group 2308 below it, the
// model test that tells the 18x modules from the 20x ones, and the slow-shutter
// limits a device may list itself.

#include "platform/ui/dialog.h"
#include "plugin/ostrel/image_page.h"
#include "plugin/pages/ostrel_valued_lists.h"

#include <QStringList>

class QComboBox;

#include <span>
#include <utility>

namespace ostrel {

constexpr int kIdCameraBlockGroup = 2308;
constexpr int kCameraBlockWidth = 421;
constexpr int kCameraBlockHeight = 372;
// Where the settings group starts, below the picture.
constexpr int kCameraBlockSettingsTop = 200;

// The "Pre-Viewer" frame with its placeholder, and group 2308 titled title below it.
std::vector<ui::ControlSpec> CameraBlockControls(const QString& title);
// A label and its list, the label as a static shows it.
void AddCameraListRow(std::vector<ui::ControlSpec>& c, int id, const QString& label, int x, int y,
                      int width = 90);

// The lists' label and list rows in two columns below the picture (as many
// rows in the left one as fit), then the check boxes (id, caption) under them.
void AddCameraColumns(std::vector<ui::ControlSpec>& c, std::span<const setup::KeyedList> lists,
                      std::span<const std::pair<int, const char*>> checks = {});

// Lays an exposure panel (a child of page) into the page's group 2308: 13 in
// from its top-left corner, 15 smaller, shown, with its own frame 2308 hidden;
// the group grows down when the panel's controls need more height.
void PlacePanelInGroup(ui::WndBase& page, ui::Dialog& panel);

// Day and night of the automatic exposure, and of the other modes.
const ValuedTexts& DayNightForAuto();
const ValuedTexts& DayNightForOtherModes();

// The 18x module: "M1" with the suffix "C_D".
bool Is18xModule(const setup::CMainDialog* owner);

// The entries of a device's "ae_dss_limit_list": one per line (runs of line
// ends give none), trimmed, the text before the first "|" (empty without one).
QStringList DssLimitEntries(const QString& text);

}  // namespace ostrel
