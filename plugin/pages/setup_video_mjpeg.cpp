/*
 * Builds the page that edits one MJPEG stream and translates between its controls and the device's
 * key=value text. OnInitDialog fills each list with its full range and leaves it unselected;
 * LoadSetup then asks the device for the stream, narrows two lists if the stream is above 1, and
 * shows the values. MakeSetupQuery goes the other way and reads the controls into one "app=set"
 * query. Both directions name their fields through Key(), which depends on channel_ and stream_,
 * so these must be set before a load.
 */
#include "plugin/pages/setup_video_mjpeg.h"

#include "platform/ui/controls.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/number_lists.h"
#include "plugin/framework/option_tables.h"

#include <QAbstractListModel>
#include <QListView>

namespace setup {

namespace {

constexpr int kMaxBitrate = 8000;
constexpr int kMinBitrate = 100;
// Highest first: OnInitDialog passes entry 0 as the maximum, which lets the whole list through.
constexpr int kFrameRates[] = {30, 24, 20, 15, 10, 5, 4, 3, 2, 1};

// A resolution and the capability flag that offers it on streams above 1.
struct Resolution {
    OptionRow row;
    // Only the suffix of the reply's key; FillResolutions completes it with Key() for the current
    // channel and stream.
    const char* flag;
};

constexpr Resolution kResolutions[] = {
    {{u"1600x1200", u"1600x1200"}, "_1080p"}, {{u"1280x1024", u"1280x1024"}, "_uxga"},
    {{u"1152x865", u"1152x865"}, "_xgaplus"}, {{u"1280x720", u"1280x720"}, "_720p"},
    {{u"720x576", u"720x576"}, "_576p"},      {{u"720x480", u"720x480"}, "_480p"},
    {{u"640x480", u"640x480"}, "_vga"},       {{u"320x240", u"320x240"}, "_qvga"},
};

constexpr OptionRow kLocations[] = {{u"TOP", u"0"}, {u"BOTTOM", u"1"}};
constexpr OptionRow kDisplays[] = {{u"OFF", u"0"}, {u"ON", u"1"}};

// Every bit rate from the highest down, one row each, made as they are shown
// rather than stored: thousands of rows would make the page slow to create.
class BitrateModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // The list is flat, so a valid parent has no children. The top level has 8000 - 100 + 1 = 7901
    // rows.
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : kMaxBitrate - kMinBitrate + 1;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount({})) return {};
        // Row 0 is 8000 and row 7900 is 100, so the row number alone gives the rate.
        const int rate = kMaxBitrate - index.row();
        if (role == Qt::DisplayRole) return QString::number(rate);
        // QComboBox looks under UserRole by default for an item's data, so the rate is offered
        // there as a number beside its text.
        if (role == Qt::UserRole) return QVariant::fromValue<qint64>(rate);
        return {};
    }
};

ui::DialogTemplate MjpegTemplate() {
    using ui::Ctl;
    return ui::DialogTemplate{
        CSetupVideoMJPEG::kTemplateId,
        QString(),
        300,
        180,
        {
            {CSetupVideoMJPEG::kIdGroup, Ctl::Group, QStringLiteral("MJPEG Setting"), {5, 5, 290, 80}},
            {CSetupVideoMJPEG::kIdEnable, Ctl::Check, QStringLiteral("Enable stream"), {12, 18, 120, 10}},
            {-1, Ctl::Static, QStringLiteral("Resolution"), {12, 34, 70, 8}},
            {CSetupVideoMJPEG::kIdResolution, Ctl::Combo, {}, {85, 32, 100, 12}},
            {-1, Ctl::Static, QStringLiteral("Bitrate"), {12, 50, 70, 8}},
            {CSetupVideoMJPEG::kIdBitrate, Ctl::Combo, {}, {85, 48, 100, 12}},
            {-1, Ctl::Static, QStringLiteral("[Kbps]"), {190, 50, 40, 8}},
            {-1, Ctl::Static, QStringLiteral("Frame rate"), {12, 66, 70, 8}},
            {CSetupVideoMJPEG::kIdFrameRate, Ctl::Combo, {}, {85, 64, 100, 12}},
            {-1, Ctl::Group, QStringLiteral("Text Overlay Setting"), {5, 90, 290, 80}},
            {CSetupVideoMJPEG::kIdTextEnable,
             Ctl::Check,
             QStringLiteral("Enable text overlay"),
             {12, 103, 120, 10}},
            {-1, Ctl::Static, QStringLiteral("Content"), {12, 119, 70, 8}},
            Placed(FilterEditSpec(CSetupVideoMJPEG::kIdContent), {85, 117, 180, 12}),
            {-1, Ctl::Static, QStringLiteral("Location"), {12, 135, 70, 8}},
            {CSetupVideoMJPEG::kIdLocation, Ctl::Combo, {}, {85, 133, 100, 12}},
            {-1, Ctl::Static, QStringLiteral("Display"), {12, 151, 70, 8}},
            {CSetupVideoMJPEG::kIdDisplay, Ctl::Combo, {}, {85, 149, 100, 12}},
        },
    };
}

}  // namespace

CSetupVideoMJPEG::CSetupVideoMJPEG(int pageId, CMainDialog* owner)
    : CSetupInterface(pageId, MjpegTemplate(), owner) {}

// Only stores the numbers; the next load or query picks them up through Key().
void CSetupVideoMJPEG::SetChannelStream(int channel, int stream) {
    channel_ = channel;
    stream_ = stream;
}

