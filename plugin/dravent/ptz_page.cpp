/*
 * Shows one PTZ configuration of the device at a time, with its coordinate spaces, default spaces
 * and speeds. A load fills the configuration and node lists only; the rest is read and filled when
 * a pick in the configuration list runs OnConfigurationChanged. That handler does its reading
 * first and touches the other controls once it has everything, so a failed read leaves the earlier
 * configuration on screen. A save checks the choices and reads the configuration again but sends
 * no change.
 */
#include "plugin/dravent/ptz_page.h"

#include "onvif/onvif_manage.h"
#include "platform/ui/controls.h"

#include <QComboBox>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dravent {

namespace {

using PtzPage = OnvifPTZSetup;

// Places the rows 18 units apart. The eight spaces start at y = 66, so the speed row lands at 66 +
// 8 * 18 = 210, the timeout row at 228, and the height is 228 + 20 = 248. Another entry in spaces
// would push down everything below it.
ui::DialogTemplate PtzTemplate() {
    using ui::Ctl;
    std::vector<ui::ControlSpec> c = {
        {-1, Ctl::Static, QStringLiteral("PTZ Configuration"), {10, 12, 110, 8}},
        {PtzPage::kIdConfiguration, Ctl::Combo, {}, {125, 10, 270, 100}},
        {-1, Ctl::Static, QStringLiteral("Node"), {10, 30, 110, 8}},
        {PtzPage::kIdNode, Ctl::Combo, {}, {125, 28, 270, 100}},
        {-1, Ctl::Static, QStringLiteral("Name"), {10, 48, 110, 8}},
        {PtzPage::kIdName, Ctl::Edit, {}, {125, 46, 270, 12}, ui::kReadOnly},
    };
    const struct {
        int id;
        const char* caption;
    } spaces[] = {
        {PtzPage::kIdAbsolutePanTilt, "Abs. Pan/Tilt Position"},
        {PtzPage::kIdAbsoluteZoom, "Abs. Zoom Position"},
        {PtzPage::kIdRelativePanTilt, "Rel. Pan/Tilt Translation"},
        {PtzPage::kIdRelativeZoom, "Rel. Zoom Translation"},
        {PtzPage::kIdContinuousPanTilt, "Cont. Pan/Tilt Velocity"},
        {PtzPage::kIdContinuousZoom, "Cont. Zoom Velocity"},
        {PtzPage::kIdPanTiltSpeed, "Pan/Tilt Speed"},
        {PtzPage::kIdZoomSpeed, "Zoom Speed"},
    };
    int y = 66;
    for (const auto& space : spaces) {
        c.push_back({-1, Ctl::Static, QString::fromLatin1(space.caption), {10, y + 2, 110, 8}});
        c.push_back({space.id, Ctl::Combo, {}, {125, y, 270, 100}});
        y += 18;
    }
    c.push_back({-1, Ctl::Static, QStringLiteral("Pan/Tilt Speed"), {10, y + 2, 110, 8}});
    c.push_back({PtzPage::kIdPanSpeed, Ctl::Edit, {}, {125, y, 60, 12}, ui::kReadOnly});
    c.push_back({PtzPage::kIdTiltSpeed, Ctl::Edit, {}, {190, y, 60, 12}, ui::kReadOnly});
    c.push_back({-1, Ctl::Static, QStringLiteral("Zoom Speed"), {260, y + 2, 60, 8}});
    c.push_back({PtzPage::kIdZoomSpeedValue, Ctl::Edit, {}, {325, y, 60, 12}, ui::kReadOnly});
    y += 18;
    c.push_back({-1, Ctl::Static, QStringLiteral("PTZ Timeout"), {10, y + 2, 110, 8}});
    // Six edits side by side: x runs from 125 in steps of 45 to 125 + 45 * 5 = 350.
    for (size_t i = 0; i < PtzPage::kIdTimeout.size(); ++i)
        c.push_back({PtzPage::kIdTimeout[i],
                     Ctl::Edit,
                     {},
                     {125 + 45 * static_cast<int>(i), y, 40, 12},
                     ui::kReadOnly});
    return ui::DialogTemplate{PtzPage::kTemplateId, QString(), 410, y + 20, std::move(c)};
}

// Reads both ranges without a test, so it may be called only for a description that has them; the
// second lambda in FillPanTilt sees to that. A pan range from -1 to 1 reads "-1.000000 ~ Pan ~
// 1.000000".
QString PanTiltText(const tt__Space2DDescription& d) {
    return QString::asprintf("%s, %f ~ Pan ~ %f, %f ~ Tilt ~ %f", d.URI.c_str(), d.XRange->Min, d.XRange->Max,
                             d.YRange->Min, d.YRange->Max);
}

// Needs XRange to be set. The axis name comes from the caller, as the same text serves zoom and
// the single range of a pan/tilt speed.
QString OneAxisText(const tt__Space1DDescription& d, const char* axis) {
    return QString::asprintf("%s, %f ~ %s ~ %f", d.URI.c_str(), d.XRange->Min, axis, d.XRange->Max);
}

// Refills list: "None", then every description that has the ranges its text needs; the
// default's row chosen, else none. The row chosen, -1 for none.
template <class Description>
int FillSpaceList(QComboBox* list, const std::vector<Description>& descriptions,
                  const std::optional<std::string>& chosen,
                  const std::function<QString(const Description&)>& text,
                  const std::function<bool(const Description&)>& complete) {
    list->clear();
    list->addItem(QStringLiteral("None"));
    int selected = -1;
    for (const Description& d : descriptions) {
        // A skipped description gets no row, so a default that names it leaves the list with no
        // row chosen.
        if (!complete(d)) continue;
        const int row = AddTokenRow(list, text(d), d.URI);
        // The first match wins if a URI occurs twice. "None" already holds row 0, so a match has
        // row 1 or higher.
        if (selected < 0 && chosen && d.URI == *chosen) selected = row;
    }
    ui::SetCurSel(list, selected);
    return selected;
}

int FillPanTilt(QComboBox* list, const std::vector<tt__Space2DDescription>& descriptions,
                const std::optional<std::string>& chosen) {
    // The type is spelled out because it cannot be deduced from a lambda passed for a
    // std::function parameter.
    return FillSpaceList<tt__Space2DDescription>(
        list, descriptions, chosen, PanTiltText,
        [](const tt__Space2DDescription& d) { return d.XRange && d.YRange; });
}

int FillOneAxis(QComboBox* list, const std::vector<tt__Space1DDescription>& descriptions,
                const std::optional<std::string>& chosen, const char* axis) {
    return FillSpaceList<tt__Space1DDescription>(
        list, descriptions, chosen, [axis](const tt__Space1DDescription& d) { return OneAxisText(d, axis); },
        [](const tt__Space1DDescription& d) { return d.XRange.has_value(); });
}

}  // namespace

