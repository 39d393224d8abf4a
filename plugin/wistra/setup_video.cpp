/*
 * Provides the MPEG-4 stream settings shared by two video pages, and those pages themselves, which
 * add their own image controls. The shared base fills the lists, shows the stream part of a reply
 * and collects most of it for saving; each page wraps these steps with its own fields and appends
 * the GOV size itself. The chosen frame rate sets the upper limit of the GOV box, both when the
 * user picks a rate and during loading. Combo rows carry numbers as item data, and values without
 * a matching row are kept in the device's own wording.
 */
#include "plugin/wistra/setup_video.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/number_lists.h"
#include "plugin/framework/option_tables.h"

#include <QComboBox>

namespace wistra {

namespace {

using ui::Ctl;
using Id = CVideoStreamPage;

}  // namespace

// Appends the stream controls after those the caller supplies, so a page's own group comes first.
// The list is taken by value because it is extended here and then moved into the template.
ui::DialogTemplate StreamPageTemplate(int templateId, std::vector<ui::ControlSpec> controls,
                                      bool withFilter) {
    controls.insert(controls.end(), {
                                        {-1, Ctl::Group, QStringLiteral("Mpeg4 Stream")},
                                        {-1, Ctl::Static, QStringLiteral("Resolution")},
                                        {Id::kIdResolution, Ctl::Combo},
                                        {-1, Ctl::Static, QStringLiteral("Compression")},
                                        {Id::kIdCompression, Ctl::Combo},
                                    });
    // The filter pair is added in the middle so that it sits between compression and frame rate;
    // this is why the stream controls are inserted in separate steps.
    if (withFilter)
        controls.insert(controls.end(),
                        {{-1, Ctl::Static, QStringLiteral("Image filter")}, {Id::kIdFilter, Ctl::Combo}});
    // The GOV range of 0 to 65535 and the hint text are starting values. ApplyFrameRateRule
    // replaces both as soon as a frame rate is selected.
    controls.insert(controls.end(), {
                                        {-1, Ctl::Static, QStringLiteral("Frame rate")},
                                        {Id::kIdFrameRate, Ctl::Combo},
                                        {-1, Ctl::Static, QStringLiteral("[fps]")},
                                        {-1, Ctl::Static, QStringLiteral("Profile")},
                                        {Id::kIdProfile, Ctl::Combo},
                                        {-1, Ctl::Static, QStringLiteral("Bit-rate control")},
                                        {Id::kIdRateControl, Ctl::Combo},
                                        {-1, Ctl::Static, QStringLiteral("GOV size")},
                                        setup::NumEditSpec(Id::kIdGov, 0, 65535),
                                        {Id::kIdGovHint, Ctl::Static, QStringLiteral("[1 ...30]")},
                                    });
    return ui::DialogTemplate{templateId, QString(), 0, 0, std::move(controls)};
}

// Only the exact text "pal" gives 25; any other input, an empty one included, gives 30. The owner
// is dereferenced unchecked, so it must not be null.
int MaxFrameRate(const setup::CMainDialog* owner) {
    return owner->Config().input == u"pal" ? 25 : 30;
}

namespace {

// Here brightness, contrast and saturation are number boxes, and the captions repeat their limits
// as text, so a changed range needs both edited.
ui::DialogTemplate VideoTemplate() {
    std::vector<ui::ControlSpec> controls = {
        {-1, Ctl::Group, QStringLiteral("Image Appearance")},
        {-1, Ctl::Static, QStringLiteral("Brightness")},
        setup::NumEditSpec(CSetupVideo::kIdBrightness, 0, 255),
        {-1, Ctl::Static, QStringLiteral("[0 ...255]")},
        {-1, Ctl::Static, QStringLiteral("Contrast")},
        setup::NumEditSpec(CSetupVideo::kIdContrast, 0, 127),
        {-1, Ctl::Static, QStringLiteral("[0 ...127]")},
        {-1, Ctl::Static, QStringLiteral("Saturation")},
        setup::NumEditSpec(CSetupVideo::kIdSaturation, 0, 127),
        {-1, Ctl::Static, QStringLiteral("[0 ...127]")},
    };
    return StreamPageTemplate(CSetupVideo::kTemplateId, std::move(controls));
}

// Brightness is a combo here, unlike in VideoTemplate; its rows are added in
// CSetupVideoEMIR2::OnInitDialog.
ui::DialogTemplate EMir2Template() {
    std::vector<ui::ControlSpec> controls = {
        {-1, Ctl::Group, QStringLiteral("Image Appearance")},
        {-1, Ctl::Static, QStringLiteral("Brightness")},
        {CSetupVideoEMIR2::kIdBrightness, Ctl::Combo},
    };
    return StreamPageTemplate(CSetupVideoEMIR2::kTemplateId, std::move(controls));
}

}  // namespace

// Lists rates from max downwards in steps of five, then 4, 3 and 2. For 30 this gives 30, 25, 20,
// 15, 10, 5, 4, 3, 2; for 25 the same list without the 30.
std::vector<int> FrameRates(int max) {
    std::vector<int> rates;
    // Stopping above 4 keeps the loop from producing a rate that the fixed tail adds again.
    for (int rate = max; rate > 4; rate -= 5)
        rates.push_back(rate);
    rates.insert(rates.end(), {4, 3, 2});
    return rates;
}

// ---- CVideoStreamPage ----

CVideoStreamPage::CVideoStreamPage(int pageId, ui::DialogTemplate tpl, setup::CMainDialog* owner,
                                   setup::OptionTable resolutions, int maxFrameRate)
    : CWistraPage(pageId, std::move(tpl), owner, "mpeg4"),
      resolutions_(resolutions),
      maxFrameRate_(maxFrameRate) {
    // Picking another rate moves the GOV limit at once. Loading calls the rule itself instead of
    // relying on this notification.
    Bind(kIdFrameRate, ui::kSelChange, [this] { ApplyFrameRateRule(); });
    // The bit rate goes with its control, the frame rate with the GOV it bounds; the rest apart.
    KeepGroups({
        {{QStringLiteral("size")}, QStringLiteral("Resolution"), {kIdResolution}},
        {{QStringLiteral("mpeg4_rc"), QStringLiteral("mpeg4_br")},
         QStringLiteral("Bit-rate control"),
         {kIdRateControl, kIdCompression}},
        {{QStringLiteral("mpeg4_filter")}, QStringLiteral("Image filter"), {kIdFilter}},
        {{QStringLiteral("mpeg4_fps"), QStringLiteral("mpeg4_gov")},
         QStringLiteral("Frame rate"),
         {kIdFrameRate, kIdGov}},
        {{QStringLiteral("mpeg4_pf")}, QStringLiteral("Profile"), {kIdProfile}},
    });
}

// Fills the lists that ShowStream later selects from, so it has to run before a reply is shown. A
// derived page that overrides it must call it first, as CSetupVideoEMIR2 does.
bool CVideoStreamPage::OnInitDialog() {
    CWistraPage::OnInitDialog();
    setup::FillOptionList(Item<QComboBox>(kIdResolution), resolutions_);
    auto* compression = Item<QComboBox>(kIdCompression);
    // The bit rates are in kilobits and get finer towards the bottom: 3500 to 300 in steps of 100,
    // then 200 to 10 in steps of 10.
    setup::AppendNumberRange(compression, 3500, 300, -100);
    setup::AppendNumberRange(compression, 200, 10, -10);
    setup::AppendNumbers(Item<QComboBox>(kIdFrameRate), FrameRates(maxFrameRate_));
    setup::FillOptionList(Item<QComboBox>(kIdFilter), setup::wistra::DeblockingOptions());
    setup::FillOptionList(Item<QComboBox>(kIdProfile), setup::wistra::Mpeg4ProfileOptions());
    setup::FillOptionList(Item<QComboBox>(kIdRateControl), setup::wistra::RateControlOptions());
    return true;
}

// Expects the lists to be filled already. It covers the fields common to both pages; the callers
// add their image controls afterwards.
void CVideoStreamPage::ShowStream(const setup::SetupReply& reply) {
    ShowTextOption(kIdResolution, reply, "size");
    // The device counts bits per second, the list kilobits.
    auto* compression = Item<QComboBox>(kIdCompression);
    // Only a whole number of kilobits picks a row; another rate goes back as it came.
    const QString bitRate = NumberText(reply, "mpeg4_br");
    const int bps = setup::TextToInt(bitRate);
    // Comparing the text with the number printed again rejects anything that is not a plain
    // integer, such as "064000". So "1500000" looks up 1500, while "1500500" leaves a remainder of
    // 500 and passes -1 with the original text.
    const bool kilobits = bitRate == QString::number(bps) && bps % 1000 == 0;
    setup::ShowDeviceChoice(compression, kilobits ? setup::FindNumber(compression, bps / 1000) : -1, bitRate);
    ShowTextOption(kIdFilter, reply, "mpeg4_filter");
    setup::ShowDeviceNumber(Item<QComboBox>(kIdFrameRate), NumberText(reply, "mpeg4_fps"));
    ShowTextOption(kIdProfile, reply, "mpeg4_pf");
    ShowTextOption(kIdRateControl, reply, "mpeg4_rc");
    // The limit first: a GOV the device holds above it is shown and goes back
    // as it came until the user picks a rate or leaves the box.
    ApplyFrameRateRule();
    SetDlgItemText(kIdGov, reply.Text("mpeg4_gov"));
}

// Collects the shared fields and gives up with nullopt at the first of the four text options that
// has no value, so a caller must not build a query then. The GOV size is not included; both pages
// append it themselves.
std::optional<setup::QueryPairs> CVideoStreamPage::StreamPairs() {
    const std::optional<QString> size = TextOptionValue(kIdResolution, QStringLiteral("Resolution"));
    if (!size) return std::nullopt;
    const std::optional<QString> filter = TextOptionValue(kIdFilter, QStringLiteral("Image filter"));
    if (!filter) return std::nullopt;
    const std::optional<QString> profile = TextOptionValue(kIdProfile, QStringLiteral("Profile"));
    if (!profile) return std::nullopt;
    const std::optional<QString> rateControl =
        TextOptionValue(kIdRateControl, QStringLiteral("Bit-rate control"));
    if (!rateControl) return std::nullopt;
    auto* compression = Item<QComboBox>(kIdCompression);
    // Reverses the conversion in ShowStream: the row for 1500 becomes "1500000". The zeros are
    // appended as text, so no multiplication is involved.
    const QString bitRate = setup::DeviceChoiceValue(compression, [compression](int row) {
        return QString::number(ui::GetItemData(compression, row)) + "000";
    });
    return setup::QueryPairs{
        {QStringLiteral("size"), *size},
        {QStringLiteral("mpeg4_br"), bitRate},
        {QStringLiteral("mpeg4_filter"), *filter},
        {QStringLiteral("mpeg4_fps"), setup::DeviceNumberValue(Item<QComboBox>(kIdFrameRate))},
        {QStringLiteral("mpeg4_pf"), *profile},
        {QStringLiteral("mpeg4_rc"), *rateControl}};
}

// Allows a GOV of up to twice the selected frame rate and keeps the visible hint and the box's
// range in step.
void CVideoStreamPage::ApplyFrameRateRule() {
    auto* rates = Item<QComboBox>(kIdFrameRate);
    // With no rate picked there is no limit to give: hint and range stay.
    const int row = ui::GetCurSel(rates);
    if (row < 0) return;
    // The row's item data is the rate itself: 30 gives a limit of 60 and 4 gives a limit of 8.
    const int limit = 2 * static_cast<int>(ui::GetItemData(rates, row));
    SetDlgItemText(kIdGovHint, QStringLiteral("[0 ...%1]").arg(limit));
    if (auto* gov = Item<setup::CNumEdit>(kIdGov)) gov->SetRange(0, limit);
}

// When the device reports a bandwidth limit above zero, the rate control and bit rate can be seen
// but not changed. StreamPairs still reads both boxes for the query.
void CVideoStreamPage::ApplyBandwidthLimit(const setup::SetupReply& reply) {
    const bool limited = reply.Int("enable_limit_bw") > 0;
    EnableDlgItem(kIdRateControl, !limited);
    EnableDlgItem(kIdCompression, !limited);
}

// ---- CSetupVideo ----

CSetupVideo::CSetupVideo(int pageId, setup::CMainDialog* owner)
    : CVideoStreamPage(pageId, VideoTemplate(), owner, setup::wistra::D1ResolutionOptions(),
                       MaxFrameRate(owner)) {
    // The base constructor has already handed over the stream's groups. These three fields do not
    // depend on one another, so each has a group of its own.
    KeepGroups({
        {{QStringLiteral("v_in_brightness")}, QStringLiteral("Brightness"), {kIdBrightness}},
        {{QStringLiteral("v_in_contrast")}, QStringLiteral("Contrast"), {kIdContrast}},
        {{QStringLiteral("v_in_saturation")}, QStringLiteral("Saturation"), {kIdSaturation}},
    });
}

// Returns 0 before touching any control if the page cannot be loaded. The bandwidth rule comes
// last and changes only whether two of the stream's boxes are enabled, not what they show.
int CSetupVideo::LoadSetup() {
    setup::SetupReply reply;
    if (!LoadPage(reply)) return 0;
    ShowStream(reply);
    SetDlgItemText(kIdBrightness, reply.Text("v_in_brightness"));
    SetDlgItemText(kIdContrast, reply.Text("v_in_contrast"));
    SetDlgItemText(kIdSaturation, reply.Text("v_in_saturation"));
    ApplyBandwidthLimit(reply);
    return 1;
}

// Returns false and leaves the query unchanged when StreamPairs has no result. The GOV and image
// values are taken as the text in their boxes.
bool CSetupVideo::MakeSetupQuery(QString& query) {
    std::optional<setup::QueryPairs> pairs = StreamPairs();
    if (!pairs) return false;
    pairs->insert(pairs->end(), {{QStringLiteral("mpeg4_gov"), GetDlgItemText(kIdGov)},
                                 {QStringLiteral("v_in_brightness"), GetDlgItemText(kIdBrightness)},
                                 {QStringLiteral("v_in_contrast"), GetDlgItemText(kIdContrast)},
                                 {QStringLiteral("v_in_saturation"), GetDlgItemText(kIdSaturation)}});
    query = AccountSetQuery(*pairs);
    return true;
}

// ---- CSetupVideoEMIR2 ----

CSetupVideoEMIR2::CSetupVideoEMIR2(int pageId, setup::CMainDialog* owner)
    : CVideoStreamPage(pageId, EMir2Template(), owner, setup::wistra::SmallResolutionOptions(), 30) {
    // ae_bright is this page's only setting beyond the shared stream ones.
    KeepGroups({{{QStringLiteral("ae_bright")}, QStringLiteral("Brightness"), {kIdBrightness}}});
}

// The base call fills the shared lists; the brightness combo then gets 0 to 100 in steps of 5,
// lowest first.
bool CSetupVideoEMIR2::OnInitDialog() {
    CVideoStreamPage::OnInitDialog();
    setup::AppendNumberRange(Item<QComboBox>(kIdBrightness), 0, 100, 5);
    return true;
}

// Follows the same path as CSetupVideo but does not call ApplyBandwidthLimit, so enable_limit_bw
// has no effect on the controls here.
int CSetupVideoEMIR2::LoadSetup() {
    setup::SetupReply reply;
    if (!LoadPage(reply)) return 0;
    ShowStream(reply);
    // Uses the number helper rather than plain text because brightness is a list here.
    // MakeSetupQuery reads it back with the matching DeviceNumberValue.
    setup::ShowDeviceNumber(Item<QComboBox>(kIdBrightness), NumberText(reply, "ae_bright"));
    return 1;
}

// As in CSetupVideo, a missing stream value refuses the save before the query is assigned.
bool CSetupVideoEMIR2::MakeSetupQuery(QString& query) {
    std::optional<setup::QueryPairs> pairs = StreamPairs();
    if (!pairs) return false;
    pairs->insert(pairs->end(),
                  {{QStringLiteral("ae_bright"), setup::DeviceNumberValue(Item<QComboBox>(kIdBrightness))},
                   {QStringLiteral("mpeg4_gov"), GetDlgItemText(kIdGov)}});
    query = AccountSetQuery(*pairs);
    return true;
}

}  // namespace wistra