bool CSetupVideoMJPEG::OnInitDialog() {
    CSetupInterface::OnInitDialog();
    auto* bitrates = Item<QComboBox>(kIdBitrate);
    // With a policy that fits the contents, the combo would measure all 7901 rows. A fixed length
    // of 5 characters avoids that and still holds "8000".
    bitrates->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    bitrates->setMinimumContentsLength(5);
    // Uniform sizes let the popup measure one row and reuse the result for the rest.
    if (auto* view = qobject_cast<QListView*>(bitrates->view())) view->setUniformItemSizes(true);
    bitrates->setModel(new BitrateModel(bitrates));
    FillResolutions(nullptr);
    FillFrameRates(kFrameRates[0]);
    FillOptionList(Item<QComboBox>(kIdLocation), kLocations);
    FillOptionList(Item<QComboBox>(kIdDisplay), kDisplays);
    // Qt selects the first row when a combo gets its contents. Clearing that keeps the page from
    // showing values the device never reported.
    for (int id : {kIdResolution, kIdBitrate, kIdFrameRate, kIdLocation, kIdDisplay})
        ui::SetCurSel(Item<QComboBox>(id), -1);
    return true;
}

// Null capabilities mean no restriction, and all eight resolutions are listed. Otherwise a row
// stays only if its flag is nonzero in the reply.
void CSetupVideoMJPEG::FillResolutions(const SetupReply* capabilities) {
    auto* list = Item<QComboBox>(kIdResolution);
    list->clear();
    for (const Resolution& resolution : kResolutions)
        if (!capabilities || capabilities->Int(Key(resolution.flag).toUtf8().constData()) != 0)
            AddOptionRow(list, resolution.row);
}

// Keeps the rates up to and including the maximum: 15 leaves 15, 10, 5, 4, 3, 2 and 1. A maximum
// below 1 leaves the list empty.
void CSetupVideoMJPEG::FillFrameRates(int maximum) {
    auto* list = Item<QComboBox>(kIdFrameRate);
    list->clear();
    for (int rate : kFrameRates)
        if (rate <= maximum) AppendNumbers(list, {&rate, 1});
}

// Returns 0 if the request fails, with the controls left as they were, and 1 once the reply is
// shown.
int CSetupVideoMJPEG::LoadSetup() {
    SetCgiPath(QStringLiteral("/video/video.php"));
    SetupReply reply;
    if (!LoadReply(reply, QStringLiteral("app=get&strm=%1").arg(stream_))) return 0;
    // The UTF-8 temporary lives until the end of the full expression, so the pointer stays valid
    // during the call to Text().
    const auto text = [&](const char* suffix) { return reply.Text(Key(suffix).toUtf8().constData()); };
    // Streams above 1 offer only what the device says it can do.
    if (stream_ > 1) {
        // Refilling clears a list and its selection, so it has to come before the values are shown
        // below.
        FillResolutions(&reply);
        FillFrameRates(TextToInt(text("_maxfps")));
    }
    CheckDlgButton(kIdEnable, TextToInt(text("_en")) ? 1 : 0);
    ShowDeviceOption(Item<QComboBox>(kIdResolution), text("_res"));
    ShowDeviceNumber(Item<QComboBox>(kIdBitrate), text("_bitrate"));
    ShowDeviceNumber(Item<QComboBox>(kIdFrameRate), text("_fps"));
    CheckDlgButton(kIdTextEnable, TextToInt(text("_t_enable")) ? 1 : 0);
    SetDlgItemText(kIdContent, text("_t_content"));
    ShowDevicePosition(Item<QComboBox>(kIdLocation), text("_t_location"));
    ShowDevicePosition(Item<QComboBox>(kIdDisplay), text("_t_timer"));
    return 1;
}

bool CSetupVideoMJPEG::MakeSetupQuery(QString& query) {
    // The bare prefix, joined to each suffix below. This matches the keys LoadSetup reads as long
    // as FormatStreamKey puts the suffix last.
    const QString p = Key("");
    query = QStringLiteral("app=set&ch=%1&strm=%2").arg(channel_).arg(stream_);
    // The query carries the fields in this order. A check box counts as on only in state 1; any
    // other state is sent as 0.
    const std::pair<const char*, QString> fields[] = {
        {"_en", QString::number(IsDlgButtonChecked(kIdEnable) == 1 ? 1 : 0)},
        {"_res", DeviceOptionValue(Item<QComboBox>(kIdResolution))},
        {"_bitrate", DeviceNumberValue(Item<QComboBox>(kIdBitrate))},
        {"_fps", DeviceNumberValue(Item<QComboBox>(kIdFrameRate))},
        {"_t_enable", QString::number(IsDlgButtonChecked(kIdTextEnable) == 1 ? 1 : 0)},
        {"_t_content", GetDlgItemText(kIdContent)},
        {"_t_location", DevicePositionValue(Item<QComboBox>(kIdLocation))},
        {"_t_timer", DevicePositionValue(Item<QComboBox>(kIdDisplay))},
    };
    // One arg() call with three strings replaces all markers in a single pass, so a "%1" typed
    // into the overlay text is not taken for a marker.
    for (const auto& [suffix, value] : fields)
        query += QStringLiteral("&%1%2=%3").arg(p, QString::fromLatin1(suffix), value);
    return true;
}

}  // namespace setup