OnvifPTZSetup::OnvifPTZSetup(int pageId, setup::CMainDialog* owner)
    : COnvifPage(pageId, PtzTemplate(), owner) {
    Bind(kIdConfiguration, ui::kSelChange, [this] { OnConfigurationChanged(); });
}

// Both the configurations and the nodes are needed, since OnConfigurationChanged looks up a
// configuration's node by token in the node list. A failure of either call gives 0.
int OnvifPTZSetup::LoadSetup() {
    _tptz__GetConfigurationsResponse* configurations = nullptr;
    if (int result = Onvif().PTZ_GetConfigurations(configurations); result != 0 || !configurations) {
        soapMessageBox(*this, result);
        return 0;
    }
    auto* list = Item<QComboBox>(kIdConfiguration);
    list->clear();
    for (const tt__PTZConfiguration& configuration : configurations->PTZConfiguration)
        AddTokenRow(list, FromAnsi(configuration.token), configuration.token);
    _tptz__GetNodesResponse* nodes = nullptr;
    if (int result = Onvif().PTZ_GetNodes(nodes); result != 0 || !nodes) {
        soapMessageBox(*this, result);
        return 0;
    }
    auto* nodeList = Item<QComboBox>(kIdNode);
    nodeList->clear();
    for (const tt__PTZNode& node : nodes->PTZNode)
        AddTokenRow(nodeList, FromAnsi(node.token), node.token);
    // No node is chosen until a configuration has been shown, which makes SaveSetup return 0 right
    // after a load.
    ui::SetCurSel(nodeList, -1);
    // Shown only once the user picks one.
    if (list->count() > 0) ui::SetCurSel(list, 0);
    return 1;
}

bool OnvifPTZSetup::OnInitDialog() {
    COnvifPage::OnInitDialog();
    // This is the list whose pick OnConfigurationChanged takes back with TakeBackPick or confirms
    // with NoteShownEntry.
    DeclareReadingSelector(Item<QComboBox>(kIdConfiguration));
    return true;
}

