/*
 * Edits the settings of three video streams and the sensor's capture mode for one channel.
 * SetChannelStream fixes the channel and first stream, from which the reply's and the query's keys
 * are formed; OnInitDialog fills the lists with built-in choices. LoadSetup then swaps in the
 * device's own lists where it uses them and only afterwards selects the current values, since
 * refilling a list comes before choosing in it. MakeSetupQuery reads the controls back under the
 * same keys. The loaded_ flag makes repeated loads harmless to edits until HideSetup clears it.
 */
#include "plugin/pages/setup_video.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/number_lists.h"
#include "plugin/pages/video_lists.h"

namespace setup {

namespace {

// Capture rows carry their value as text: some come from the device's own list.
constexpr int kCaptureValueRole = Qt::UserRole + 1;

void AddCaptureRow(QComboBox* list, const QString& label, const QString& value) {
    ui::InsertString(list, list->count(), label);
    // The row just inserted is the last one, hence count() - 1.
    list->setItemData(list->count() - 1, value, kCaptureValueRole);
}

// A row without a stored value, or row -1, gives an empty text.
QString CaptureValue(const QComboBox* list, int row) {
    return list->itemData(row, kCaptureValueRole).toString();
}

// The first two texts of the device's list, with the two given values.
void FillFirstTwoCaptureModes(QComboBox* list, const QString& text, const QString& first,
                              const QString& second) {
    // Without a device list the rows already there stay. Otherwise labels and values pair up by
    // position: three texts give two rows, one text gives one row with the first value.
    if (text.isEmpty()) return;
    const QStringList texts = ListTexts(text);
    list->clear();
    const QString values[] = {first, second};
    for (int i = 0; i < 2 && i < texts.size(); ++i)
        AddCaptureRow(list, texts[i], values[i]);
}

// The 50 and 60 fps texts share one value, as do the 25 and 30 fps ones: "1920x1080 Max. 50fps"
// gives "1080P_5060". Any other text gives an empty value.
QString ListedCaptureValue(const QString& text) {
    if (text == u"1920x1080 Max. 30fps" || text == u"1920x1080 Max. 25fps") return QStringLiteral("1080P");
    if (text == u"1920x1080 Max. 60fps" || text == u"1920x1080 Max. 50fps")
        return QStringLiteral("1080P_5060");
    return QString();
}

ui::ControlSpec Label(const char* text, int x, int y) {
    // The text is 8 high and the combo beside it 12, so moving it down by 2 centres it on the row.
    return ui::ControlSpec{-1, ui::Ctl::Static, QString::fromLatin1(text), {x, y + 2, 70, 8}};
}

ui::ControlSpec ComboAt(int id, int x, int y, int width = 100) {
    return ui::ControlSpec{id, ui::Ctl::Combo, {}, {x, y, width, 12}};
}

// The controls of an encoded stream (1 or 3), rows from top down.
struct EncodedStreamIds {
    // One such table per encoded stream lets the layout, the kept groups and the query share their
    // code. Stream 2 has no table because it has a quality in place of rate control, bit rate and
    // GOP.
    int codec, resolution, rateControl, bitrate, frameRate, gop, gopRange;
};

constexpr EncodedStreamIds kStream1 = {CSetupVideo::kIdCodec1,       CSetupVideo::kIdResolution1,
                                       CSetupVideo::kIdRateControl1, CSetupVideo::kIdBitrate1,
                                       CSetupVideo::kIdFrameRate1,   CSetupVideo::kIdGop1,
                                       CSetupVideo::kIdGopRange1};
constexpr EncodedStreamIds kStream3 = {CSetupVideo::kIdCodec3,       CSetupVideo::kIdResolution3,
                                       CSetupVideo::kIdRateControl3, CSetupVideo::kIdBitrate3,
                                       CSetupVideo::kIdFrameRate3,   CSetupVideo::kIdGop3,
                                       CSetupVideo::kIdGopRange3};

// Rows are 16 apart from top: with top 18 the GOP row lies at 98 and ends at 110, inside the group
// box that ends at 123. The GOP limits of 1 to 60 are just the start; ApplyGopRange sets them anew
// from the frame rate.
void AddEncodedStream(std::vector<ui::ControlSpec>& controls, const EncodedStreamIds& ids, int top) {
    const ui::ControlSpec rows[] = {
        Label("Codec", 12, top),
        ComboAt(ids.codec, 85, top),
        Label("Resolution", 12, top + 16),
        ComboAt(ids.resolution, 85, top + 16),
        Label("Bitrate control", 12, top + 32),
        ComboAt(ids.rateControl, 85, top + 32),
        Label("Bitrate", 12, top + 48),
        ComboAt(ids.bitrate, 85, top + 48, 70),
        {-1, ui::Ctl::Static, QStringLiteral("[Kbps]"), {160, top + 50, 35, 8}},
        Label("Framerate", 12, top + 64),
        ComboAt(ids.frameRate, 85, top + 64),
        Label("GOP size", 12, top + 80),
        Placed(NumEditSpec(ids.gop, 1, 60), {85, top + 80, 40, 12}),
        {ids.gopRange, ui::Ctl::Static, QStringLiteral("[1 ...60]"), {130, top + 82, 60, 8}},
    };
    controls.insert(controls.end(), std::begin(rows), std::end(rows));
}

ui::DialogTemplate StreamTemplate() {
    using ui::Ctl;
    std::vector<ui::ControlSpec> controls = {
        {2050, Ctl::Group, QStringLiteral("Stream 1 Setting"), {5, 5, 198, 118}},
    };
    AddEncodedStream(controls, kStream1, 18);
    // Stream 2 fills the right column, and the stream 3 box begins below stream 1. The stream 3
    // check box is created hidden, yet its tick matters: ApplyStream3 and MakeSetupQuery read it
    // to tell whether the stream is on.
    const ui::ControlSpec stream2[] = {
        {-1, Ctl::Group, QStringLiteral("Stream 2 Setting"), {207, 5, 198, 118}},
        Label("Codec", 214, 18),
        ComboAt(CSetupVideo::kIdCodec2, 287, 18),
        Label("Resolution", 214, 34),
        ComboAt(CSetupVideo::kIdResolution2, 287, 34),
        Label("Framerate", 214, 50),
        ComboAt(CSetupVideo::kIdFrameRate2, 287, 50),
        Label("Quality", 214, 66),
        Placed(NumEditSpec(CSetupVideo::kIdQuality2, 1, 100, ui::kNumber), {287, 66, 40, 12}),
        {-1, Ctl::Static, QStringLiteral("[1 ...100]"), {332, 68, 60, 8}},
        {CSetupVideo::kIdGroup3, Ctl::Group, QStringLiteral("Stream 3 Setting"), {5, 128, 198, 134}},
        {CSetupVideo::kIdEnable3,
         Ctl::Check,
         QStringLiteral("Enable Stream 3"),
         {12, 141, 120, 10},
         ui::kHidden},
    };
    controls.insert(controls.end(), std::begin(stream2), std::end(stream2));
    // Rows start 26 below the top of this box, against 13 for stream 1, which leaves room for the
    // check box at 141.
    AddEncodedStream(controls, kStream3, 154);
    const ui::ControlSpec sensor[] = {
        {CSetupVideo::kIdCaptureGroup, Ctl::Group, QStringLiteral("Sensor Setting"), {207, 128, 198, 34}},
        {CSetupVideo::kIdCaptureLabel, Ctl::Static, QStringLiteral("Capture mode"), {214, 143, 70, 8}},
        ComboAt(CSetupVideo::kIdCapture, 287, 141, 110),
    };
    controls.insert(controls.end(), std::begin(sensor), std::end(sensor));
    return ui::DialogTemplate{CSetupVideo::kTemplateId, QString(), 410, 270, std::move(controls)};
}

// The input controls that ShowStream3Switch shows or hides as one set.
constexpr int kStream3Controls[] = {CSetupVideo::kIdCodec3,       CSetupVideo::kIdResolution3,
                                    CSetupVideo::kIdRateControl3, CSetupVideo::kIdBitrate3,
                                    CSetupVideo::kIdFrameRate3,   CSetupVideo::kIdGop3};

}  // namespace

// The reply's keys of the page's three streams (0, 1 and 2 after the first).
class CSetupVideo::Keys {
public:
    // Keeps a reference to the reply, so the reply must outlive this object; LoadSetup holds both
    // as locals, the reply declared first. Offsets count from the given stream: with stream 1,
    // offset 2 means stream 3.
    Keys(const SetupReply& reply, int channel, int stream)
        : reply_(reply), channel_(channel), stream_(stream) {}
    QString Text(int offset, const char* suffix) const {
        return reply_.Text(FormatStreamKey(channel_, stream_ + offset, suffix).toUtf8().constData());
    }
    int Int(int offset, const char* suffix) const { return TextToInt(Text(offset, suffix)); }
    // The format must hold exactly one %d, for the channel: "ch%d_cap_res" becomes "ch1_cap_res"
    // on channel 1.
    QString Channel(const char* format) const {
        return reply_.Text(QString::asprintf(format, channel_).toUtf8().constData());
    }
    const SetupReply& Reply() const { return reply_; }

private:
    const SetupReply& reply_;
    int channel_;
    int stream_;
};

CSetupVideo::CSetupVideo(int pageId, CMainDialog* owner) : CSetupInterface(pageId, StreamTemplate(), owner) {
    // These handlers keep dependent controls in step with the user's changes. Loading calls the
    // same methods itself after it has set the controls.
    Bind(kIdFrameRate1, ui::kSelChange, [this] { ApplyGopRange(kIdFrameRate1, kIdGop1, kIdGopRange1); });
    Bind(kIdFrameRate3, ui::kSelChange, [this] { ApplyGopRange(kIdFrameRate3, kIdGop3, kIdGopRange3); });
    Bind(kIdRateControl1, ui::kSelChange, [this] { ApplyRateControl(kIdRateControl1, kIdBitrate1); });
    Bind(kIdRateControl3, ui::kSelChange, [this] { ApplyRateControl(kIdRateControl3, kIdBitrate3); });
    Bind(kIdEnable3, ui::kClicked, [this] { ApplyStream3(); });
}

CSetupInterface* CSetupVideo::Make(int pageId, CMainDialog* owner) {
    auto* page = new CSetupVideo(pageId, owner);
    // Set before Create, so the channel, stream and kept groups are in place when the dialog is
    // built.
    page->SetChannelStream(1, 1);
    page->Create();
    return page;
}

void CSetupVideo::SetChannelStream(int channel, int stream) {
    channel_ = channel;
    stream_ = stream;
    // A codec goes with its rate control and bit rate, a frame rate with the GOP it bounds; each
    // stream's settings change apart from the others'.
    const auto key = [&](int offset, const char* suffix) {
        // Gives the same keys that MakeSetupQuery writes; a suffix changed in one place must be
        // changed in the other.
        return FormatStreamKey(channel, stream + offset, suffix);
    };
    const auto encoded = [&](int offset, const EncodedStreamIds& ids) {
        const QString name = QStringLiteral("Stream %1").arg(offset + 1);
        // Keys and control ids stand in the same order within a row: codec, rate control and bit
        // rate match the codec, rateControl and bitrate controls.
        return std::vector<UnitRow>{
            {{key(offset, "_codec"), key(offset, "_ratecontrol"), key(offset, "_bitrate")},
             name + QStringLiteral(" codec"),
             {ids.codec, ids.rateControl, ids.bitrate}},
            {{key(offset, "_res")}, name + QStringLiteral(" resolution"), {ids.resolution}},
            {{key(offset, "_fps"), key(offset, "_gov")},
             name + QStringLiteral(" frame rate"),
             {ids.frameRate, ids.gop}},
        };
    };
    std::vector<UnitRow> units = encoded(0, kStream1);
    units.insert(units.end(), {
                                  {{key(1, "_res")}, QStringLiteral("Stream 2 resolution"), {kIdResolution2}},
                                  {{key(1, "_fps")}, QStringLiteral("Stream 2 frame rate"), {kIdFrameRate2}},
                                  {{key(1, "_quality")}, QStringLiteral("Stream 2 quality"), {kIdQuality2}},
                                  {{key(2, "_enable")}, QStringLiteral("Enable Stream 3"), {kIdEnable3}},
                              });
    const std::vector<UnitRow> third = encoded(2, kStream3);
    units.insert(units.end(), third.begin(), third.end());
    units.push_back(
        {{QStringLiteral("ch%1_cap_res").arg(channel)}, QStringLiteral("Capture mode"), {kIdCapture}});
    KeepGroups(units);
}

QComboBox* CSetupVideo::Combo(int id) const {
    return Item<QComboBox>(id);
}

QWidget* CSetupVideo::Cover() const {
    return cover_;
}

bool CSetupVideo::OnInitDialog() {
    CSetupInterface::OnInitDialog();
    const DeviceConfig& config = Owner()->Config();
    FillOptionList(Combo(kIdCodec1), InitialCodecs(config.modelFamily));
    FillOptionList(Combo(kIdCodec3), InitialStream3Codecs(config.modelFamily));
    FillOptionList(Combo(kIdResolution1), InitialResolutions(config));
    FillOptionList(Combo(kIdResolution2), InitialResolutions(config));
    FillOptionList(Combo(kIdRateControl1), RateControls());
    FillOptionList(Combo(kIdRateControl3), RateControls());
    // 4000 holds until a reply names a maximum of its own.
    FillBitrates(Combo(kIdBitrate1), 4000);
    FillBitrates(Combo(kIdBitrate3), 4000);
    // The rates run upwards from 1 to 30, so the last row is the highest. The PAL step in
    // LoadSetup relies on that when it removes rows from the end.
    for (int id : {kIdFrameRate1, kIdFrameRate3, kIdFrameRate2})
        AppendNumberRange(Combo(id), 1, 30, 1);
    FillOptionList(Combo(kIdResolution3), DependentResolutions());
    // The codec of stream 2 has this single row, and MakeSetupQuery sends no codec for that
    // stream.
    auto* mjpeg = Combo(kIdCodec2);
    ui::InsertString(mjpeg, 0, QStringLiteral("MJPEG"));
    ui::SetCurSel(mjpeg, 0);
    for (const OptionRow& row : CaptureModes(config.tvMode))
        AddCaptureRow(Combo(kIdCapture), row.label.toString(), row.value.toString());
    // Hiding the combo also keeps the capture mode out of the query, see CaptureSent.
    if (!Owner()->HasOption(QStringLiteral("CAPTURE_CTRL")))
        for (int id : {kIdCapture, kIdCaptureLabel, kIdCaptureGroup})
            ShowDlgItem(id, false);
    // Made here because ShowStream3Switch uses cover_ without testing it for null.
    cover_ = new CSetupHideCover(this);
    cover_->Create();
    return true;
}

int CSetupVideo::LoadSetup() {
    // A second call while the page is loaded reports success without reading, so it does not
    // overwrite the user's edits.
    if (loaded_) return 1;
    SetCgiPath(QStringLiteral("/video/video.php"));
    SetupReply reply;
    if (!LoadReply(reply, QStringLiteral("app=get&ch=%1&strm=%2").arg(channel_).arg(stream_))) return 0;
    const Keys keys(reply, channel_, stream_);
    const DeviceConfig& config = Owner()->Config();
    QString captureList;
    // An empty codec list for stream 1 is taken to mean that the reply carries no lists.
    if (keys.Text(0, "_codec_list").isEmpty()) {
        // Without list keys a PAL device offers at most 25 frames a second.
        auto* rates = Combo(kIdFrameRate1);
        const bool pal = config.tvMode.compare(u"pal", Qt::CaseInsensitive) == 0;
        // Taking five rows off 1 to 30 leaves 1 to 25. The test for 30 in the last row makes this
        // happen once: on the next load the list ends at 25 and stays as it is. Stream 1's list is
        // tested on behalf of all three.
        if (pal && rates->count() > 0 && ui::GetItemData(rates, rates->count() - 1) == 30)
            for (int id : {kIdFrameRate1, kIdFrameRate3, kIdFrameRate2})
                for (int i = 0; i < 5 && Combo(id)->count() > 0; ++i)
                    Combo(id)->removeItem(Combo(id)->count() - 1);
    } else if (!Owner()->CheckModelType(QStringLiteral("T2"), QStringLiteral("B")) &&
               !Owner()->CheckModelType(QStringLiteral("T2"), QStringLiteral("C"))) {
        // Devices matching "T2" with "B" or "C" do not get here: they keep the built-in lists even
        // though their reply has some.
        UseDeviceLists(keys, captureList);
    }
    // Needs the list text UseDeviceLists may have stored; otherwise captureList is empty and the
    // built-in modes stay.
    if (Owner()->HasOption(QStringLiteral("CAPTURE_CTRL"))) ShowCaptureMode(keys, captureList);
    // Both bit-rate lists follow stream 1's maximum; 0 keeps them.
    if (const int maximum = keys.Int(0, "_maxbr")) {
        FillBitrates(Combo(kIdBitrate1), maximum);
        FillBitrates(Combo(kIdBitrate3), maximum);
    }
    // Comes after every refill above, because filling a list again could drop the row selected in
    // it.
    ShowStreams(keys);
    // A device's "on" other than 1 goes back as it came.
    stream3Enable_ = keys.Int(2, "_enable") > 0 ? keys.Text(2, "_enable") : QStringLiteral("1");
    // Follows ShowStreams because it ends up in ApplyRateControl, which reads the rate control row
    // selected there.
    ShowStream3Switch(keys.Int(2, "_enable") > 0);
    // Set only at the end: after a failed read it is still false, and the next call tries again.
    loaded_ = true;
    return 1;
}

void CSetupVideo::UseDeviceLists(const Keys& keys, QString& captureList) {
    // In stream order, so that index k is also the key offset of that stream.
    const int rateIds[] = {kIdFrameRate1, kIdFrameRate2, kIdFrameRate3};
    // Stream 1 decides for all three streams whether rates come from a list or from a maximum.
    const bool byMaximum = keys.Text(0, "_fps_list").isEmpty();
    for (int k = 0; k < 3; ++k) {
        if (byMaximum)
            FillFrameRatesDown(Combo(rateIds[k]), keys.Int(k, "_maxfps"));
        else
            FillFrameRatesFrom(Combo(rateIds[k]), keys.Text(k, "_fps_list"));
    }
    FillCodecsFrom(Combo(kIdCodec1), keys.Text(0, "_codec_list"));
    FillCodecsFrom(Combo(kIdCodec3), keys.Text(2, "_codec_list"));
    FillResolutionsFrom(Combo(kIdResolution1), keys.Text(0, "_res_list"));
    FillResolutionsFrom(Combo(kIdResolution2), keys.Text(1, "_res_list"));
    // Stored for every device that gets here, since ShowCaptureMode may need it even when the
    // capture rows are not refilled below.
    captureList = keys.Channel("ch%d_cap_res_list");
    auto* capture = Combo(kIdCapture);
    // Only for model types beginning with X does stream 3 take its resolutions from the device;
    // the others keep those set in OnInitDialog.
    if (Owner()->Config().modelType.startsWith(u'X')) {
        FillResolutionsFrom(Combo(kIdResolution3), keys.Text(2, "_res_list"));
        if (captureList.isEmpty()) return;
        const QStringList texts = ListTexts(captureList);
        capture->clear();
        // A single mode leaves nothing to choose, so the whole sensor group goes. CaptureSent then
        // sees the hidden combo and no capture mode is sent.
        if (texts.size() < 2) {
            for (int id : {kIdCapture, kIdCaptureLabel, kIdCaptureGroup})
                ShowDlgItem(id, false);
            return;
        }
        for (const QString& text : texts)
            AddCaptureRow(capture, text, ListedCaptureValue(text));
    } else if (keys.Reply().Text("input_mode") == u"2048x1536") {
        // The first text stands for QXGA and the second for 1080P, by position and whatever they
        // say.
        FillFirstTwoCaptureModes(capture, captureList, QStringLiteral("QXGA"), QStringLiteral("1080P"));
    }
}

void CSetupVideo::ShowCaptureMode(const Keys& keys, const QString& captureList) {
    auto* capture = Combo(kIdCapture);
    const QString mode = keys.Channel("ch%d_cap_res");
    // A device that reports its mode in this spelling needs rows with values in the same spelling.
    // Without the refill the search below would compare against other values, and those would also
    // be the ones sent back.
    if (capture->count() > 1 && (mode == u"1080P_5060FPS" || mode == u"1080P_2530FPS"))
        FillFirstTwoCaptureModes(capture, captureList, QStringLiteral("1080P_5060FPS"),
                                 QStringLiteral("1080P_2530FPS"));
    int row = -1;
    // Stops at the first match. If none is found, row stays -1 and ShowDeviceChoice gets it
    // together with the device's own text.
    for (int i = 0; i < capture->count() && row < 0; ++i)
        if (CaptureValue(capture, i) == mode) row = i;
    ShowDeviceChoice(capture, row, mode);
}

void CSetupVideo::ShowStreams(const Keys& keys) {
    ShowDeviceOption(Combo(kIdCodec1), keys.Text(0, "_codec"));
    ShowDeviceOption(Combo(kIdResolution1), keys.Text(0, "_res"));
    ShowDeviceOption(Combo(kIdRateControl1), keys.Text(0, "_ratecontrol"));
    // Reads the selected rate control row, so it has to follow the line above it.
    ApplyRateControl(kIdRateControl1, kIdBitrate1);
    ShowDeviceNumber(Combo(kIdBitrate1), keys.Text(0, "_bitrate"));
    ShowDeviceNumber(Combo(kIdFrameRate1), keys.Text(0, "_fps"));
    // The range first: a device's GOP outside it is shown and goes back as it came.
    ApplyGopRange(kIdFrameRate1, kIdGop1, kIdGopRange1);
    SetDlgItemText(kIdGop1, keys.Text(0, "_gov"));

    ShowDeviceOption(Combo(kIdResolution2), keys.Text(1, "_res"));
    ShowDeviceNumber(Combo(kIdFrameRate2), keys.Text(1, "_fps"));
    SetDlgItemText(kIdQuality2, keys.Text(1, "_quality"));

    ShowDeviceOption(Combo(kIdCodec3), keys.Text(2, "_codec"));
    ShowDeviceOption(Combo(kIdResolution3), keys.Text(2, "_res"));
    ShowDeviceOption(Combo(kIdRateControl3), keys.Text(2, "_ratecontrol"));
    // While stream 3 is off its bit rate is not enabled here; ShowStream3Switch settles the
    // enabled state of these controls afterwards in both cases.
    if (keys.Int(2, "_enable") > 0) ApplyRateControl(kIdRateControl3, kIdBitrate3);
    ShowDeviceNumber(Combo(kIdBitrate3), keys.Text(2, "_bitrate"));
    ShowDeviceNumber(Combo(kIdFrameRate3), keys.Text(2, "_fps"));
    ApplyGopRange(kIdFrameRate3, kIdGop3, kIdGopRange3);
    SetDlgItemText(kIdGop3, keys.Text(2, "_gov"));
}

void CSetupVideo::ShowStream3Switch(bool on) {
    // Undoes what an earlier load with stream 3 off may have hidden. The box is ticked before
    // ApplyStream3, which takes its state from the tick.
    if (on) {
        cover_->hide();
        for (int id : kStream3Controls)
            ShowDlgItem(id, true);
        CheckDlgButton(kIdEnable3, 1);
        ApplyStream3();
        return;
    }
    // The device has stream 3 off; this page cannot switch it on.
    CheckDlgButton(kIdEnable3, 0);
    EnableDlgItem(kIdEnable3, false);
    // With the tick just cleared, this greys all the inputs of stream 3 before they are covered
    // and hidden.
    ApplyStream3();
    cover_->Cover(GetDlgItem(kIdGroup3));
    for (int id : kStream3Controls)
        ShowDlgItem(id, false);
}

void CSetupVideo::ApplyRateControl(int rateControlId, int bitrateId) {
    // The bit rate is open for every rate control but the first row; with no row selected (-1) it
    // is greyed as well. Changing the order of RateControls() would therefore change the meaning
    // of this test.
    EnableDlgItem(bitrateId, ui::GetCurSel(Combo(rateControlId)) > 0);
}

void CSetupVideo::ApplyGopRange(int frameRateId, int gopId, int labelId) {
    // The GOP may span two seconds of frames: 25 frames a second give "[1 ...50]", 30 give "[1
    // ...60]".
    const int most = 2 * TextToInt(DeviceNumberValue(Combo(frameRateId)));
    SetDlgItemText(labelId, QStringLiteral("[1 ...%1]").arg(most));
    if (auto* gop = Item<CNumEdit>(gopId)) gop->SetRange(1, most);
}

void CSetupVideo::ApplyStream3() {
    const bool on = IsDlgButtonChecked(kIdEnable3) == 1;
    for (int id : {kIdCodec3, kIdResolution3, kIdRateControl3})
        EnableDlgItem(id, on);
    ApplyRateControl(kIdRateControl3, kIdBitrate3);
    // ApplyRateControl looks at the rate control alone and may have enabled the bit rate, so the
    // off state has to override it afterwards.
    if (!on) EnableDlgItem(kIdBitrate3, false);
    EnableDlgItem(kIdFrameRate3, on);
    EnableDlgItem(kIdGop3, on);
}

bool CSetupVideo::CaptureSent() const {
    // isHidden() asks whether the combo itself was hidden, which isVisible() would mix up with the
    // page not being on screen.
    return Owner()->HasOption(QStringLiteral("CAPTURE_CTRL")) && !GetDlgItem(kIdCapture)->isHidden();
}

bool CSetupVideo::MakeSetupQuery(QString& query) {
    const auto prefix = [this](int offset) { return FormatStreamKey(channel_, stream_ + offset, ""); };
    const QString s1 = prefix(0), s2 = prefix(1), s3 = prefix(2);
    query = QStringLiteral("app=set&ch=%1").arg(channel_);
    const auto add = [&query](const QString& p, const char* key, const QString& value) {
        // This form of arg() fills the three places in one pass, so a value that contains "%1" is
        // not filled a second time.
        query += QStringLiteral("&%1%2=%3").arg(p, QString::fromLatin1(key), value);
    };
    const auto addEncoded = [&](const QString& p, const EncodedStreamIds& ids) {
        add(p, "_codec", DeviceOptionValue(Combo(ids.codec)));
        add(p, "_res", DeviceOptionValue(Combo(ids.resolution)));
        // Sent whether or not the field is greyed, so a bit rate the rate control locks still goes
        // back to the device.
        add(p, "_bitrate", DeviceNumberValue(Combo(ids.bitrate)));
        add(p, "_ratecontrol", DeviceOptionValue(Combo(ids.rateControl)));
        add(p, "_fps", DeviceNumberValue(Combo(ids.frameRate)));
        add(p, "_gov", NumberEditText(ids.gop));
    };
    addEncoded(s1, kStream1);
    add(s2, "_res", DeviceOptionValue(Combo(kIdResolution2)));
    add(s2, "_fps", DeviceNumberValue(Combo(kIdFrameRate2)));
    add(s2, "_quality", GetDlgItemText(kIdQuality2));
    // With stream 3 off, none of its keys are sent. With it on, the switch goes back in the
    // device's own form: a "2" read at load is sent as "2".
    if (IsDlgButtonChecked(kIdEnable3) == 1) {
        add(s3, "_enable", stream3Enable_);
        addEncoded(s3, kStream3);
    }
    if (CaptureSent()) {
        const auto* capture = Combo(kIdCapture);
        query += QStringLiteral("&ch%1_cap_res=").arg(channel_) +
                 DeviceChoiceValue(capture, [capture](int row) { return CaptureValue(capture, row); });
    }
    return true;
}

int CSetupVideo::HideSetup() {
    const int hidden = CSetupInterface::HideSetup();
    // Makes the next LoadSetup read the device again instead of keeping what the controls hold.
    loaded_ = false;
    return hidden;
}

}  // namespace setup
