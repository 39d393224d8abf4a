/*
 * Supplies the choices of the stream page in two ways. The first group of functions picks constant
 * tables by model family, type, input resolution or video standard, and returns them without
 * copying rows. The second group fills a combo box, either from a text the device sent or from a
 * maximum. Codecs and resolutions from the device are matched against the constant tables, which
 * fix the labels and the order of the rows, whereas frame rates are taken over as the device lists
 * them.
 */
#include "plugin/pages/video_lists.h"

#include "platform/ui/controls.h"
#include "plugin/framework/number_lists.h"
#include "plugin/framework/setup_interface.h"
#include "plugin/framework/setup_types.h"

#include <set>

namespace setup {

namespace {

constexpr OptionRow kFamilyZeroCodecs[] = {
    {u"H.264 Main Profile", u"H264MP"},
    {u"H.264 Baseline Profile", u"H264BP"},
    {u"MPEG4 Advanced Simple Profile", u"MPEG4ASP"},
    {u"MPEG4 Simple Profile", u"MPEG4SP"},
};

constexpr OptionRow kCodecs[] = {
    {u"H.264 High Profile", u"H264HP"},
    {u"H.264 Main Profile", u"H264MP"},
    {u"H.264 Baseline Profile", u"H264BP"},
    {u"MPEG4 Simple Profile", u"MPEG4SP"},
};

constexpr OptionRow kDeviceCodecs[] = {
    {u"H.264 High Profile", u"H264HP"},     {u"H.264 Main Profile", u"H264MP"},
    {u"H.264 Baseline Profile", u"H264BP"}, {u"MPEG4 Advanced Simple Profile", u"MPEG4ASP"},
    {u"MPEG4 Simple Profile", u"MPEG4SP"},  {u"MJPEG", u"MJPEG"},
};

constexpr OptionRow kFamilyZeroResolutions[] = {
    {u"4CIF", u"4CIF"}, {u"2CIF", u"2CIF"}, {u"CIF", u"CIF"},     {u"QCIF", u"QCIF"},
    {u"VGA", u"VGA"},   {u"QVGA", u"QVGA"}, {u"QQVGA", u"QQVGA"},
};

constexpr OptionRow kDomeResolutions[] = {
    {u"4CIF", u"4CIF"},
    {u"CIF", u"CIF"},
    {u"VGA", u"VGA"},
    {u"QVGA", u"QVGA"},
};

constexpr OptionRow kVgaResolutions[] = {
    {u"640x480", u"VGA"},
    {u"352x288", u"CIFP"},
    {u"352x240", u"CIFN"},
    {u"320x240", u"QVGA"},
};

// Has to stay sorted from the largest down, because FromInputResolution returns the tail of this
// table as the sizes that do not exceed the input.
constexpr OptionRow kInputResolutions[] = {
    {u"2048x1536", u"1536P"}, {u"1920x1080", u"1080P"}, {u"1600x1200", u"UXGA"}, {u"1280x1024", u"SXGA"},
    {u"1280x720", u"720P"},   {u"800x600", u"SVGA"},    {u"704x576", u"576P"},   {u"704x480", u"480P"},
    {u"640x480", u"VGA"},     {u"352x288", u"CIFP"},    {u"352x240", u"CIFN"},   {u"320x240", u"QVGA"},
};

// Two values, QXGA and 1536P, share the label 2048x1536, so only the row's value tells them apart.
constexpr OptionRow kDeviceResolutions[] = {
    {u"2048x1536", u"QXGA"}, {u"2048x1536", u"1536P"}, {u"1920x1080", u"1080P"}, {u"1600x1200", u"UXGA"},
    {u"1280x1024", u"SXGA"}, {u"1280x720", u"720P"},   {u"800x600", u"SVGA"},    {u"4CIF", u"4CIF"},
    {u"704x576", u"576P"},   {u"704x480", u"480P"},    {u"2CIF", u"2CIF"},       {u"640x480", u"VGA"},
    {u"CIF", u"CIF"},        {u"352x288", u"CIFP"},    {u"352x240", u"CIFN"},    {u"QCIF", u"QCIF"},
    {u"320x240", u"QVGA"},   {u"QQVGA", u"QQVGA"},
};

constexpr OptionRow kRateControls[] = {{u"VBR", u"vbr"}, {u"CBR", u"cbr"}};

constexpr OptionRow kDependentResolutions[] = {
    {u"Depend on Stream 1", u"stream1"},
    {u"Depend on Stream 2", u"stream2"},
};

constexpr OptionRow kPalCaptureModes[] = {
    {u"1600x1200 Max. 12fps", u"UXGA"},
    {u"1280x720 Max. 25fps", u"720P"},
    {u"800x600 Max. 25fps", u"SVGA"},
};

constexpr OptionRow kNtscCaptureModes[] = {
    {u"1600x1200 Max. 15fps", u"UXGA"},
    {u"1280x720 Max. 30fps", u"720P"},
    {u"800x600 Max. 30fps", u"SVGA"},
};

// Matches the label, not the value: "1280x720" is found at index 4 and gives the eight rows from
// there down to 320x240. The result is a view into the constant table, so it stays valid after the
// return.
OptionTable FromInputResolution(const QString& input) {
    const OptionTable rows = kInputResolutions;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].label == input) return rows.subspan(i);
    return {};
}

}  // namespace

