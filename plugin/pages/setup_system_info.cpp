/*
 * Edits the device's name and four location lines as plain text. The constructor builds the
 * template for the running build and registers each line as its own unit; LoadSetup and
 * MakeSetupQuery then walk the same five keys. Key i belongs to control kIdDeviceName + i
 * throughout.
 */
#include "plugin/pages/setup_system_info.h"

#include "plugin/framework/edit_controls.h"
#include "plugin/framework/main_dialog.h"

namespace setup {

namespace {

// The order is tied to the control ids: entry 0 is the name and entry 3 is "location3" in control
// kIdDeviceName + 3. The template counts from kIdLocation1, so that id must stay kIdDeviceName +
// 1.
constexpr const char* kKeys[] = {"device_name", "location1", "location2", "location3", "location4"};

ui::DialogTemplate InfoTemplate(int templateId) {
    using ui::Ctl;
    // Free text goes into the query as it is: the query's own characters cannot be entered.
    constexpr auto kFree = CFilterEdit::Refused::QueryOnly;
    return ui::DialogTemplate{
        templateId,
        QString(),
        0,
        0,
        {
            {-1, Ctl::Group, QStringLiteral("Device Name Configuration")},
            {-1, Ctl::Static, QStringLiteral("Device name")},
            FilterEditSpec(CSetupSystemInfo::kIdDeviceName, 0, kFree),
            {-1, Ctl::Group, QStringLiteral("Location Configuration")},
            {-1, Ctl::Static, QStringLiteral("Location 1")},
            FilterEditSpec(CSetupSystemInfo::kIdLocation1, 0, kFree),
            {-1, Ctl::Static, QStringLiteral("Location 2")},
            FilterEditSpec(CSetupSystemInfo::kIdLocation1 + 1, 0, kFree),
            {-1, Ctl::Static, QStringLiteral("Location 3")},
            FilterEditSpec(CSetupSystemInfo::kIdLocation1 + 2, 0, kFree),
            {-1, Ctl::Static, QStringLiteral("Location 4")},
            FilterEditSpec(CSetupSystemInfo::kIdLocation1 + 3, 0, kFree),
        },
    };
}

}  // namespace

// The build is asked for while the base class is being constructed, so owner must already be a
// valid dialog.
CSetupSystemInfo::CSetupSystemInfo(int pageId, CMainDialog* owner)
    : CSetupInterface(pageId,
                      InfoTemplate(owner->Build() == PluginBuild::Ostrel ? kOstrelTemplateId : kTemplateId),
                      owner) {
    // The name and each location line change apart.
    std::vector<UnitRow> units = {
        {{QString::fromLatin1(kKeys[0])}, QStringLiteral("Device name"), {kIdDeviceName}}};
    for (int i = 1; i < 5; ++i)
        units.push_back(
            {{QString::fromLatin1(kKeys[i])}, QStringLiteral("Location %1").arg(i), {kIdDeviceName + i}});
    KeepGroups(units);
}

int CSetupSystemInfo::LoadSetup() {
    SetCgiPath(QStringLiteral("/system/information.php"));
    SetupReply reply;
    if (!LoadReply(reply)) return 0;
    for (int i = 0; i < 5; ++i)
        SetDlgItemText(kIdDeviceName + i, reply.Text(kKeys[i]));
    return 1;
}

// Sends all five texts, empty ones included. Both values go into one arg() call, so a "%1" typed
// by the user stays as typed.
bool CSetupSystemInfo::MakeSetupQuery(QString& query) {
    query = QStringLiteral("app=set");
    for (int i = 0; i < 5; ++i)
        query +=
            QStringLiteral("&%1=%2").arg(QString::fromLatin1(kKeys[i]), GetDlgItemText(kIdDeviceName + i));
    return true;
}

}  // namespace setup
