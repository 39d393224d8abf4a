/*
 * Runs the pages that switch one network service each and show one text beside the switch. UPnP
 * and Bonjour share a class and differ only in their NamedSwitchSpec, whose keys, codes and
 * strings steer creation, load, apply and painting; Zeroconf has a class of its own, with a text
 * that is read but not put back. On each page LoadSetup fills the controls from the recorder's
 * values, and ApplyControls hands the editable ones back.
 */
#include "nvr/pages/net_switch_pages.h"

#include <QPainter>

#include "nvr/core/dialog_units.h"
#include "nvr/core/painting.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/pages/page_controls.h"
#include "nvr/pages/page_look.h"

namespace nvr {

namespace {

constexpr int kSwitchNameLabelString = 218;
constexpr int kZeroconfCaptionString = 424;
constexpr int kZeroconfGroupString = 259;
constexpr int kZeroconfAddressLabelString = 161;

// A switch page's frame and its one label.
void PaintSwitchPage(QPainter& painter, const QRect& client, const std::wstring& caption,
                     const std::wstring& label) {
    // The background comes first because it fills the whole client area and would cover the frame
    // and the label.
    PaintPageBackground(painter, client);
    PaintPageGroup(painter, client, caption, 20, 130);
    DrawTextRows(nullptr, 1, painter, &label, 1, 90, 130, 27, kLabelColor, Qt::AlignRight);
}

}  // namespace

CNetNamedSwitch::CNetNamedSwitch(NamedSwitchSpec spec)
    : CSubSetup(PageTemplate(spec.templateId)), spec_(std::move(spec)) {
    // Uses spec_ because the parameter has been moved from by now; the base class is built before
    // that move, so it can still read spec.templateId.
    SetWriteCode(spec_.readCode + kWriteCodeOffset);
    SetReplyCheck(1);
}

bool CNetNamedSwitch::OnInitDialog() {
    MakePageCheck(*this, kEnableId, TemplateRect(34, 41, 203, 8), spec_.enableCaption);
    MakePageEdit(*this, kNameId, TemplateRect(149, 56, 257, 13), 63);
    Bind(kEnableId, ui::kClicked, [this] { EnableDlgItem(kNameId, IsDlgButtonChecked(kEnableId) != 0); });
    return false;
}

int CNetNamedSwitch::LoadSetup() {
    if (!ReadSetup(spec_.readCode)) return 0;
    LoadCheck(*this, kEnableId, spec_.enableKey);
    // Applies the click handler's rule here as well, so that the name edit fits the loaded box
    // without a click.
    EnableDlgItem(kNameId, IsDlgButtonChecked(kEnableId) != 0);
    LoadText(*this, kNameId, spec_.nameKey);
    return 1;
}

int CNetNamedSwitch::ApplyControls() {
    ApplyCheck(*this, kEnableId, spec_.enableKey);
    // The name is put back even while the box is off, since a disabled edit still holds its text.
    ApplyText(*this, kNameId, spec_.nameKey);
    return 1;
}

void CNetNamedSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const std::wstring caption =
        spec_.groupCaption.empty() ? LangString(spec_.groupCaptionId) : spec_.groupCaption;
    PaintSwitchPage(painter, rect(), caption, LangString(kSwitchNameLabelString));
}

// The values are positional and must follow the member order of NamedSwitchSpec. A literal caption
// is given here, so the caption string id is 0; Bonjour does the reverse.
CNetUpnp::CNetUpnp()
    : CNetNamedSwitch({1053, kReadCode, "upnp_enable", 418, "upnp_friendly_name", L"UPnP", 0}) {}

CNetBonjour::CNetBonjour()
    : CNetNamedSwitch(
          {1057, kReadCode, "bonjour_enable", 425, "bonjour_friendly_name", std::wstring(), 217}) {}

CNetZeroconf::CNetZeroconf() : CSubSetup(PageTemplate(kTemplateId)) {
    SetWriteCode(kReadCode + kWriteCodeOffset);
    SetReplyCheck(1);
}

bool CNetZeroconf::OnInitDialog() {
    MakePageCheck(*this, kEnableId, TemplateRect(34, 41, 203, 8), kZeroconfCaptionString);
    MakePageEdit(*this, kAddressId, TemplateRect(149, 56, 128, 13), 0, kEditReadOnly);
    return false;
}

int CNetZeroconf::LoadSetup() {
    if (!ReadSetup(kReadCode)) return 0;
    LoadCheck(*this, kEnableId, "zeroconf_enable");
    LoadText(*this, kAddressId, "zeroconf_ip");
    return 1;
}

int CNetZeroconf::ApplyControls() {
    ApplyCheck(*this, kEnableId, "zeroconf_enable");
    return 1;
}

void CNetZeroconf::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintSwitchPage(painter, rect(), LangString(kZeroconfGroupString),
                    LangString(kZeroconfAddressLabelString));
}

std::vector<UnitDecl> CNetNamedSwitch::Units() const {
    // The star covers both prefixes, "upnp" and "bonjour", so one declaration serves the two
    // pages.
    return {EachKey({"*_enable", "*_friendly_name"})};
}

std::vector<UnitDecl> CNetZeroconf::Units() const {
    return {EachKey({"zeroconf_enable", "zeroconf_ip"})};
}

}  // namespace nvr
