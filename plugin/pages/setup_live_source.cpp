/*
 * Lets the user choose the device's video standard from one combo box. OnInitDialog fills the box
 * from kVideoModes, LoadSetup shows the device's video_mode in it, and MakeSetupQuery turns the
 * choice back into the device's text. The list must therefore be filled before the first load.
 */
#include "plugin/pages/setup_live_source.h"

#include "platform/ui/controls.h"
#include "plugin/framework/option_tables.h"

namespace setup {

namespace {

// Each row pairs the text shown with the text the device uses: NTSC on screen is "ntsc" in the
// reply and the query.
constexpr OptionRow kVideoModes[] = {{u"AUTO", u"auto"}, {u"NTSC", u"ntsc"}, {u"PAL", u"pal"}};

ui::DialogTemplate LiveSourceTemplate() {
    using ui::Ctl;
    return ui::DialogTemplate{
        CSetupLiveSource::kTemplateId,
        QString(),
        0,
        0,
        {
            {CSetupLiveSource::kIdGroup, Ctl::Group, QStringLiteral("Video Input Mode")},
            {-1, Ctl::Static, QStringLiteral("Video mode")},
            {CSetupLiveSource::kIdVideoMode, Ctl::Combo},
        },
    };
}

}  // namespace

CSetupLiveSource::CSetupLiveSource(int pageId, CMainDialog* owner)
    : CSetupInterface(pageId, LiveSourceTemplate(), owner) {
    KeepGroups({{{QStringLiteral("video_mode")}, QStringLiteral("Video mode"), {kIdVideoMode}}});
}

bool CSetupLiveSource::OnInitDialog() {
    CSetupInterface::OnInitDialog();
    auto* modes = Item<QComboBox>(kIdVideoMode);
    FillOptionList(modes, kVideoModes);
    // Row 0, AUTO, stands until a load shows the device's own value.
    ui::SetCurSel(modes, 0);
    return true;
}

int CSetupLiveSource::LoadSetup() {
    SetCgiPath(QStringLiteral("/liveview/source.php"));
    SetupReply reply;
    if (!LoadReply(reply)) return 0;
    ShowDeviceOption(Item<QComboBox>(kIdVideoMode), reply.Text("video_mode"));
    return 1;
}

bool CSetupLiveSource::MakeSetupQuery(QString& query) {
    query = QStringLiteral("app=set&video_mode=") + DeviceOptionValue(Item<QComboBox>(kIdVideoMode));
    return true;
}

}  // namespace setup
