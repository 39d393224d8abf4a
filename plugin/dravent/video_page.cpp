/*
 * Shows the video encoder settings of the chosen media profile and writes the user's edits back,
 * merged with what the device holds at that moment. ShowProfile keeps a copy of the loaded
 * configuration and its options, fills the codec list and hands over to OnCodecChanged, which
 * fills the other controls from the options of the selected codec. On save, a copy of the loaded
 * configuration is switched to the chosen codec if needed, takes the control values and is
 * compared three ways: the user's copy, the loaded one and a fresh read. Both kept copies must be
 * present for a save, so a profile has to be shown first.
 */
#include "plugin/dravent/video_page.h"

#include "onvif/onvif_manage.h"
#include "platform/ui/controls.h"
#include "plugin/dravent/fresh_merge.h"
#include "plugin/framework/edit_controls.h"

#include <QComboBox>

namespace dravent {

namespace {

using VideoPage = OnvifVideoSetup;

// The numeric edits start with the wide range 0 to 65535; ShowRange narrows each one once the
// options of a codec are known. The bit rate is a plain read-only edit because the page only
// displays it.
ui::DialogTemplate VideoTemplate() {
    using setup::NumEditSpec;
    using setup::Placed;
    using ui::Ctl;
    // The text starts 2 units below the row's y, so a label at row 64 sits at 66 beside a control
    // at 64. The id -1 is shared by these labels, so they can't be addressed one by one.
    const auto label = [](const char* text, int y) {
        return ui::ControlSpec{-1, Ctl::Static, QString::fromLatin1(text), {10, y + 2, 90, 8}};
    };
    // Created empty: ShowRange writes the limits in, or clears them when the codec has no such
    // range.
    const auto range = [](int id, int y) {
        return ui::ControlSpec{id, Ctl::Static, {}, {170, y + 2, 100, 8}};
    };
    return ui::DialogTemplate{
        VideoPage::kTemplateId,
        QString(),
        410,
        190,
        {
            label("Media Profile", 10),
            {VideoPage::kIdProfile, Ctl::Combo, {}, {105, 10, 160, 100}},
            label("Codec", 28),
            {VideoPage::kIdCodec, Ctl::Combo, {}, {105, 28, 160, 100}},
            label("Resolution", 46),
            {VideoPage::kIdResolution, Ctl::Combo, {}, {105, 46, 160, 100}},
            label("Quality", 64),
            Placed(NumEditSpec(VideoPage::kIdQuality, 0, 65535), {105, 64, 60, 12}),
            range(VideoPage::kIdQualityRange, 64),
            label("Frame Rate", 82),
            Placed(NumEditSpec(VideoPage::kIdFrameRate, 0, 65535), {105, 82, 60, 12}),
            range(VideoPage::kIdFrameRateRange, 82),
            label("Bit Rate", 100),
            {VideoPage::kIdBitrate, Ctl::Edit, {}, {105, 100, 60, 12}, ui::kReadOnly},
            label("Encoding Interval", 118),
            Placed(NumEditSpec(VideoPage::kIdInterval, 0, 65535), {105, 118, 60, 12}),
            range(VideoPage::kIdIntervalRange, 118),
            label("Encoder Profile", 136),
            {VideoPage::kIdEncoderProfile, Ctl::Combo, {}, {105, 136, 160, 100}},
            label("GOV Size", 154),
            Placed(NumEditSpec(VideoPage::kIdGov, 0, 65535), {105, 154, 60, 12}),
            range(VideoPage::kIdGovRange, 154),
        },
    };
}

// Both tables are indexed directly by the profile's enum value. The bounds 2 and 4 are repeated in
// OfferedProfiles and EncoderProfileText, so a new entry needs those checks raised as well.
constexpr const char* kMpeg4ProfileTexts[] = {"MPEG4 SP", "MPEG4 ASP"};
constexpr const char* kH264ProfileTexts[] = {"H264 Baseline", "H264 Main", "H264 Extended", "H264 High"};

// A resolution as one row's data.
std::int64_t ResolutionData(const tt__VideoResolution& r) {
    // Width goes in the upper 32 bits and height in the lower: 1920 x 1080 becomes 1920 * 2^32 +
    // 1080. The height passes through an unsigned type first, since sign extension of a negative
    // one would overwrite the width.
    return (static_cast<std::int64_t>(r.Width) << 32) | static_cast<std::uint32_t>(r.Height);
}

// Inverse of ResolutionData: the shift recovers the width, and the cast to 32 bits drops it to
// leave the height.
tt__VideoResolution DataResolution(std::int64_t data) {
    return {static_cast<int>(data >> 32), static_cast<int>(static_cast<std::uint32_t>(data))};
}

// The encoder profiles a codec's options offer, with their texts.
std::vector<std::pair<int, const char*>> OfferedProfiles(int codec, const tt__VideoCodecOptions& options) {
    // Other codecs, JPEG among them, leave this empty, and so the encoder profile list too.
    std::vector<std::pair<int, const char*>> offered;
    if (codec == tt__VideoEncoding__MPEG4) {
        // The downcast is valid only if options really belongs to this codec. CodecOptions gives
        // that match, so callers must pass the codec they asked it for. A profile value without a
        // text is left out of the list.
        for (tt__Mpeg4Profile p : static_cast<const tt__Mpeg4Options&>(options).Mpeg4ProfilesSupported)
            if (p >= 0 && p < 2) offered.emplace_back(p, kMpeg4ProfileTexts[p]);
    } else if (codec == tt__VideoEncoding__H264) {
        for (tt__H264Profile p : static_cast<const tt__H264Options&>(options).H264ProfilesSupported)
            if (p >= 0 && p < 4) offered.emplace_back(p, kH264ProfileTexts[p]);
    }
    return offered;
}

// The codec with what its options bound (resolutions, rates, encoder profiles, GOV) and the bit rate:
// one unit, never half one writer's.
using VideoConfig = tt__VideoEncoderConfiguration;

// A known codec gets a fixed text whatever the device called it; only an unknown one falls back to
// the device's own text.
QString VideoCodecText(const VideoConfig& c) {
    switch (c.Encoding) {
        case tt__VideoEncoding__JPEG:
            return QStringLiteral("MJPEG");
        case tt__VideoEncoding__MPEG4:
            return QStringLiteral("MPEG4");
        case tt__VideoEncoding__H264:
            return QStringLiteral("H264");
        default:
            return FromAnsi(c.EncodingText);
    }
}

// Compares one field of an optional part of the configuration. Two absent parts count as the same,
// while a part present on one side only is a difference whatever its value.
template <class Part, class Value>
bool SamePart(const std::optional<Part>& a, const std::optional<Part>& b, Value Part::*member) {
    // The presence test comes first, so once it has passed, an empty a means b is empty too and
    // neither is dereferenced.
    return a.has_value() == b.has_value() && (!a || (*a).*member == (*b).*member);
}

bool SameRate(const VideoConfig& a, const VideoConfig& b, int tt__VideoRateControl::*rate) {
    return SamePart(a.RateControl, b.RateControl, rate);
}

QString RateText(const VideoConfig& c, int tt__VideoRateControl::*rate) {
    return c.RateControl ? QString::number((*c.RateControl).*rate) : QString();
}

// The H264 part is looked at before the MPEG4 one and wins if both are present. The text depends
// on which part exists, not on Encoding.
QString EncoderProfileText(const VideoConfig& c) {
    if (c.H264)
        return c.H264->H264Profile >= 0 && c.H264->H264Profile < 4
                   ? QString::fromLatin1(kH264ProfileTexts[c.H264->H264Profile])
                   : FromAnsi(c.H264->H264ProfileText);
    if (c.MPEG4)
        return c.MPEG4->Mpeg4Profile >= 0 && c.MPEG4->Mpeg4Profile < 2
                   ? QString::fromLatin1(kMpeg4ProfileTexts[c.MPEG4->Mpeg4Profile])
                   : FromAnsi(c.MPEG4->Mpeg4ProfileText);
    return QString();
}

// Used both as the unit name in Units and as the filter in SaveSetup: a member listed under
// another name would drop out of the codec merge there.
const QString kVideoCodecUnit = QStringLiteral("Codec");

}  // namespace

// The codec with what its options bound and its rates is one unit; the quality is a key of its own. The bit
// rate is only shown: it goes as the device holds it and never conflicts.
const std::vector<UnitMember<VideoConfig>>& OnvifVideoSetup::Units() {
    using V = VideoConfig;
    // Built on the first call and shared afterwards, so SaveSetup copies the list before filtering
    // it. Quality is compared with nine significant digits, enough to tell any two
    // single-precision values apart, so 4.5 and 4 differ here even though the edit shows both as
    // 4.
    static const std::vector<UnitMember<V>> members = {
        ShownMember<V>(QStringLiteral("Quality"), QStringLiteral("Quality"),
                       [](const V& c) { return QString::number(c.Quality, 'g', 9); },
                       {QStringLiteral("Quality")}),
        // A codec and a profile are the same by what they name: the device's text of a known one may vary.
        ShownMember<V>(kVideoCodecUnit, QStringLiteral("Codec"), VideoCodecText,
                       {QStringLiteral("Encoding")}),
        {kVideoCodecUnit,
         QStringLiteral("Resolution"),
         [](const V& a, const V& b) {
             // Both dimensions must match: 1280 x 720 against 1280 x 960 is a change.
             return SamePart(a.Resolution, b.Resolution, &tt__VideoResolution::Width) &&
                    SamePart(a.Resolution, b.Resolution, &tt__VideoResolution::Height);
         },
         [](const V& c) {
             return c.Resolution
                        ? QStringLiteral("%1 x %2").arg(c.Resolution->Width).arg(c.Resolution->Height)
                        : QString();
         },
         {QStringLiteral("Resolution")}},
        {kVideoCodecUnit,
         QStringLiteral("Frame Rate"),
         [](const V& a, const V& b) { return SameRate(a, b, &tt__VideoRateControl::FrameRateLimit); },
         [](const V& c) { return RateText(c, &tt__VideoRateControl::FrameRateLimit); },
         {QStringLiteral("RateControl.FrameRateLimit")}},
        {kVideoCodecUnit,
         QStringLiteral("Encoding Interval"),
         [](const V& a, const V& b) { return SameRate(a, b, &tt__VideoRateControl::EncodingInterval); },
         [](const V& c) { return RateText(c, &tt__VideoRateControl::EncodingInterval); },
         {QStringLiteral("RateControl.EncodingInterval")}},
        ShownMember<V>(kVideoCodecUnit, QStringLiteral("Encoder Profile"), EncoderProfileText,
                       {QStringLiteral("H264.H264Profile"), QStringLiteral("MPEG4.Mpeg4Profile")}),
        {kVideoCodecUnit,
         QStringLiteral("GOV Size"),
         [](const V& a, const V& b) {
             // Both codec parts are compared, so moving from H264 with a GOV of 30 to MPEG4 with a
             // GOV of 30 still counts as a difference: each part is present on one side only.
             return SamePart(a.H264, b.H264, &tt__H264Configuration::GovLength) &&
                    SamePart(a.MPEG4, b.MPEG4, &tt__Mpeg4Configuration::GovLength);
         },
         [](const V& c) {
             return c.H264    ? QString::number(c.H264->GovLength)
                    : c.MPEG4 ? QString::number(c.MPEG4->GovLength)
                              : QString();
         },
         {QStringLiteral("H264.GovLength"), QStringLiteral("MPEG4.GovLength")}},
    };
    return members;
}

namespace {

// Copies the codec unit as a whole, so a resolution or GOV length can't end up beside a codec from
// the other source. Quality is left alone because it is merged separately.
void TakeVideoCodec(VideoConfig& out, const VideoConfig& from) {
    out.Encoding = from.Encoding;
    out.EncodingText = from.EncodingText;
    out.Resolution = from.Resolution;
    out.MPEG4 = from.MPEG4;
    out.H264 = from.H264;
    // With the rate control missing on either side there are no fields to pair up, so the source's
    // state is taken entire, including its absence.
    if (!out.RateControl || !from.RateControl) {
        out.RateControl = from.RateControl;
        return;
    }
    // The rate control's own unmodelled parts stay the device's.
    out.RateControl->FrameRateLimit = from.RateControl->FrameRateLimit;
    // BitrateLimit is deliberately not copied here: out keeps its own, which in SaveSetup is the
    // device's current one.
    out.RateControl->EncodingInterval = from.RateControl->EncodingInterval;
}

// Gives the data stored with the selected row, not its index; none stands for no selection.
int VideoListValue(const QComboBox* combo, int none) {
    return combo->currentIndex() < 0 ? none : static_cast<int>(ui::GetItemData(combo, combo->currentIndex()));
}

}  // namespace

OnvifVideoSetup::OnvifVideoSetup(int pageId, setup::CMainDialog* owner)
    : CProfileChoicePage(pageId, VideoTemplate(), owner) {
    // Covers a codec picked in the list; ShowProfile calls the same handler itself after filling
    // the list.
    Bind(kIdCodec, ui::kSelChange, [this] { OnCodecChanged(); });
}

// Both go together: without them SaveSetup refuses to write and OnCodecChanged blanks the
// controls.
void OnvifVideoSetup::Forget() {
    configuration_.reset();
    options_.reset();
}

// The profile must have a video encoder configuration, as it is dereferenced unchecked. When the
// options can't be read, this returns false before touching the kept copies or the controls.
bool OnvifVideoSetup::ShowProfile(const tt__Profile& profile) {
    const tt__VideoEncoderConfiguration& configuration = *profile.VideoEncoderConfiguration;
    _trt__GetVideoEncoderConfigurationOptionsResponse* response = nullptr;
    if (Onvif().GetVideoEncoderConfigurationOptions(configuration.token.c_str(), profile.token.c_str(),
                                                    response) != 0 ||
        !response)
        return false;
    // This copy stays as loaded while the user edits. It is the base that SaveSetup compares
    // against, so edits must not be written into it.
    configuration_ = configuration;
    options_ = response->Options;
    auto* codecs = Item<QComboBox>(kIdCodec);
    codecs->clear();
    int selected = -1;
    // Adds a codec only if the device has options for it, and remembers the row of the configured
    // one.
    const auto offer = [&](bool offered, const char* text, int codec) {
        if (!offered) return;
        const int row = ui::AddString(codecs, QString::fromLatin1(text), codec);
        if (codec == configuration.Encoding) selected = row;
    };
    offer(options_->H264.has_value(), "H264", tt__VideoEncoding__H264);
    offer(options_->MPEG4.has_value(), "MPEG4", tt__VideoEncoding__MPEG4);
    offer(options_->JPEG.has_value(), "MJPEG", tt__VideoEncoding__JPEG);
    // If the configured codec is not offered, selected is still -1: OnCodecChanged then blanks the
    // page, and a save fails until the user picks a codec.
    ui::SetCurSel(codecs, selected);
    OnCodecChanged();
    return true;
}

int OnvifVideoSetup::Codec() const {
    return VideoListValue(Item<QComboBox>(kIdCodec), -1);
}

// The pointer leads into options_, so it is valid only until that is reset or replaced. Null
// covers no options loaded, no codec selected (-1) and a codec the device does not offer.
const tt__VideoCodecOptions* OnvifVideoSetup::CodecOptions(int codec) const {
    if (!options_) return nullptr;
    switch (codec) {
        case tt__VideoEncoding__JPEG:
            return options_->JPEG ? &*options_->JPEG : nullptr;
        case tt__VideoEncoding__MPEG4:
            return options_->MPEG4 ? &*options_->MPEG4 : nullptr;
        case tt__VideoEncoding__H264:
            return options_->H264 ? &*options_->H264 : nullptr;
        default:
            return nullptr;
    }
}

// Refills everything that depends on the codec, always from configuration_ and not from earlier
// edits. If the device has H264 and the user picks MPEG4, the ranges' minimums appear; going back
// to H264 brings the loaded values back.
void OnvifVideoSetup::OnCodecChanged() {
    const int codec = Codec();
    const tt__VideoCodecOptions* options = CodecOptions(codec);
    if (!configuration_ || !options) {
        // No codec the options offer: nothing of another profile stays shown.
        for (int id : {kIdResolution, kIdEncoderProfile})
            Item<QComboBox>(id)->clear();
        for (int id : {kIdQuality, kIdQualityRange, kIdFrameRate, kIdFrameRateRange, kIdBitrate, kIdGov,
                       kIdGovRange, kIdInterval, kIdIntervalRange})
            SetDlgItemText(id, QString());
        return;
    }
    const tt__VideoEncoderConfiguration& c = *configuration_;
    // The loaded values belong to the configured codec, so for another one they are not offered as
    // a starting point.
    const bool changed = codec != c.Encoding;
    const bool jpeg = codec == tt__VideoEncoding__JPEG;
    EnableDlgItem(kIdEncoderProfile, !jpeg);
    EnableDlgItem(kIdGov, !jpeg);
    FillResolutions(*options, changed);
    // No value (a changed codec, a member the device lacks): the range's minimum.
    using Shown = std::optional<int>;
    const Shown none;
    // The quality range comes from the general options, unlike the other ranges, which belong to
    // the codec.
    ShowRange(kIdQuality, kIdQualityRange, "[%d...%d]", options_->QualityRange,
              changed ? none : Shown(static_cast<int>(c.Quality)), true);
    // The edit holds whole numbers: a fractional quality shows cut and goes back exactly until edited.
    qualityShown_ = changed ? std::optional<QString>() : GetDlgItemText(kIdQuality);
    ShowRange(kIdFrameRate, kIdFrameRateRange, "[%d...%d fps]", options->FrameRateRange,
              changed || !c.RateControl ? none : Shown(c.RateControl->FrameRateLimit), true);
    // Read back after ShowRange, so it holds the text really on screen. TakeControls compares
    // against it to detect an edit; left empty, it differs from any text, and the shown value is
    // then taken.
    frameRateShown_ = changed || !c.RateControl ? std::optional<QString>() : GetDlgItemText(kIdFrameRate);
    SetDlgItemText(kIdBitrate, c.RateControl ? QString::number(c.RateControl->BitrateLimit) : QString());
    if (jpeg) {
        // JPEG has neither: the greyed controls show nothing rather than the previous profile's values.
        Item<QComboBox>(kIdEncoderProfile)->clear();
        SetDlgItemText(kIdGov, QString());
        SetDlgItemText(kIdGovRange, QString());
    } else {
        FillEncoderProfiles(codec, *options, changed);
        // Filled only from the part that matches the codec; otherwise it stays empty and the
        // range's minimum is shown.
        Shown gov;
        if (codec == tt__VideoEncoding__MPEG4 && c.MPEG4) gov = c.MPEG4->GovLength;
        if (codec == tt__VideoEncoding__H264 && c.H264) gov = c.H264->GovLength;
        ShowRange(kIdGov, kIdGovRange, "[%d...%d]", options->GovLengthRange, changed ? none : gov, false);
    }
    ShowRange(kIdInterval, kIdIntervalRange, "[%d...%d]", options->EncodingIntervalRange,
              changed || !c.RateControl ? none : Shown(c.RateControl->EncodingInterval), false);
}

// Sets an edit and its range label together. An absent range disables the edit, which TakeControls
// and SaveSetup read as a sign to leave that member alone.
void OnvifVideoSetup::ShowRange(int edit, int label, const char* format,
                                const std::optional<tt__IntRange>& range, std::optional<int> value,
                                bool clampShown) {
    EnableDlgItem(edit, range.has_value());
    if (!range) {
        // Greyed, it shows nothing rather than another profile's value.
        SetDlgItemText(edit, QString());
        SetDlgItemText(label, QString());
        return;
    }
    // The format must hold exactly two %d, minimum first: "[%d...%d fps]" with 1 and 30 gives
    // "[1...30 fps]".
    SetDlgItemText(label, QString::asprintf(format, range->Min, range->Max));
    const int shown = value.value_or(range->Min);
    auto* number = Item<setup::CNumEdit>(edit);
    // clampShown decides the order: when set, the number goes in first and the new range is
    // applied to it afterwards; otherwise the range is in place before the number.
    if (!clampShown) number->SetRange(range->Min, range->Max);
    SetDlgItemInt(edit, shown);
    if (clampShown) number->SetRange(range->Min, range->Max);
}

void OnvifVideoSetup::FillResolutions(const tt__VideoCodecOptions& options, bool changed) {
    auto* list = Item<QComboBox>(kIdResolution);
    list->clear();
    const std::optional<tt__VideoResolution>& current = configuration_->Resolution;
    // A configuration without a resolution gets an empty, disabled list, and TakeControls adds
    // none to it.
    list->setEnabled(current.has_value());
    if (!current) return;
    // A changed codec starts on the first resolution offered. For the configured codec only an
    // exact match is selected; without one the selection stays at -1 and TakeControls keeps the
    // loaded resolution.
    int selected = changed && !options.ResolutionsAvailable.empty() ? 0 : -1;
    for (const tt__VideoResolution& r : options.ResolutionsAvailable) {
        const int row =
            ui::AddString(list, QString::asprintf("%d x %d", r.Width, r.Height), ResolutionData(r));
        if (!changed && r.Width == current->Width && r.Height == current->Height) selected = row;
    }
    ui::SetCurSel(list, selected);
}

void OnvifVideoSetup::FillEncoderProfiles(int codec, const tt__VideoCodecOptions& options, bool changed) {
    auto* list = Item<QComboBox>(kIdEncoderProfile);
    list->clear();
    const tt__VideoEncoderConfiguration& c = *configuration_;
    std::optional<int> current;
    if (codec == tt__VideoEncoding__MPEG4 && c.MPEG4) current = c.MPEG4->Mpeg4Profile;
    if (codec == tt__VideoEncoding__H264 && c.H264) current = c.H264->H264Profile;
    int selected = -1;
    for (const auto& [value, text] : OfferedProfiles(codec, options)) {
        const int row = ui::AddString(list, QString::fromLatin1(text), value);
        if (!changed && current && *current == value) selected = row;
    }
    // The first profile is chosen only when there is no current value to respect. A current
    // profile that isn't offered leaves the list unselected, so a save doesn't silently replace
    // it.
    if ((changed || !current) && list->count() > 0) selected = 0;
    ui::SetCurSel(list, selected);
}

// Makes the codec parts of c fit the new codec: the matching part exists and the other is gone. A
// failed allocation returns false before c is altered. Whatever is neither JPEG nor MPEG4 is
// treated as H264, so the caller must check the codec's range first.
bool OnvifVideoSetup::SwitchCodec(tt__VideoEncoderConfiguration& c, int codec) {
    if (codec == tt__VideoEncoding__JPEG) {
        c.H264.reset();
        c.MPEG4.reset();
    } else if (codec == tt__VideoEncoding__MPEG4) {
        tt__Mpeg4Configuration* part = nullptr;
        // An MPEG4 part already present is kept and nothing is allocated; part is dereferenced
        // below only when the allocation was made and succeeded.
        if (!c.MPEG4 && (Onvif().AllocMPEG4Configuration(part) != 0 || !part)) return false;
        if (!c.MPEG4) c.MPEG4 = *part;
        c.H264.reset();
    } else {
        tt__H264Configuration* part = nullptr;
        if (Onvif().AllocH264Configuration(part) != 0 || !part) return false;
        c.H264 = *part;
        c.MPEG4.reset();
    }
    c.Encoding = static_cast<tt__VideoEncoding>(codec);
    // The text described the previous codec.
    c.EncodingText.clear();
    return true;
}

// Writes the controls into c, which must already have been switched to codec: a part that is
// missing is skipped, not created.
void OnvifVideoSetup::TakeControls(tt__VideoEncoderConfiguration& c, int codec) const {
    const auto* resolutions = Item<QComboBox>(kIdResolution);
    if (c.Resolution && resolutions->currentIndex() >= 0)
        c.Resolution = DataResolution(ui::GetItemData(resolutions, resolutions->currentIndex()));
    // A greyed edit shows nothing of the device's: its member stays as loaded.
    const auto filled = [this](int id) { return GetDlgItem(id)->isEnabled(); };
    // Compares texts, not numbers. A quality of 4.5 is shown as 4 and stays 4.5 while the text is
    // still 4; typing 5 stores 5.
    if (filled(kIdQuality) && GetDlgItemText(kIdQuality) != qualityShown_)
        c.Quality = static_cast<float>(GetDlgItemInt(kIdQuality));
    // A rate brought into the range for display is not an edit: if the device holds 60 and the
    // options end at 30, c keeps 60, so the comparison in SaveSetup sees no change by the user.
    if (c.RateControl && filled(kIdFrameRate) && GetDlgItemText(kIdFrameRate) != frameRateShown_)
        c.RateControl->FrameRateLimit = GetDlgItemInt(kIdFrameRate);
    if (c.RateControl && filled(kIdInterval)) c.RateControl->EncodingInterval = GetDlgItemInt(kIdInterval);
    // -1 when nothing is selected, in which case the loaded encoder profile stays.
    const int profile = VideoListValue(Item<QComboBox>(kIdEncoderProfile), -1);
    const bool gov = filled(kIdGov);
    if (codec == tt__VideoEncoding__MPEG4 && c.MPEG4) {
        if (profile >= 0) c.MPEG4->Mpeg4Profile = static_cast<tt__Mpeg4Profile>(profile);
        if (gov) c.MPEG4->GovLength = GetDlgItemInt(kIdGov);
    }
    if (codec == tt__VideoEncoding__H264 && c.H264) {
        if (profile >= 0) c.H264->H264Profile = static_cast<tt__H264Profile>(profile);
        if (gov) c.H264->GovLength = GetDlgItemInt(kIdGov);
    }
}

// Each early return comes before the write, so a refused, failed or conflicting save sends nothing
// to the device.
int OnvifVideoSetup::SaveSetup() {
    if (!configuration_ || !options_) return RefuseUnloaded();
    // The range check relies on the codec constants lying between JPEG and H264; it also catches
    // the -1 of an empty selection.
    const int codec = Codec();
    // No codec chosen (the device's is not offered): nothing can be written.
    if (codec < tt__VideoEncoding__JPEG || codec > tt__VideoEncoding__H264) return FinishSave(false);
    // Works on a copy, leaving the base intact for the comparison and for another attempt.
    tt__VideoEncoderConfiguration c = *configuration_;
    if (codec != c.Encoding && !SwitchCodec(c, codec)) return FinishSave(false);
    TakeControls(c, codec);
    // What the user left goes as the device holds it now.
    int unread = 0;
    // Read after the controls are taken and just before the merge, to keep the time in which
    // another client's change could slip in short.
    const std::optional<tt__Profile> now = ReadChosenProfile(&unread);
    if (unread) return RefuseUnread(unread);
    // A different token means the profile now uses another encoder configuration, and the edits
    // were made against the old one.
    if (!now || !now->VideoEncoderConfiguration || now->VideoEncoderConfiguration->token != c.token)
        return FinishSave(false);
    const VideoConfig& theirs = *now->VideoEncoderConfiguration;
    QStringList conflicts;
    if (!MergeUnits(c, *configuration_, theirs, Units(), conflicts).isEmpty())
        return TakeProfileConflict(conflicts);
    // Starting from the device's current state carries over what the page doesn't edit, such as
    // the bit rate. If the user changed only the quality while another client changed the GOV
    // size, both changes survive.
    VideoConfig merged = theirs;
    TakeEdited(merged, c, *configuration_, &VideoConfig::Quality);
    std::vector<UnitMember<VideoConfig>> codecUnit = Units();
    // Quality has been handled above, so only the members of the codec unit remain to decide whose
    // unit is taken.
    std::erase_if(codecUnit, [](const UnitMember<VideoConfig>& m) { return m.unit != kVideoCodecUnit; });
    // Conflicts have already led to a return above, so this list is only there to satisfy the
    // call.
    QStringList none;
    const UnitTake take = MergeUnitInto(merged, c, *configuration_, theirs, codecUnit, TakeVideoCodec, none);
    // The unit goes as the page shows it: a frame rate the device holds outside the options (which the
    // device may refuse back) goes as shown, brought into them.
    if (take == UnitTake::kMine && merged.RateControl && GetDlgItem(kIdFrameRate)->isEnabled())
        merged.RateControl->FrameRateLimit = GetDlgItemInt(kIdFrameRate);
    return FinishSave(Onvif().SetVideoEncoderConfiguration(merged) == 0);
}

}  // namespace dravent
