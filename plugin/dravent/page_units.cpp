/*
 * Gathers what four device pages declare about their settings into one uniform list. Video, image
 * and audio declare members that carry a unit, a setting and elements, while the network page
 * declares controls grouped by unit, so each kind has its own converter.
 */
#include "plugin/dravent/page_units.h"

#include "plugin/dravent/audio_page.h"
#include "plugin/dravent/imaging_page.h"
#include "plugin/dravent/network_page.h"
#include "plugin/dravent/video_page.h"

namespace dravent {

namespace {

template <class T>
std::vector<DeclaredUnit> MemberUnits(const std::vector<UnitMember<T>>& members) {
    std::vector<DeclaredUnit> units;
    // Members of one unit need not stand together: each name scans the whole list, so members
    // ordered A, B, A give A both of its entries, in declaration order.
    for (const QString& name : UnitNames(members)) {
        DeclaredUnit unit{name, {}, {}};
        for (const UnitMember<T>& m : members)
            if (UnitName(m.unit) == name) {
                unit.settings << m.setting;
                unit.elements << m.elements;
            }
        units.push_back(unit);
    }
    return units;
}

std::vector<DeclaredUnit> ControlUnits(const std::vector<ShownUnit>& shown) {
    std::vector<DeclaredUnit> units;
    for (const ShownUnit& unit : shown) {
        DeclaredUnit declared{unit.name, {}, {}};
        // Several controls can serve one setting, which is listed once, where it first appears:
        // controls for X, X, Y give X, Y. The elements stay empty.
        for (const auto& control : unit.controls)
            if (!declared.settings.contains(control.second)) declared.settings << control.second;
        units.push_back(declared);
    }
    return units;
}

}  // namespace

std::vector<PageUnits> DraventPageUnits() {
    return {
        {OnvifVideoSetup::kPageId, QStringLiteral("Video"), MemberUnits(OnvifVideoSetup::Units())},
        {OnvifImageSetup::kPageId, QStringLiteral("Image"), MemberUnits(OnvifImageSetup::Units())},
        {OnvifAudioSetup::kPageId, QStringLiteral("Audio"), MemberUnits(OnvifAudioSetup::Units())},
        {CSetupDeviceNetworkBasic::kPageId, QStringLiteral("Network"),
         ControlUnits(CSetupDeviceNetworkBasic::Units())},
    };
}

}  // namespace dravent
