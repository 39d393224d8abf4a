/*
 * Lays out the video pages of a 4-channel device, fills them from one device reply and turns them
 * back into one save request. Both pages take the stream lists and their rules from the shared
 * stream page; one adds picture values and a text overlay, the other only moves the filter list
 * into its image group. The keys LoadSetup reads for the picture and overlay are the ones
 * MakeSetupQuery writes, so a new setting needs a control in the template and a line in each of
 * the two methods.
 */
#include "plugin/wistra/setup_video_4ch.h"

#include "platform/ui/controls.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/number_lists.h"

#include <QComboBox>

namespace wistra {

namespace {

using ui::Ctl;
using ChannelVideo = CSetup4CHVideo;

// The limits 0 and 255 reach the field through NumEditSpec, while the hint beside it is fixed
// text, so a change of range has to be made in both.
void AddImageBox(std::vector<ui::ControlSpec>& controls, const char* label, int id) {
    controls.push_back({-1, Ctl::Static, QString::fromLatin1(label)});
    controls.push_back(setup::NumEditSpec(id, 0, 255));
    controls.push_back({-1, Ctl::Static, QStringLiteral("[0 ...255]")});
}

// The controls are appended in order: the image group with its four boxes, then the overlay group;
// StreamPageTemplate puts the stream group after them.
ui::DialogTemplate ChannelVideoTemplate() {
    std::vector<ui::ControlSpec> controls = {{-1, Ctl::Group, QStringLiteral("Image Appearance")}};
    AddImageBox(controls, "Brightness", ChannelVideo::kIdBrightness);
    AddImageBox(controls, "Contrast", ChannelVideo::kIdContrast);
    AddImageBox(controls, "Saturation", ChannelVideo::kIdSaturation);
    AddImageBox(controls, "Hue", ChannelVideo::kIdHue);
    controls.insert(controls.end(), {
                                        {-1, Ctl::Group, QStringLiteral("Text Overlay Setting")},
                                        {ChannelVideo::kIdOverlay, Ctl::Check, QStringLiteral("Enable")},
                                        {-1, Ctl::Static, QStringLiteral("Content")},
                                        FreeTextSpec(ChannelVideo::kIdContent),
                                        {-1, Ctl::Static, QStringLiteral("Location")},
                                        {ChannelVideo::kIdLocation, Ctl::Combo},
                                    });
    return StreamPageTemplate(ChannelVideo::kTemplateId, std::move(controls));
}

// The filter list already stands in the image group here, so false keeps StreamPageTemplate from
// adding a second control with the id kIdFilter.
ui::DialogTemplate CombinedVideoTemplate() {
    return StreamPageTemplate(CSetup4CHVideo1::kTemplateId,
                              {
                                  {-1, Ctl::Group, QStringLiteral("Image Appearance")},
                                  {-1, Ctl::Static, QStringLiteral("Image filter")},
                                  {CVideoStreamPage::kIdFilter, Ctl::Combo},
                              },
                              false);
}

}  // namespace

// ---- CSetup4CHVideo ----

CSetup4CHVideo::CSetup4CHVideo(int pageId, setup::CMainDialog* owner)
    : CVideoStreamPage(pageId, ChannelVideoTemplate(), owner, setup::wistra::D1ResolutionOptions(),
                       MaxFrameRate(owner)) {
    // MakeSetupQuery sends Channel() as "ch", so a page meant for another channel needs its own
    // SetChannel call before it is used.
    SetChannel(1);
    Bind(kIdOverlay, ui::kClicked, [this] { ApplyOverlayRule(); });
    // The overlay switch goes with its text and place; each picture setting apart.
    KeepGroups({
        {{QStringLiteral("v_in_brightness")}, QStringLiteral("Brightness"), {kIdBrightness}},
        {{QStringLiteral("v_in_contrast")}, QStringLiteral("Contrast"), {kIdContrast}},
        {{QStringLiteral("v_in_saturation")}, QStringLiteral("Saturation"), {kIdSaturation}},
        {{QStringLiteral("v_in_hue")}, QStringLiteral("Hue"), {kIdHue}},
        {{QStringLiteral("t_enable"), QStringLiteral("t_content"), QStringLiteral("t_location")},
         QStringLiteral("Text overlay"),
         {kIdOverlay, kIdContent, kIdLocation}},
    });
}

bool CSetup4CHVideo::OnInitDialog() {
    CVideoStreamPage::OnInitDialog();
    // The device's location is a number handed to this list without a table of names, so the order
    // top, bottom gives that number its meaning and must not change.
    auto* location = Item<QComboBox>(kIdLocation);
    ui::InsertString(location, 0, QStringLiteral("top"));
    ui::InsertString(location, 1, QStringLiteral("bottom"));
    return true;
}

int CSetup4CHVideo::LoadSetup() {
    setup::SetupReply reply;
    if (!LoadPage(reply)) return 0;
    ShowStream(reply);
    SetDlgItemText(kIdBrightness, reply.Text("v_in_brightness"));
    SetDlgItemText(kIdContrast, reply.Text("v_in_contrast"));
    SetDlgItemText(kIdSaturation, reply.Text("v_in_saturation"));
    SetDlgItemText(kIdHue, reply.Text("v_in_hue"));
    ShowCheck(kIdOverlay, reply.Text("t_enable"));
    SetDlgItemText(kIdContent, reply.Text("t_content"));
    setup::ShowDevicePosition(Item<QComboBox>(kIdLocation), NumberText(reply, "t_location"));
    ApplyBandwidthLimit(reply);
    // Has to follow ShowCheck: the rule reads the box, and run earlier it would go by the state
    // from before this reply.
    ApplyOverlayRule();
    return 1;
}

// The fields are disabled but not cleared, and MakeSetupQuery reads them whatever the switch says,
// so text and location are still sent with the overlay off.
void CSetup4CHVideo::ApplyOverlayRule() {
    const bool on = IsDlgButtonChecked(kIdOverlay) == 1;
    EnableDlgItem(kIdContent, on);
    EnableDlgItem(kIdLocation, on);
}

bool CSetup4CHVideo::MakeSetupQuery(QString& query) {
    std::optional<setup::QueryPairs> stream = StreamPairs();
    // A false return leaves query as the caller passed it.
    if (!stream) return false;
    setup::QueryPairs pairs = {{QStringLiteral("ch"), QString::number(Channel())}};
    pairs.insert(pairs.end(), stream->begin(), stream->end());
    // StreamPairs stops at mpeg4_rc, so the GOV is added here. Channel 2 thus sends ch=2, the
    // stream pairs, mpeg4_gov, the four v_in_ values and last the three t_ values.
    pairs.insert(pairs.end(),
                 {{QStringLiteral("mpeg4_gov"), GetDlgItemText(kIdGov)},
                  {QStringLiteral("v_in_brightness"), GetDlgItemText(kIdBrightness)},
                  {QStringLiteral("v_in_contrast"), GetDlgItemText(kIdContrast)},
                  {QStringLiteral("v_in_saturation"), GetDlgItemText(kIdSaturation)},
                  {QStringLiteral("v_in_hue"), GetDlgItemText(kIdHue)},
                  {QStringLiteral("t_enable"), CheckText(kIdOverlay)},
                  {QStringLiteral("t_content"), GetDlgItemText(kIdContent)},
                  {QStringLiteral("t_location"), setup::DevicePositionValue(Item<QComboBox>(kIdLocation))}});
    query = AccountSetQuery(pairs);
    return true;
}

// ---- CSetup4CHVideo1 ----

CSetup4CHVideo1::CSetup4CHVideo1(int pageId, setup::CMainDialog* owner)
    : CVideoStreamPage(pageId, CombinedVideoTemplate(), owner, setup::wistra::D1ResolutionOptions(),
                       MaxFrameRate(owner)) {}

int CSetup4CHVideo1::LoadSetup() {
    setup::SetupReply reply;
    if (!LoadPage(reply)) return 0;
    ShowStream(reply);
    ApplyBandwidthLimit(reply);
    return 1;
}

bool CSetup4CHVideo1::MakeSetupQuery(QString& query) {
    std::optional<setup::QueryPairs> stream = StreamPairs();
    if (!stream) return false;
    // The constructor sets no channel, unlike CSetup4CHVideo, so "ch" is whatever the page was
    // given afterwards. For the quad page this makes ch=0, the stream pairs and mpeg4_gov, with no
    // picture or overlay keys.
    setup::QueryPairs pairs = {{QStringLiteral("ch"), QString::number(Channel())}};
    pairs.insert(pairs.end(), stream->begin(), stream->end());
    pairs.emplace_back(QStringLiteral("mpeg4_gov"), GetDlgItemText(kIdGov));
    query = AccountSetQuery(pairs);
    return true;
}

}  // namespace wistra