void OnvifPTZSetup::OnConfigurationChanged() {
    auto* list = Item<QComboBox>(kIdConfiguration);
    const std::string token = SelectedToken(list);
    if (list->currentIndex() < 0) return;
    _tptz__GetConfigurationOptionsResponse* options = nullptr;
    // Only a failed call brings up a message here; a result of 0 without options or spaces is
    // handled below by taking the pick back quietly.
    if (int result = Onvif().PTZ_GetConfigurationOptions(token.c_str(), options); result != 0) {
        soapMessageBox(*this, result);
        TakeBackPick(list, true);
        return;
    }
    // Nothing to show: the configuration shown stays, and the list names it.
    if (!options || !options->PTZConfigurationOptions.Spaces) {
        TakeBackPick(list);
        return;
    }
    _tptz__GetConfigurationResponse* configuration = nullptr;
    if (int result = Onvif().PTZ_GetConfiguration(token.c_str(), "", configuration);
        result != 0 || !configuration) {
        soapMessageBox(*this, result);
        // The result can be 0 with the response missing, so the flag is true only when the call
        // itself failed.
        TakeBackPick(list, result != 0);
        return;
    }
    const tt__PTZConfiguration& c = configuration->PTZConfiguration;
    const int node = FindTokenRow(Item<QComboBox>(kIdNode), c.NodeToken);
    if (node >= 0) ui::SetCurSel(Item<QComboBox>(kIdNode), node);
    SetDlgItemText(kIdName, FromAnsi(c.Name));
    ShowSpaces(*options->PTZConfigurationOptions.Spaces, c);
    // Comes last, when the controls have been filled for the new configuration, so that a later
    // pick that fails returns to this one.
    NoteShownEntry(list);
}

// Joins two sources: the options give the rows of each list, the configuration gives the default
// to choose among them. Pan/tilt positions, translations and velocities have two ranges; zoom and
// both speeds have one.
void OnvifPTZSetup::ShowSpaces(const tt__PTZSpaces& s, const tt__PTZConfiguration& c) {
    FillPanTilt(Item<QComboBox>(kIdAbsolutePanTilt), s.AbsolutePanTiltPositionSpace,
                c.DefaultAbsolutePantTiltPositionSpace);
    FillOneAxis(Item<QComboBox>(kIdAbsoluteZoom), s.AbsoluteZoomPositionSpace,
                c.DefaultAbsoluteZoomPositionSpace, "Zoom");
    FillPanTilt(Item<QComboBox>(kIdRelativePanTilt), s.RelativePanTiltTranslationSpace,
                c.DefaultRelativePanTiltTranslationSpace);
    FillOneAxis(Item<QComboBox>(kIdRelativeZoom), s.RelativeZoomTranslationSpace,
                c.DefaultRelativeZoomTranslationSpace, "Zoom");
    FillPanTilt(Item<QComboBox>(kIdContinuousPanTilt), s.ContinuousPanTiltVelocitySpace,
                c.DefaultContinuousPanTiltVelocitySpace);
    FillOneAxis(Item<QComboBox>(kIdContinuousZoom), s.ContinuousZoomVelocitySpace,
                c.DefaultContinuousZoomVelocitySpace, "Zoom");
    const std::optional<tt__PTZSpeed>& speed = c.DefaultPTZSpeed;
    // Empty if any link is missing: no default speed, no pan/tilt part in it, or no space named
    // there.
    const std::optional<std::string> panTiltSpace =
        speed && speed->PanTilt ? speed->PanTilt->space : std::nullopt;
    const std::optional<std::string> zoomSpace = speed && speed->Zoom ? speed->Zoom->space : std::nullopt;
    // A row of 0 or more means that panTiltSpace held a URI, and so that speed and its PanTilt are
    // set; that is why they are read here without another test. With no default speed the call
    // returns -1 and the block is passed over.
    if (FillOneAxis(Item<QComboBox>(kIdPanTiltSpeed), s.PanTiltSpeedSpace, panTiltSpace, "Pan/Tilt") >= 0) {
        SetDlgItemText(kIdPanSpeed, QString::asprintf("%f", speed->PanTilt->x));
        SetDlgItemText(kIdTiltSpeed, QString::asprintf("%f", speed->PanTilt->y));
    }
    // The same holds for speed->Zoom, as zoomSpace is taken from it.
    if (FillOneAxis(Item<QComboBox>(kIdZoomSpeed), s.ZoomSpeedSpace, zoomSpace, "Zoom") >= 0)
        SetDlgItemText(kIdZoomSpeedValue, QString::asprintf("%f", speed->Zoom->x));
}

int OnvifPTZSetup::SaveSetup() {
    const auto* list = Item<QComboBox>(kIdConfiguration);
    if (list->count() == 0) return RefuseUnloaded();
    if (list->currentIndex() < 0) return 0;
    _tptz__GetConfigurationResponse* configuration = nullptr;
    // Only the result counts; the configuration read is not used.
    if (Onvif().PTZ_GetConfiguration(SelectedToken(list).c_str(), "", configuration) != 0) return 0;
    const auto* nodes = Item<QComboBox>(kIdNode);
    if (nodes->currentIndex() < 0 || SelectedToken(nodes).empty()) return 0;
    // Row 0, "None", passes this test. A list with no row chosen does not, as when the
    // configuration names no default space that the list holds.
    if (Item<QComboBox>(kIdAbsolutePanTilt)->currentIndex() < 0) return 0;
    // The page only shows the device's spaces: nothing is written, and nothing waits to be.
    TakeSave();
    return 1;
}

}  // namespace dravent