OptionTable InitialCodecs(int modelFamily) {
    if (modelFamily == 0) return kFamilyZeroCodecs;
    return kCodecs;
}

OptionTable InitialStream3Codecs(int modelFamily) {
    if (modelFamily == 0) return {};
    return kCodecs;
}

OptionTable InitialResolutions(const DeviceConfig& config) {
    if (config.modelFamily == 2) return FromInputResolution(config.input);
    // Takes in family 0 and every other number except 1 and 2; the checks below are for family 1
    // only.
    if (config.modelFamily != 1) return kFamilyZeroResolutions;
    const bool domeOrBox =
        config.modelType == u"T2" && (config.modelTypeSuffix == u"B" || config.modelTypeSuffix == u"C");
    if (domeOrBox) return kDomeResolutions;
    if (config.modelType == u"T5" && config.modelTypeSuffix == u"A") return FromInputResolution(config.input);
    return kVgaResolutions;
}

OptionTable RateControls() {
    return kRateControls;
}

OptionTable DependentResolutions() {
    return kDependentResolutions;
}

OptionTable CaptureModes(const QString& tvMode) {
    if (tvMode.compare(u"pal", Qt::CaseInsensitive) == 0) return kPalCaptureModes;
    if (tvMode.compare(u"ntsc", Qt::CaseInsensitive) == 0) return kNtscCaptureModes;
    return {};
}

QStringList ListTexts(const QString& text) {
    return text.split(u'|', Qt::SkipEmptyParts);
}

// A plain substring search is enough here because no codec value is contained in another:
// "MPEG4ASP" does not contain "MPEG4SP". A new row has to keep this true, or use whole texts as
// FillResolutionsFrom does.
void FillCodecsFrom(QComboBox* list, const QString& text) {
    list->clear();
    for (const OptionRow& row : kDeviceCodecs)
        if (text.contains(row.value)) AddOptionRow(list, row);
}

// Compares whole texts, since "CIF" is also part of "4CIF" and "VGA" part of "QVGA". Values
// without a row in the table are dropped, so a text holding only such values leaves the list
// empty.
void FillResolutionsFrom(QComboBox* list, const QString& text) {
    const QStringList texts = ListTexts(text);
    const std::set<QString> offered(texts.begin(), texts.end());
    // Checked before the clear, so that the rows already in the list survive an empty device text.
    if (offered.empty()) return;
    list->clear();
    for (const OptionRow& row : kDeviceResolutions)
        if (offered.count(row.value.toString())) AddOptionRow(list, row);
}

void FillFrameRatesDown(QComboBox* list, int maximum) {
    list->clear();
    AppendNumberRange(list, maximum, 1, -1);
}

void FillFrameRatesFrom(QComboBox* list, const QString& text) {
    const QStringList texts = ListTexts(text);
    if (texts.isEmpty()) return;
    list->clear();
    // Inserting at the current count appends, which keeps the device's order: "30|15" gives the
    // rows 30 and 15 with those numbers.
    for (const QString& rate : texts)
        ui::InsertString(list, list->count(), rate, TextToInt(rate));
}

// The steps count from the maximum and are not rounded to hundreds: 250 gives 250 and 150, and
// stops there because 50 is below 100.
void FillBitrates(QComboBox* list, int maximum) {
    list->clear();
    AppendNumberRange(list, maximum, 100, -100);
}

}  // namespace setup
