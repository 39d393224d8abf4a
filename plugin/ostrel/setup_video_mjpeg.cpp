/*
 * Edits one MJPEG stream and its text overlay through "/video/video.php". SetChannelStream fixes
 * the channel and stream, from which all the per-stream key names are built, so it has to come
 * before loading or saving. OnInitDialog fills the lists, LoadSetup may narrow them to what the
 * device offers and then shows its values, and MakeSetupQuery turns the controls back into the
 * same keys. Two check boxes govern what is enabled: the stream box the whole page, the overlay
 * box the overlay controls.
 */
#include "plugin/ostrel/setup_video_mjpeg.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/number_lists.h"
#include "plugin/ostrel/stream_tables.h"

namespace ostrel {

namespace {

using MjpegPage = CSetupVideoMJPEG;

// The text sits 2 units below the given y, so that its 8 units are centred on a 12-unit control in
// the same row: for y = 34 it covers 36 to 44 beside 34 to 46.
ui::ControlSpec MjpegLabel(const char* text, int x, int y) {
    return ui::ControlSpec{-1, ui::Ctl::Static, QString::fromLatin1(text), {x, y + 2, 70, 8}};
}

ui::ControlSpec MjpegCombo(int id, int x, int y) {
    return ui::ControlSpec{id, ui::Ctl::Combo, {}, {x, y, 100, 12}};
}

// Labels and controls of a row share the same y, 16 units apart. The content edit gets its
// rectangle from Placed, since its own spec call takes none.
ui::DialogTemplate MjpegTemplate() {
    using ui::Ctl;
    return ui::DialogTemplate{
        MjpegPage::kTemplateId,
        QString(),
        410,
        200,
        {
            {MjpegPage::kIdEnableStream, Ctl::Check, QStringLiteral("Enable stream"), {12, 6, 120, 10}},
            {MjpegPage::kIdFrame, Ctl::Group, QStringLiteral("MJPEG Setting"), {5, 20, 250, 62}},
            MjpegLabel("Resolution", 12, 34),
            MjpegCombo(MjpegPage::kIdResolution, 95, 34),
            MjpegLabel("Quality", 12, 50),
            MjpegCombo(MjpegPage::kIdQuality, 95, 50),
            MjpegLabel("Framerate", 12, 66),
            MjpegCombo(MjpegPage::kIdFrameRate, 95, 66),
            {MjpegPage::kIdEnableOverlay,
             Ctl::Check,
             QStringLiteral("Enable text overlay"),
             {12, 88, 120, 10}},
            {MjpegPage::kIdOverlayFrame,
             Ctl::Group,
             QStringLiteral("Text Overlay Setting"),
             {5, 102, 250, 66}},
            MjpegLabel("Content", 12, 116),
            setup::Placed(
                setup::FilterEditSpec(MjpegPage::kIdContent, 0, setup::CFilterEdit::Refused::QueryOnly),
                {95, 116, 150, 12}),
            MjpegLabel("Location", 12, 132),
            MjpegCombo(MjpegPage::kIdLocation, 95, 132),
            MjpegLabel("Display", 12, 148),
            MjpegCombo(MjpegPage::kIdDisplay, 95, 148),
        },
    };
}

}  // namespace

CSetupVideoMJPEG::CSetupVideoMJPEG(int pageId, setup::CMainDialog* owner)
    : setup::CSetupInterface(pageId, MjpegTemplate(), owner) {
    Bind(kIdEnableStream, ui::kClicked, [this] { OnEnableStream(); });
    Bind(kIdEnableOverlay, ui::kClicked, [this] { OnEnableTextOverlay(); });
}

// The groups are registered here and not in the constructor because their keys contain the channel
// and stream, which are known only now.
void CSetupVideoMJPEG::SetChannelStream(int channel, int stream) {
    channel_ = channel;
    stream_ = stream;
    // The overlay switch goes with its text, place and timer; the rest apart.
    KeepGroups({
        {{Key("_en")}, QStringLiteral("Enable stream"), {kIdEnableStream}},
        {{Key("_res")}, QStringLiteral("Resolution"), {kIdResolution}},
        {{Key("_quality")}, QStringLiteral("Quality"), {kIdQuality}},
        {{Key("_fps")}, QStringLiteral("Frame rate"), {kIdFrameRate}},
        {{Key("_t_enable"), Key("_t_content"), Key("_t_location"), Key("_t_timer")},
         QStringLiteral("Text overlay"),
         {kIdEnableOverlay, kIdContent, kIdLocation, kIdDisplay}},
    });
}

// Loading, saving and the groups all take their names from here, so the three cannot drift apart.
QString CSetupVideoMJPEG::Key(const char* suffix) const {
    return StreamKey(channel_, stream_, suffix);
}

// Fills the lists with the general choices. They stay in use for stream 1; for higher streams
// LoadSetup replaces the resolutions and frame rates.
bool CSetupVideoMJPEG::OnInitDialog() {
    setup::CSetupInterface::OnInitDialog();
    AppendResolutions(Item<QComboBox>(kIdResolution));
    AppendLabelledValues(Item<QComboBox>(kIdQuality), MjpegQualities());
    setup::AppendNumbers(Item<QComboBox>(kIdFrameRate), MjpegFrameRates());
    FillOverlayLists(Item<QComboBox>(kIdLocation), Item<QComboBox>(kIdDisplay));
    return true;
}

int CSetupVideoMJPEG::LoadSetup() {
    SetCgiPath(QStringLiteral("/video/video.php"));
    setup::SetupReply reply;
    // A failed request returns before any control is touched, so the page keeps what it showed.
    if (!LoadReply(reply, QStringLiteral("app=get&strm=%1").arg(stream_))) return 0;
    // The UTF-8 bytes are a temporary that lives until the end of the call, so the pointer must
    // not be kept beyond it.
    const auto text = [&](const char* suffix) { return reply.Text(Key(suffix).toUtf8().constData()); };
    const auto number = [&](const char* suffix) { return reply.Int(Key(suffix).toUtf8().constData()); };

    auto* resolutions = Item<QComboBox>(kIdResolution);
    auto* frameRates = Item<QComboBox>(kIdFrameRate);
    // This must come before the values are shown, because refilling a list drops its selection.
    // Without the clear, rates from OnInitDialog and from earlier loads would remain and be
    // repeated.
    if (stream_ > 1) {
        FillOfferedResolutions(resolutions, reply, channel_, stream_);
        frameRates->clear();
        AppendNumbersUpTo(frameRates, MjpegFrameRates(), number("_maxfps"));
    }
    CheckDlgButton(kIdEnableStream, number("_en") ? 1 : 0);
    // findText gives -1 for a resolution that is not in the list; the reply and key go along with
    // that row.
    ShowDeviceText(resolutions, resolutions->findText(text("_res")), reply, Key("_res"));
    setup::ShowDeviceNumber(Item<QComboBox>(kIdQuality), text("_quality"));
    setup::ShowDeviceNumber(frameRates, text("_fps"));
    CheckDlgButton(kIdEnableOverlay, number("_t_enable") ? 1 : 0);
    SetDlgItemText(kIdContent, text("_t_content"));
    // Place and timer are handled as positions, quality and frame rate as numbers. MakeSetupQuery
    // reads each list back with the matching function, so the two sides have to be changed
    // together.
    setup::ShowDevicePosition(Item<QComboBox>(kIdLocation), text("_t_location"));
    setup::ShowDevicePosition(Item<QComboBox>(kIdDisplay), text("_t_timer"));
    // Comes last because it reads both check boxes, which were set from the reply just above.
    OnEnableStream();
    return 1;
}

bool CSetupVideoMJPEG::MakeSetupQuery(QString& query) {
    auto* resolutions = Item<QComboBox>(kIdResolution);
    QString resolution;
    // The resolution is sent as the text of its row. If no value can be had, the function returns
    // false and leaves the query unassigned.
    if (!DeviceTextValue(
            *this, resolutions, QStringLiteral("Resolution"),
            [resolutions](int row) { return resolutions->itemText(row); }, resolution))
        return false;
    // The same ten pairs are written whether the stream and overlay are on or off, so disabled
    // fields are part of the query too.
    query = setup::SetQuery({
        {QStringLiteral("ch"), QString::number(channel_)},
        {QStringLiteral("strm"), QString::number(stream_)},
        {Key("_en"), CheckText(kIdEnableStream)},
        {Key("_res"), resolution},
        {Key("_quality"), setup::DeviceNumberValue(Item<QComboBox>(kIdQuality))},
        {Key("_fps"), setup::DeviceNumberValue(Item<QComboBox>(kIdFrameRate))},
        {Key("_t_enable"), CheckText(kIdEnableOverlay)},
        {Key("_t_content"), GetDlgItemText(kIdContent)},
        {Key("_t_location"), setup::DevicePositionValue(Item<QComboBox>(kIdLocation))},
        {Key("_t_timer"), setup::DevicePositionValue(Item<QComboBox>(kIdDisplay))},
    });
    return true;
}

void CSetupVideoMJPEG::OnEnableStream() {
    const bool on = IsDlgButtonChecked(kIdEnableStream) == 1;
    for (int id : {kIdResolution, kIdQuality, kIdFrameRate, kIdEnableOverlay})
        EnableDlgItem(id, on);
    // With the stream on, the overlay box decides about its own controls. With it off they are
    // disabled even if that box is ticked; the tick itself is left alone, so switching the stream
    // on again brings them back.
    if (on) {
        OnEnableTextOverlay();
        return;
    }
    EnableOverlayControls(*this, false);
}

void CSetupVideoMJPEG::OnEnableTextOverlay() {
    EnableOverlayControls(*this, IsDlgButtonChecked(kIdEnableOverlay) == 1);
}

}  // namespace ostrel
