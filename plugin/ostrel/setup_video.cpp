/*
 * Shows one H.264 stream's settings and carries them from the device's reply to the save query.
 * SetChannelStream has to run first, because the parameter names, the kept groups and the controls
 * revealed all depend on it. LoadSetup fills the controls and then runs the same selection
 * handlers as a user's change, with loading_ set meanwhile. Those handlers form a chain: the
 * resolution limits the bitrate list and, on stream 1, the frame rates, while the frame rate
 * limits the GOP size and can shorten the bitrate list. MakeSetupQuery reads the controls back,
 * and OnSaveTaken makes the saved GOP size the new reference.
 */
#include "plugin/ostrel/setup_video.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/number_lists.h"
#include "plugin/ostrel/stream_tables.h"

#include <ctime>

namespace ostrel {

namespace {

using VideoPage = CSetupVideo;

constexpr int kFrameRateRows = 30;  // 30 down to 1

// The text starts 2 units below the given y, so a label and its 12-unit combo can share one y: 34
// puts the 8-unit label at 36 to 44, centred on the combo's 34 to 46.
ui::ControlSpec VideoLabel(int id, const char* text, int x, int y, unsigned style = 0) {
    return ui::ControlSpec{id, ui::Ctl::Static, QString::fromLatin1(text), {x, y + 2, 70, 8}, style};
}

ui::ControlSpec VideoCombo(int id, int x, int y, unsigned style = 0) {
    return ui::ControlSpec{id, ui::Ctl::Combo, {}, {x, y, 100, 12}, style};
}

ui::DialogTemplate VideoTemplate() {
    using ui::Ctl;
    // The template is built in the constructor, before the stream is known, so what only streams
    // above 1 use starts hidden and OnInitDialog reveals it.
    constexpr unsigned kHide = ui::kHidden;
    return ui::DialogTemplate{
        VideoPage::kTemplateId,
        QString(),
        410,
        300,
        {
            {VideoPage::kIdEnableStream,
             Ctl::Check,
             QStringLiteral("Enable stream"),
             {12, 6, 120, 10},
             kHide},
            {VideoPage::kIdVideoFrame, Ctl::Group, QStringLiteral("Video Setting"), {5, 20, 250, 150}},
            VideoLabel(-1, "Profile", 12, 34),
            VideoCombo(VideoPage::kIdProfile, 95, 34),
            VideoLabel(-1, "Resolution", 12, 50),
            VideoCombo(VideoPage::kIdResolution, 95, 50),
            VideoLabel(-1, "Bitrate control", 12, 66),
            VideoCombo(VideoPage::kIdRateControl, 95, 66),
            VideoLabel(-1, "Bitrate", 12, 82),
            VideoCombo(VideoPage::kIdBitrate, 95, 82),
            {-1, Ctl::Static, QStringLiteral("[Kbps]"), {200, 84, 35, 8}},
            VideoLabel(-1, "Quality", 12, 98),
            VideoCombo(VideoPage::kIdQuality, 95, 98),
            VideoLabel(-1, "Framerate", 12, 114),
            VideoCombo(VideoPage::kIdFrameRate, 95, 114),
            VideoLabel(-1, "GOP structure", 12, 130),
            VideoCombo(VideoPage::kIdGopStructure, 95, 130),
            VideoLabel(-1, "GOP size", 12, 146),
            setup::Placed(setup::NumEditSpec(VideoPage::kIdGopSize, 0, 65535), {95, 146, 40, 12}),
            {VideoPage::kIdGopRange, Ctl::Static, QStringLiteral("[1 ...60]"), {140, 148, 60, 8}},
            {VideoPage::kIdEnableOverlay,
             Ctl::Check,
             QStringLiteral("Enable text overlay"),
             {12, 176, 120, 10},
             kHide},
            {VideoPage::kIdOverlayFrame,
             Ctl::Group,
             QStringLiteral("Text Overlay Setting"),
             {5, 190, 250, 66},
             kHide},
            VideoLabel(VideoPage::kIdContentLabel, "Content", 12, 204, kHide),
            setup::Placed(
                setup::FilterEditSpec(VideoPage::kIdContent, kHide, setup::CFilterEdit::Refused::QueryOnly),
                {95, 204, 150, 12}),
            VideoLabel(VideoPage::kIdLocationLabel, "Location", 12, 220, kHide),
            VideoCombo(VideoPage::kIdLocation, 95, 220, kHide),
            VideoLabel(VideoPage::kIdDisplayLabel, "Display", 12, 236, kHide),
            VideoCombo(VideoPage::kIdDisplay, 95, 236, kHide),
        },
    };
}

// The bitrate cap of a resolution; 0 where the list is left as it is.
int ResolutionBitrateCap(const QString& resolution) {
    // The comparison is on the entry's exact text, so a size not named here, such as 1920x1080,
    // ends at 0.
    for (const char* text : {"1600x1200", "1280x1024", "1152x864", "1280x720"})
        if (resolution == QLatin1String(text)) return 6000;
    if (resolution == u"720x576" || resolution == u"720x480") return 4000;
    if (resolution == u"640x480") return 3000;
    if (resolution == u"320x240") return 2000;
    return 0;
}

// The frame-rate cap of a resolution on stream 1.
int ResolutionFrameRateCap(const QString& resolution) {
    // Consulted for stream 1 alone; the other streams keep the list that LoadSetup builds from the
    // device's own maximum.
    if (resolution == u"1600x1200") return 15;
    if (resolution == u"1280x1024") return 24;
    return 30;
}

// A highest of 24 lists 24 down to 1; a larger one, say 60 from the device, is held to 30.
void AppendFrameRates(QComboBox* list, int highest) {
    setup::AppendNumberRange(list, std::min(highest, kFrameRateRows), 1, -1);
}

}  // namespace

CSetupVideo::CSetupVideo(int pageId, setup::CMainDialog* owner)
    : setup::CSetupInterface(pageId, VideoTemplate(), owner) {
    // The GOP size has no handler: an edit to it is noticed later, by comparing the field's text
    // with loadedGop_.
    Bind(kIdResolution, ui::kSelChange, [this] { OnSelchangeResolution(); });
    Bind(kIdRateControl, ui::kSelChange, [this] { OnSelchangeRateControl(); });
    Bind(kIdFrameRate, ui::kSelChange, [this] { OnSelchangeFramerate(); });
    Bind(kIdEnableStream, ui::kClicked, [this] { OnEnableStream(); });
    Bind(kIdEnableOverlay, ui::kClicked, [this] { OnEnableTextOverlay(); });
}

void CSetupVideo::SetChannelStream(int channel, int stream) {
    // Both members are set before the groups are built, since Key() makes every parameter name
    // from them.
    channel_ = channel;
    stream_ = stream;
    // The profile goes with its rate control, bit rate and quality, the frame rate with the GOP it
    // bounds, the overlay switch with its text; the rest apart.
    std::vector<UnitRow> units = {
        {{Key("_pf"), Key("_ratecontrol"), Key("_bitrate"), Key("_quality")},
         QStringLiteral("Profile"),
         {kIdProfile, kIdRateControl, kIdBitrate, kIdQuality}},
        {{Key("_res")}, QStringLiteral("Resolution"), {kIdResolution}},
        {{Key("_fps"), Key("_gov"), Key("_gov_struct")},
         QStringLiteral("Frame rate"),
         {kIdFrameRate, kIdGopSize, kIdGopStructure}},
    };
    // Stream 1 sends neither the stream switch nor the overlay values, so it gets no groups for
    // them.
    if (stream_ > 1)
        units.insert(units.end(),
                     {
                         {{Key("_en")}, QStringLiteral("Enable stream"), {kIdEnableStream}},
                         {{Key("_t_enable"), Key("_t_content"), Key("_t_location"), Key("_t_timer")},
                          QStringLiteral("Text overlay"),
                          {kIdEnableOverlay, kIdContent, kIdLocation, kIdDisplay}},
                     });
    KeepGroups(units);
}

// Loading, saving and grouping all take their names from here, so the three agree on what a
// parameter is called.
QString CSetupVideo::Key(const char* suffix) const {
    return StreamKey(channel_, stream_, suffix);
}

bool CSetupVideo::OnInitDialog() {
    setup::CSetupInterface::OnInitDialog();
    auto* profiles = Item<QComboBox>(kIdProfile);
    // Rows follow the order of StreamProfiles(), so a row number is also an index into that table;
    // LoadSetup and MakeSetupQuery both rely on this.
    for (const ProfileRow& row : StreamProfiles())
        ui::InsertString(profiles, profiles->count(), QString::fromLatin1(row.label));
    AppendResolutions(Item<QComboBox>(kIdResolution));
    // The rows carry the meaning: 0 is VBR and 1 is CBR in the load, in the query and in
    // OnSelchangeRateControl.
    ui::InsertString(Item<QComboBox>(kIdRateControl), 0, QStringLiteral("VBR"));
    ui::InsertString(Item<QComboBox>(kIdRateControl), 1, QStringLiteral("CBR"));
    // The frame-rate list is still empty, so no low rate shortens this first fill: it runs 6000,
    // 5900 and so on down to 100, with 6000 selected.
    FillBitrateList(6000);
    AppendLabelledValues(Item<QComboBox>(kIdQuality), H264Qualities());
    AppendFrameRates(Item<QComboBox>(kIdFrameRate), kFrameRateRows);
    AppendLabelledValues(Item<QComboBox>(kIdGopStructure), GopStructures());
    FillOverlayLists(Item<QComboBox>(kIdLocation), Item<QComboBox>(kIdDisplay));
    if (stream_ > 1) {
        for (int id : {kIdEnableStream, kIdEnableOverlay, kIdContent, kIdLocation, kIdDisplay,
                       kIdContentLabel, kIdLocationLabel, kIdDisplayLabel, kIdOverlayFrame})
            ShowDlgItem(id, true);
    }
    return true;
}

int CSetupVideo::LoadSetup() {
    const std::int64_t now = std::time(nullptr);
    // Times are whole seconds, so a second load within the same second reports success without
    // asking the device. A failed load does not record its time and can be repeated at once.
    if (LastLoadTime() == now) return 1;
    SetCgiPath(QStringLiteral("/video/video.php"));
    setup::SetupReply reply;
    if (!LoadReply(reply, QStringLiteral("app=get&strm=%1").arg(stream_))) return 0;
    // The temporary byte array lives until the lookup returns, so the pointer passed in stays
    // valid for the call.
    const auto text = [&](const char* suffix) { return reply.Text(Key(suffix).toUtf8().constData()); };
    const auto number = [&](const char* suffix) { return reply.Int(Key(suffix).toUtf8().constData()); };

    // Kept as a number because OnSelchangeResolution passes it to RefillNumbers when it rebuilds
    // the frame-rate list.
    loadedFrameRate_ = number("_fps");
    FillOfferedResolutions(Item<QComboBox>(kIdResolution), reply, channel_, stream_);
    auto* frameRates = Item<QComboBox>(kIdFrameRate);
    frameRates->clear();
    AppendFrameRates(frameRates, number("_maxfps"));

    // The reply gives the profile as _codec, while the query sends it as _pf; both use the values
    // of StreamProfiles(). A text that matches no row leaves -1, and ShowDeviceText gets the reply
    // as well.
    int profile = -1;
    for (int row = 0; row < static_cast<int>(StreamProfiles().size()); ++row)
        if (text("_codec") == QLatin1String(StreamProfiles()[row].value)) profile = row;
    ShowDeviceText(Item<QComboBox>(kIdProfile), profile, reply, Key("_codec"));
    auto* resolutions = Item<QComboBox>(kIdResolution);
    ShowDeviceText(resolutions, resolutions->findText(text("_res")), reply, Key("_res"));
    const QString rateControl = text("_ratecontrol");
    setup::ShowDeviceChoice(Item<QComboBox>(kIdRateControl),
                            rateControl == u"vbr"   ? 0
                            : rateControl == u"cbr" ? 1
                                                    : -1,
                            rateControl);
    setup::ShowDeviceNumber(Item<QComboBox>(kIdBitrate), text("_bitrate"));
    setup::ShowDeviceNumber(Item<QComboBox>(kIdQuality), text("_quality"));
    setup::ShowDeviceNumber(frameRates, text("_fps"));
    setup::ShowDeviceNumber(Item<QComboBox>(kIdGopStructure), text("_gov_struct"));

    // Held as text so that an untouched field goes back exactly as it came: "030" stays "030" and
    // is not turned into "30".
    loadedGop_ = text("_gov");
    SetDlgItemText(kIdGopSize, loadedGop_);
    // Without a frame rate the range would be empty and the device's GOP size lost.
    if (loadedFrameRate_ > 0 && ui::GetCurSel(frameRates) >= 0)
        Item<setup::CNumEdit>(kIdGopSize)->SetRange(1, 2 * loadedFrameRate_);
    CheckDlgButton(kIdEnableStream, number("_en") ? 1 : 0);
    CheckDlgButton(kIdEnableOverlay, number("_t_enable") ? 1 : 0);
    SetDlgItemText(kIdContent, text("_t_content"));
    setup::ShowDevicePosition(Item<QComboBox>(kIdLocation), text("_t_location"));
    setup::ShowDevicePosition(Item<QComboBox>(kIdDisplay), text("_t_timer"));

    // Sets the range label and rangedFrameRate_ from the rate now shown, before the rules below
    // run.
    UpdateGopRange();
    loading_ = true;
    // Stream 1 has no switch, so its rules run directly. The others go through OnEnableStream,
    // which applies the rate-control rule only when the stream is on. Stream 2 skips the
    // resolution rule here, so a load leaves the length of its bitrate list as it was.
    if (stream_ == 1) {
        OnSelchangeRateControl();
        OnSelchangeResolution();
    } else {
        OnEnableStream();
        if (stream_ >= 3) OnSelchangeResolution();
    }
    loading_ = false;
    // The range rule brought the GOP size into range: the device's own size stays shown and goes
    // back until the user changes it or the frame rate.
    SetDlgItemText(kIdGopSize, loadedGop_);
    // The rate and GOP size now shown belong together; OnSelchangeFramerate puts that size back
    // when the user returns to this rate.
    shownFrameRate_ = rangedFrameRate_;
    SetLastLoadTime(now);
    return 1;
}

bool CSetupVideo::MakeSetupQuery(QString& query) {
    auto* profiles = Item<QComboBox>(kIdProfile);
    auto* resolutions = Item<QComboBox>(kIdResolution);
    QString profile, resolution;
    // If either value cannot be had, the function ends before the query or loadedFrameRate_ is
    // touched.
    if (!DeviceTextValue(
            *this, profiles, QStringLiteral("Profile"),
            [](int row) { return QString::fromLatin1(StreamProfiles()[row].value); }, profile) ||
        !DeviceTextValue(
            *this, resolutions, QStringLiteral("Resolution"),
            [resolutions](int row) { return resolutions->itemText(row); }, resolution))
        return false;
    // Read once, because the same text goes into the query and then becomes loadedFrameRate_.
    const QString frameRate = setup::DeviceNumberValue(Item<QComboBox>(kIdFrameRate));
    setup::QueryPairs pairs = {
        {QStringLiteral("ch"), QString::number(channel_)},
        {QStringLiteral("strm"), QString::number(stream_)},
        {Key("_pf"), profile},
        {Key("_res"), resolution},
        {Key("_bitrate"), setup::DeviceNumberValue(Item<QComboBox>(kIdBitrate))},
        {Key("_ratecontrol"), setup::DeviceChoiceValue(Item<QComboBox>(kIdRateControl),
                                                       [](int row) {
                                                           // Mirrors the row order set in OnInitDialog.
                                                           return row == 0 ? QStringLiteral("vbr")
                                                                           : QStringLiteral("cbr");
                                                       })},
        {Key("_fps"), frameRate},
        {Key("_quality"), setup::DeviceNumberValue(Item<QComboBox>(kIdQuality))},
        {Key("_gov"), GetDlgItemText(kIdGopSize) == loadedGop_
                          ? loadedGop_
                          : QString::number(setup::TextToInt(GetDlgItemText(kIdGopSize)))},
        {Key("_gov_struct"), setup::DeviceNumberValue(Item<QComboBox>(kIdGopStructure))},
    };
    if (stream_ > 1) {
        pairs.insert(pairs.end(),
                     {
                         {Key("_en"), CheckText(kIdEnableStream)},
                         {Key("_t_enable"), CheckText(kIdEnableOverlay)},
                         {Key("_t_content"), GetDlgItemText(kIdContent)},
                         {Key("_t_location"), setup::DevicePositionValue(Item<QComboBox>(kIdLocation))},
                         {Key("_t_timer"), setup::DevicePositionValue(Item<QComboBox>(kIdDisplay))},
                     });
    }
    query = setup::SetQuery(pairs);
    // Taken over as soon as the query is built, so a later resolution change works from the rate
    // being sent; the GOP reference waits for OnSaveTaken.
    loadedFrameRate_ = setup::TextToInt(frameRate);
    return true;
}

// Rebuilds the bitrate list in steps of 100 from its top down to 100, offering RefillNumbers the
// bitrate that was selected.
void CSetupVideo::FillBitrateList(int maximum) {
    auto* frameRates = Item<QComboBox>(kIdFrameRate);
    const int row = ui::GetCurSel(frameRates);
    const int frameRate = row >= 0 ? static_cast<int>(ui::GetItemData(frameRates, row)) : -1;
    auto* bitrates = Item<QComboBox>(kIdBitrate);
    const int selected = ui::GetCurSel(bitrates);
    const int remembered = selected >= 0 ? static_cast<int>(ui::GetItemData(bitrates, selected)) : -1;
    // At 5 frames or fewer the list stops at 1000 whatever the resolution allows: with a maximum
    // of 4000, a rate of 5 gives 10 rows and a rate of 6 gives 40. No selected rate (-1) counts as
    // no limit.
    const int top = frameRate >= 0 && frameRate <= 5 ? 1000 : maximum;
    // Has to be read before the refill adds rows. It withholds the loading flag from a first fill
    // and decides whether the first row gets selected.
    const bool empty = bitrates->count() == 0;
    RefillNumbers(
        bitrates, [&] { setup::AppendNumberRange(bitrates, top, 100, -100); }, remembered,
        loading_ && !empty);
    // A new list starts on its first row.
    if (empty) ui::SetCurSel(bitrates, 0);
}

void CSetupVideo::ApplyResolutionCap() {
    auto* resolutions = Item<QComboBox>(kIdResolution);
    const int row = ui::GetCurSel(resolutions);
    if (row < 0) return;
    // A cap of 0 skips the refill, so after 640x480 a size without a cap still shows a list that
    // ends at 3000.
    if (const int cap = ResolutionBitrateCap(resolutions->itemText(row))) FillBitrateList(cap);
}

void CSetupVideo::UpdateGopRange() {
    auto* frameRates = Item<QComboBox>(kIdFrameRate);
    const int row = ui::GetCurSel(frameRates);
    // Without a frame rate the range would be empty: the GOP size stays as it is.
    if (row < 0) return;
    // Remembered so that OnSelchangeFramerate can recognise the same rate being picked again.
    rangedFrameRate_ = static_cast<int>(ui::GetItemData(frameRates, row));
    // A rate of 25 gives the range 1 to 50, in the label and in the field alike.
    const int top = 2 * rangedFrameRate_;
    SetDlgItemText(kIdGopRange, QStringLiteral("[1 ...%1]").arg(top));
    Item<setup::CNumEdit>(kIdGopSize)->SetRange(1, top);
}

void CSetupVideo::OnSelchangeResolution() {
    auto* resolutions = Item<QComboBox>(kIdResolution);
    const int row = ui::GetCurSel(resolutions);
    if (row < 0) return;
    // The frame rates come before the bitrate cap, because FillBitrateList reads the selected rate
    // to choose its top. On 1280x1024 the list becomes 24 down to 1, and only then is the 6000 cap
    // applied.
    if (stream_ == 1) {
        auto* frameRates = Item<QComboBox>(kIdFrameRate);
        const int cap = ResolutionFrameRateCap(resolutions->itemText(row));
        // The refill gets the rate last loaded or sent, not the one selected at the moment.
        RefillNumbers(
            frameRates, [&] { AppendFrameRates(frameRates, cap); }, loadedFrameRate_, loading_);
    }
    ApplyResolutionCap();
}

void CSetupVideo::OnSelchangeRateControl() {
    // Any row but 0 counts as CBR, so with nothing selected (-1) the bitrate is enabled and the
    // quality is not. The disabled one of the two is still sent.
    const bool cbr = ui::GetCurSel(Item<QComboBox>(kIdRateControl)) != 0;
    EnableDlgItem(kIdBitrate, cbr);
    EnableDlgItem(kIdQuality, !cbr);
}

// Repeats the conversion of MakeSetupQuery, so a typed "030" is remembered as the "30" that was
// sent; an unchanged text needs no conversion.
void CSetupVideo::OnSaveTaken() {
    // The GOP size as the save sent it.
    if (GetDlgItemText(kIdGopSize) != loadedGop_)
        loadedGop_ = QString::number(setup::TextToInt(GetDlgItemText(kIdGopSize)));
    shownFrameRate_ = rangedFrameRate_;
}

void CSetupVideo::OnSelchangeFramerate() {
    auto* frameRates = Item<QComboBox>(kIdFrameRate);
    const int row = ui::GetCurSel(frameRates);
    // The rate the range was made for, picked again: nothing changes.
    if (row < 0 || static_cast<int>(ui::GetItemData(frameRates, row)) == rangedFrameRate_) return;
    // Asked before UpdateGopRange, since the new range can alter the field. With 60 loaded at 30
    // frames, picking 10 limits the size to 20; picking 30 again brings 60 back, unless the user
    // typed a size in between.
    const bool typed = !ui::ShowsProgramText(Item<QLineEdit>(kIdGopSize));
    UpdateGopRange();
    // Back at the rate the device holds, a GOP size the user did not type is the device's again.
    if (!typed && rangedFrameRate_ == shownFrameRate_) SetDlgItemText(kIdGopSize, loadedGop_);
    // Crossing 5 frames moves the top of the bitrate list to or from 1000, so the list is built
    // again for the current resolution.
    ApplyResolutionCap();
}

void CSetupVideo::OnEnableStream() {
    const bool on = IsDlgButtonChecked(kIdEnableStream) == 1;
    // This enables bitrate and quality together, so OnSelchangeRateControl has to follow to
    // disable the one not in use, and OnEnableTextOverlay to fit the overlay fields to their own
    // switch.
    for (int id : {kIdProfile, kIdResolution, kIdRateControl, kIdBitrate, kIdQuality, kIdFrameRate,
                   kIdGopStructure, kIdGopSize, kIdEnableOverlay})
        EnableDlgItem(id, on);
    if (on) {
        OnSelchangeRateControl();
        OnEnableTextOverlay();
        return;
    }
    // With the stream off the overlay fields are disabled too, even if the overlay box is still
    // checked.
    EnableOverlayControls(*this, false);
}

void CSetupVideo::OnEnableTextOverlay() {
    EnableOverlayControls(*this, IsDlgButtonChecked(kIdEnableOverlay) == 1);
}

}  // namespace ostrel
