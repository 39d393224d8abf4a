/*
 * Builds the Menu tab from two tables: captioned buttons that each send one action with a fixed
 * value on a click, and image buttons whose actions are handed to the base class. The kButtons
 * table serves twice, once for the layout and once for the click handlers, so a new captioned
 * button needs just an id in the header and one entry there.
 */
#include "plugin/ptz_remote/setup_ptz_menu.h"

#include "ptz/ptz_types.h"

namespace setup {

namespace {

// The menu buttons: caption, place (dialog units), action and value.
struct MenuButton {
    // Ids are local to this tab and overlap the Control tab's: 3007 is MENU here and iris open
    // there.
    int id;
    const char* caption;
    int x, y;
    // value tells apart buttons that share an action: PTZ_CTRL goes out with 1 for CTRL On and 0
    // for CTRL Off.
    int action, value;
};
constexpr MenuButton kButtons[] = {
    {CSetupPTZMenu::kIdMenu, "MENU", 4, 58, PTZ_MENU_CAMERA, 0},
    {CSetupPTZMenu::kIdEsc, "ESC", 60, 58, PTZ_MENU_ESC, 0},
    {CSetupPTZMenu::kIdHome, "HOME", 116, 58, PTZ_HOME, 0},
    {CSetupPTZMenu::kIdCtrlOn, "CTRL On", 4, 76, PTZ_CTRL, 1},
    {CSetupPTZMenu::kIdCtrlOff, "CTRL Off", 60, 76, PTZ_CTRL, 0},
    {CSetupPTZMenu::kIdPreset, "PRESET", 4, 98, PTZ_MENU_PRESET, 0},
    {CSetupPTZMenu::kIdScan, "SCAN", 60, 98, PTZ_MENU_AUTOSCAN, 0},
    {CSetupPTZMenu::kIdTour, "TOUR", 116, 98, PTZ_MENU_TOUR, 0},
    {CSetupPTZMenu::kIdPattern, "PATTERN", 4, 116, PTZ_MENU_PATTERN, 0},
    // The dome's alarm menu.
    {CSetupPTZMenu::kIdAlarm, "ALARM", 60, 116, PTZ_MENU_ALARM, 0},
};

std::vector<ui::ControlSpec> MenuTabControls() {
    std::vector<ui::ControlSpec> controls;
    // The width of 52 leaves 4 units between the columns at 4, 60 and 116.
    for (const MenuButton& b : kButtons)
        controls.push_back({b.id, ui::Ctl::Button, QString::fromLatin1(b.caption), {b.x, b.y, 52, 14}});
    return controls;
}

// Unlike the Control tab, Z+ zooms wide here and Z- tele.
std::vector<RemoteImageButton> MenuTabImages() {
    return {
        {CSetupPTZMenu::kIdUp, RemoteImage::Up, PTZ_MENU_UP},
        {CSetupPTZMenu::kIdLeft, RemoteImage::Left, PTZ_MENU_LEFT},
        {CSetupPTZMenu::kIdRight, RemoteImage::Right, PTZ_MENU_RIGHT},
        {CSetupPTZMenu::kIdDown, RemoteImage::Down, PTZ_MENU_DOWN},
        {CSetupPTZMenu::kIdZoomIn, RemoteImage::ZoomIn, PTZ_ZOOM_WIDE},
        {CSetupPTZMenu::kIdZoomOut, RemoteImage::ZoomOut, PTZ_ZOOM_TELE},
        {CSetupPTZMenu::kIdIrisOpen, RemoteImage::IrisOpen, PTZ_IRIS_OPEN},
        {CSetupPTZMenu::kIdIrisClose, RemoteImage::IrisClose, PTZ_IRIS_CLOSE},
        {CSetupPTZMenu::kIdFocusFar, RemoteImage::FocusFar, PTZ_FOCUS_FAR},
        {CSetupPTZMenu::kIdFocusNear, RemoteImage::FocusNear, PTZ_FOCUS_NEAR},
    };
}

}  // namespace

CSetupPTZMenu::CSetupPTZMenu(CSetupPTZRemocon* remote, QWidget* parent)
    : CPtzRemoteTab(kTemplateId, MenuTabControls(), MenuTabImages(), remote, parent) {
    for (const MenuButton& b : kButtons)
        Bind(b.id, ui::kClicked, [this, b] { Click(b.action, b.value); });
}

}  // namespace setup
