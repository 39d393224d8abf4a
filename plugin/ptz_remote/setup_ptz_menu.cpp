#include "plugin/ptz_remote/setup_ptz_menu.h"

#include "ptz/ptz_types.h"

namespace setup {

namespace {

using Page = CSetupPTZMenu;

// The menu buttons: caption, place (dialog units), action and value.
struct MenuButton {
    int id;
    const char* caption;
    int x, y;
    int action, value;
};
constexpr MenuButton kButtons[] = {
    {Page::kIdMenu, "MENU", 4, 58, PTZ_MENU_CAMERA, 0},
    {Page::kIdEsc, "ESC", 60, 58, PTZ_MENU_ESC, 0},
    {Page::kIdHome, "HOME", 116, 58, PTZ_HOME, 0},
    {Page::kIdCtrlOn, "CTRL On", 4, 76, PTZ_CTRL, 1},
    {Page::kIdCtrlOff, "CTRL Off", 60, 76, PTZ_CTRL, 0},
    {Page::kIdPreset, "PRESET", 4, 98, PTZ_MENU_PRESET, 0},
    {Page::kIdScan, "SCAN", 60, 98, PTZ_MENU_AUTOSCAN, 0},
    {Page::kIdTour, "TOUR", 116, 98, PTZ_MENU_TOUR, 0},
    {Page::kIdPattern, "PATTERN", 4, 116, PTZ_MENU_PATTERN, 0},
    // The dome's alarm menu.
    {Page::kIdAlarm, "ALARM", 60, 116, PTZ_MENU_ALARM, 0},
};

std::vector<ui::ControlSpec> Controls() {
    std::vector<ui::ControlSpec> controls;
    for (const MenuButton& b : kButtons)
        controls.push_back({b.id, ui::Ctl::Button, QString::fromLatin1(b.caption), {b.x, b.y, 52, 14}});
    return controls;
}

// Unlike the Control tab, Z+ zooms wide here and Z- tele.
std::vector<RemoteImageButton> Images() {
    return {
        {Page::kIdUp, RemoteImage::Up, PTZ_MENU_UP},
        {Page::kIdLeft, RemoteImage::Left, PTZ_MENU_LEFT},
        {Page::kIdRight, RemoteImage::Right, PTZ_MENU_RIGHT},
        {Page::kIdDown, RemoteImage::Down, PTZ_MENU_DOWN},
        {Page::kIdZoomIn, RemoteImage::ZoomIn, PTZ_ZOOM_WIDE},
        {Page::kIdZoomOut, RemoteImage::ZoomOut, PTZ_ZOOM_TELE},
        {Page::kIdIrisOpen, RemoteImage::IrisOpen, PTZ_IRIS_OPEN},
        {Page::kIdIrisClose, RemoteImage::IrisClose, PTZ_IRIS_CLOSE},
        {Page::kIdFocusFar, RemoteImage::FocusFar, PTZ_FOCUS_FAR},
        {Page::kIdFocusNear, RemoteImage::FocusNear, PTZ_FOCUS_NEAR},
    };
}

}  // namespace

CSetupPTZMenu::CSetupPTZMenu(CSetupPTZRemocon* remote, QWidget* parent)
    : CPtzRemoteTab(kTemplateId, Controls(), Images(), remote, parent) {
    for (const MenuButton& b : kButtons)
        Bind(b.id, ui::kClicked, [this, b] { Click(b.action, b.value); });
}

}  // namespace setup
