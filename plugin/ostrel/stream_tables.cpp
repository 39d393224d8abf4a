/*
 * Holds the fixed rows of the stream lists and moves values between those lists and the device.
 * The fill functions put table rows into a list, some of them limited by a maximum or by flags in
 * the reply. ShowDeviceText and DeviceTextValue form a pair: the first notes on the list which key
 * it shows and whether the reply had it, and the second uses those notes at save time.
 * RefillNumbers rebuilds a number list without losing a value that came from the device.
 */
#include "plugin/ostrel/stream_tables.h"

#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"
#include "platform/ui/window.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/number_lists.h"

namespace ostrel {

namespace {

constexpr ProfileRow kProfiles[] = {{"Baseline", "H264BP"}, {"Main", "H264MP"}, {"High", "H264HP"}};

constexpr ResolutionRow kResolutions[] = {
    {"1920x1080", "_1080p"},  {"1600x1200", "_uxga"}, {"1280x1024", "_sxga"}, {"1280x960", "_960p"},
    {"1152x864", "_xgaplus"}, {"1280x720", "_720p"},  {"720x576", "_576p"},   {"720x480", "_480p"},
    {"640x480", "_vga"},      {"352x288", "_cif288"}, {"352x240", "_cif240"}, {"320x240", "_qvga"},
};

// These values rise as the quality label falls, from 30 to 45, while the MJPEG values below fall
// with it, from 75 to 20. The two tables are not interchangeable.
constexpr LabelledValue kH264Qualities[] = {
    {"Very High", 30}, {"High", 32}, {"Middle", 35}, {"Low", 40}, {"Very Low", 45}};
constexpr LabelledValue kMjpegQualities[] = {
    {"Very High", 75}, {"High", 60}, {"Middle", 50}, {"Low", 40}, {"Very Low", 20}};
constexpr int kMjpegFrameRates[] = {30, 24, 20, 15, 10, 5, 4, 3, 2, 1};
constexpr LabelledValue kGopStructures[] = {{"I", 0}, {"IP", 1}, {"IBP", 2}, {"IBBP", 3}, {"IBBBP", 4}};

// Set on a text list whose key the device's reply lacked.
constexpr const char* kAbsentKey = "ostrelAbsentKey";
// The key a text list shows.
constexpr const char* kListKey = "ostrelListKey";

}  // namespace

// This span and those below view tables with static lifetime, so callers may keep them.
std::span<const ProfileRow> StreamProfiles() {
    return kProfiles;
}
std::span<const ResolutionRow> StreamResolutions() {
    return kResolutions;
}
std::span<const LabelledValue> H264Qualities() {
    return kH264Qualities;
}
std::span<const LabelledValue> MjpegQualities() {
    return kMjpegQualities;
}
std::span<const int> MjpegFrameRates() {
    return kMjpegFrameRates;
}
std::span<const LabelledValue> GopStructures() {
    return kGopStructures;
}

QString StreamKey(int channel, int stream, const char* suffix) {
    return setup::FormatStreamKey(channel, stream, suffix);
}

// Rows go in at fixed positions and nothing is cleared, so both lists should be empty beforehand.
void FillOverlayLists(QComboBox* location, QComboBox* display) {
    ui::InsertString(location, 0, QStringLiteral("TOP"));
    ui::InsertString(location, 1, QStringLiteral("BOTTOM"));
    ui::InsertString(display, 0, QStringLiteral("OFF"));
    ui::InsertString(display, 1, QStringLiteral("ON"));
}

void EnableOverlayControls(ui::WndBase& page, bool on) {
    // The ids both stream pages give the overlay's content, location and display.
    for (int id : {2203, 2201, 2205})
        page.EnableDlgItem(id, on);
}

void AppendNumbersUpTo(QComboBox* list, std::span<const int> rows, int highest) {
    for (int number : rows)
        if (number <= highest) setup::AppendNumbers(list, std::span<const int>(&number, 1));
}

void AppendLabelledValues(QComboBox* list, std::span<const LabelledValue> rows) {
    for (const LabelledValue& row : rows)
        ui::InsertString(list, list->count(), QString::fromLatin1(row.label), row.value);
}

void AppendResolutions(QComboBox* list) {
    for (const ResolutionRow& row : StreamResolutions())
        ui::InsertString(list, list->count(), QString::fromLatin1(row.text));
}

void FillOfferedResolutions(QComboBox* list, const setup::SetupReply& reply, int channel, int stream) {
    // Cleared first, unlike in AppendResolutions, so the list can be filled again for each reply.
    list->clear();
    for (const ResolutionRow& row : StreamResolutions())
        if (reply.Int(StreamKey(channel, stream, row.flag).toUtf8().constData()) != 0)
            ui::InsertString(list, list->count(), QString::fromLatin1(row.text));
}

void ShowDeviceText(QComboBox* list, int row, const setup::SetupReply& reply, const QString& key) {
    const QByteArray name = key.toUtf8();
    setup::ShowDeviceChoice(list, row, reply.Text(name.constData()));
    // Both properties are written on every call, so a mark from an earlier reply does not survive
    // one that has the key.
    list->setProperty(kAbsentKey, !reply.Has(name.constData()));
    list->setProperty(kListKey, key);
}

bool DeviceTextValue(setup::CSetupInterface& page, QComboBox* list, const QString& caption,
                     const std::function<QString(int)>& valueOf, QString& value) {
    // The mark counts only while no row is selected; once the user picks one, its value is used
    // even if the reply lacked the key.
    if (ui::GetCurSel(list) < 0 && list->property(kAbsentKey).toBool()) {
        // While the page holds what its load read, the key is left out of the save
        // (kept_values.h), so the user's other edits still go.
        if (page.ReadKeys().contains(list->property(kListKey).toString())) {
            value.clear();
            return true;
        }
        setup::ShowMessageBox(&page, QStringLiteral("Message"), QString(),
                              QStringLiteral("Select a %1 first.").arg(caption),
                              ui::kMbOk | ui::kMbIconWarning);
        // The value argument is left untouched here, so callers must check the result before using
        // it.
        return false;
    }
    value = setup::DeviceChoiceValue(list, valueOf);
    return true;
}

void RefillNumbers(QComboBox* list, const std::function<void()>& fill, int preferred, bool loading) {
    // The selection and the value have to be read before the clear, which discards both.
    const bool picked = ui::GetCurSel(list) >= 0;
    const QString kept = setup::DeviceNumberValue(list);
    list->clear();
    fill();
    if (!picked || loading) {
        // The old value is shown again instead of the preferred one, so filling the list does not
        // alter what the device reported.
        setup::ShowDeviceNumber(list, kept);
        return;
    }
    const int row = setup::FindNumber(list, preferred);
    // A picked row is not carried over by its own number: the preferred number is looked up, and
    // row 0 serves when the new rows lack it.
    ui::SetCurSel(list, row >= 0 ? row : 0);
}

}  // namespace ostrel
