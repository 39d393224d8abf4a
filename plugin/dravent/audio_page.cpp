/*
 * Shows one profile's audio encoder in three lists and writes the choice back. ShowProfile stores
 * the device's configuration and its options, then fills the codec list; OnCodecChanged derives
 * both rate lists from the selected codec. SaveSetup takes the chosen rows, reads the profile
 * again and merges the choice into what the device holds by then. The stored configuration serves
 * both as the fallback for lists without a choice and as the base of that merge, so it must stay
 * as loaded while the user edits.
 */
#include "plugin/dravent/audio_page.h"

#include "onvif/onvif_manage.h"
#include "platform/ui/controls.h"
#include "plugin/dravent/fresh_merge.h"

#include <QComboBox>

namespace dravent {

namespace {

using AudioPage = OnvifAudioSetup;

// Indexed by the Encoding value, so the order matters: 0 gives G711, 2 gives AAC. The range checks
// on Encoding in this file must follow the length of this table.
constexpr const char* kAudioCodecTexts[] = {"G711", "G726", "AAC"};

// An Encoding outside 0 to 2 has no entry in the table and shows the text the device sent.
QString AudioCodecText(const tt__AudioEncoderConfiguration& c) {
    return c.Encoding >= 0 && c.Encoding < 3 ? QString::fromLatin1(kAudioCodecTexts[c.Encoding])
                                             : FromAnsi(c.EncodingText);
}

// The key that ties codec, bit rate and sample rate together; a member given another key would no
// longer belong to the same unit.
const QString kAudioCodecUnit = QStringLiteral("Codec");

}  // namespace

// The codec with its bit rate and sample rate: one unit.
const std::vector<UnitMember<tt__AudioEncoderConfiguration>>& OnvifAudioSetup::Units() {
    using A = tt__AudioEncoderConfiguration;
    static const std::vector<UnitMember<A>> members = {
        // The same codec by what it names: the device's text of a known one may vary.
        ShownMember<A>(kAudioCodecUnit, QStringLiteral("Codec"), AudioCodecText,
                       {QStringLiteral("Encoding")}),
        {kAudioCodecUnit,
         QStringLiteral("Bit Rate"),
         [](const A& a, const A& b) { return a.Bitrate == b.Bitrate; },
         [](const A& c) { return QString::number(c.Bitrate); },
         {QStringLiteral("Bitrate")}},
        {kAudioCodecUnit,
         QStringLiteral("Sample Rate"),
         [](const A& a, const A& b) { return a.SampleRate == b.SampleRate; },
         [](const A& c) { return QString::number(c.SampleRate); },
         {QStringLiteral("SampleRate")}},
    };
    return members;
}

namespace {

// Copies every field of the unit and nothing else, so the rest of out keeps its values. A field
// added to Units() needs its copy here too.
void TakeAudioCodec(tt__AudioEncoderConfiguration& out, const tt__AudioEncoderConfiguration& from) {
    out.Encoding = from.Encoding;
    out.EncodingText = from.EncodingText;
    out.Bitrate = from.Bitrate;
    out.SampleRate = from.SampleRate;
}

ui::DialogTemplate AudioTemplate() {
    using ui::Ctl;
    return ui::DialogTemplate{
        AudioPage::kTemplateId,
        QString(),
        410,
        120,
        {
            {-1, Ctl::Static, QStringLiteral("Media Profile"), {10, 12, 80, 8}},
            {AudioPage::kIdProfile, Ctl::Combo, {}, {100, 10, 150, 100}},
            {AudioPage::kIdCodecLabel, Ctl::Static, QStringLiteral("Codec"), {10, 32, 80, 8}},
            {AudioPage::kIdCodec, Ctl::Combo, {}, {100, 30, 150, 100}},
            {AudioPage::kIdBitrateLabel, Ctl::Static, QStringLiteral("Bit Rate"), {10, 52, 80, 8}},
            {AudioPage::kIdBitrate, Ctl::Combo, {}, {100, 50, 150, 100}},
            {AudioPage::kIdBitrateUnit, Ctl::Static, QStringLiteral("[bps]"), {256, 52, 40, 8}},
            {AudioPage::kIdSampleRateLabel, Ctl::Static, QStringLiteral("Sample Rate"), {10, 72, 80, 8}},
            {AudioPage::kIdSampleRate, Ctl::Combo, {}, {100, 70, 150, 100}},
            {AudioPage::kIdSampleRateUnit, Ctl::Static, QStringLiteral("Hz"), {256, 72, 40, 8}},
        },
    };
}

}  // namespace

OnvifAudioSetup::OnvifAudioSetup(int pageId, setup::CMainDialog* owner)
    : CProfileChoicePage(pageId, AudioTemplate(), owner) {
    // A combo sends kSelChange for the user's choice only, which is why ShowProfile calls
    // OnCodecChanged itself after selecting a row.
    Bind(kIdCodec, ui::kSelChange, [this] { OnCodecChanged(); });
}

// With both empty, OnCodecChanged does nothing and SaveSetup refuses, so values of an earlier
// profile cannot be written.
void OnvifAudioSetup::Forget() {
    configuration_.reset();
    options_.reset();
}

void OnvifAudioSetup::EnableCodec(bool on) {
    EnableDlgItem(kIdCodec, on);
    EnableDlgItem(kIdCodecLabel, on);
}

void OnvifAudioSetup::EnableBitrate(bool on) {
    for (int id : {kIdBitrate, kIdBitrateLabel, kIdBitrateUnit})
        EnableDlgItem(id, on);
}

void OnvifAudioSetup::EnableSampleRate(bool on) {
    for (int id : {kIdSampleRate, kIdSampleRateLabel, kIdSampleRateUnit})
        EnableDlgItem(id, on);
}

void OnvifAudioSetup::ShowNoProfile() {
    EnableCodec(false);
    EnableBitrate(false);
    EnableSampleRate(false);
}

// The profile must have an audio encoder configuration, the condition HasPart tests, because it is
// dereferenced unchecked. When the options cannot be read, it returns false before touching the
// stored state or the lists.
bool OnvifAudioSetup::ShowProfile(const tt__Profile& profile) {
    const tt__AudioEncoderConfiguration& configuration = *profile.AudioEncoderConfiguration;
    _trt__GetAudioEncoderConfigurationOptionsResponse* response = nullptr;
    if (Onvif().GetAudioEncoderConfigurationOptions(configuration.token.c_str(), profile.token.c_str(),
                                                    response) != 0 ||
        !response)
        return false;
    // Both copies must be in place before OnCodecChanged runs below, since it returns at once
    // while either is empty.
    configuration_ = configuration;
    options_ = response->Options;
    EnableCodec(true);
    auto* codecs = Item<QComboBox>(kIdCodec);
    codecs->clear();
    int selected = -1;
    for (const tt__AudioEncoderConfigurationOption& option : options_->Options) {
        // Skips codecs without a name in the table, which would be read out of bounds.
        if (option.Encoding < 0 || option.Encoding > 2) continue;
        // The row carries the encoding as its data because rows and encodings can differ: if the
        // device offers G711 and AAC, AAC sits in row 1 with data 2.
        const int row =
            ui::AddString(codecs, QString::fromLatin1(kAudioCodecTexts[option.Encoding]), option.Encoding);
        if (option.Encoding == configuration.Encoding) selected = row;
    }
    // Stays -1 when the device's own codec is not among the options; the codec list then shows no
    // row and OnCodecChanged greys both rates.
    ui::SetCurSel(codecs, selected);
    OnCodecChanged();
    return true;
}

int OnvifAudioSetup::Codec() const {
    const auto* codecs = Item<QComboBox>(kIdCodec);
    return codecs->currentIndex() < 0 ? -1
                                      : static_cast<int>(ui::GetItemData(codecs, codecs->currentIndex()));
}

void OnvifAudioSetup::FillRates(int id, const std::vector<int>& items, int current) {
    auto* list = Item<QComboBox>(id);
    list->clear();
    for (int item : items)
        ui::AddString(list, QString::number(item), item);
    // A rate loaded for another codec means nothing here, so a changed codec starts at the first
    // row. With items 32 and 64 and a loaded 64, the loaded codec selects row 1, a different one
    // row 0.
    const bool changed = Codec() != configuration_->Encoding;
    int row = changed && list->count() > 0 ? 0 : -1;
    for (int i = 0; !changed && i < list->count(); ++i)
        if (ui::GetItemData(list, i) == current) row = i;
    ui::SetCurSel(list, row);
}

void OnvifAudioSetup::OnCodecChanged() {
    if (!options_ || !configuration_) return;
    const int codec = Codec();
    const tt__AudioEncoderConfigurationOption* option = nullptr;
    // The first option of the selected codec counts; later ones for the same codec are ignored.
    // The pointer leads into options_, which must not be replaced while it is in use.
    for (const tt__AudioEncoderConfigurationOption& candidate : options_->Options)
        if (codec >= 0 && candidate.Encoding == codec) {
            option = &candidate;
            break;
        }
    // No codec selected, or none that matches: the rate lists keep their rows but are greyed, so
    // SaveSetup passes over them.
    if (!option) {
        EnableBitrate(false);
        EnableSampleRate(false);
        return;
    }
    // Without bit rates the old rows stay, greyed, and the sample rates keep their state.
    if (!option->BitrateList) {
        EnableBitrate(false);
        return;
    }
    EnableBitrate(true);
    FillRates(kIdBitrate, option->BitrateList->Items, configuration_->Bitrate);
    EnableSampleRate(option->SampleRateList.has_value());
    if (option->SampleRateList)
        FillRates(kIdSampleRate, option->SampleRateList->Items, configuration_->SampleRate);
}

int OnvifAudioSetup::SaveSetup() {
    // Nothing read, nothing to write back: never reported as saved.
    if (!configuration_) return RefuseUnloaded();
    // A working copy: configuration_ itself must keep the loaded values for the merge below.
    tt__AudioEncoderConfiguration configuration = *configuration_;
    // A list without a row, or greyed, sends what the device gave.
    const auto chosen = [this](int id, int loaded) {
        const auto* list = Item<QComboBox>(id);
        if (!list->isEnabled() || list->currentIndex() < 0) return loaded;
        return static_cast<int>(ui::GetItemData(list, list->currentIndex()));
    };
    configuration.Encoding = static_cast<tt__AudioEncoding>(chosen(kIdCodec, configuration.Encoding));
    configuration.Bitrate = chosen(kIdBitrate, configuration.Bitrate);
    configuration.SampleRate = chosen(kIdSampleRate, configuration.SampleRate);
    // What the user left goes as the device holds it now.
    int unread = 0;
    // A nonzero unread means the fresh read failed, which is reported apart from a profile that
    // was read but no longer fits.
    const std::optional<tt__Profile> now = ReadChosenProfile(&unread);
    if (unread) return RefuseUnread(unread);
    // The choice was made for one encoder configuration. If the profile is gone or now refers to a
    // configuration with another token, the save fails rather than change a different encoder.
    if (!now || !now->AudioEncoderConfiguration ||
        now->AudioEncoderConfiguration->token != configuration.token)
        return FinishSave(false);
    const tt__AudioEncoderConfiguration& theirs = *now->AudioEncoderConfiguration;
    // Starts from the device's present state, so fields outside the unit go back as they are now,
    // not as they were when loaded.
    tt__AudioEncoderConfiguration merged = theirs;
    QStringList conflicts;
    // Compares three states: the user's choice, the values loaded and the device's present ones. A
    // conflict ends the save before anything is sent.
    if (MergeUnitInto(merged, configuration, *configuration_, theirs, Units(), TakeAudioCodec, conflicts) ==
        UnitTake::kConflict)
        return TakeProfileConflict(conflicts);
    return FinishSave(Onvif().SetAudioEncoderConfiguration(merged) == 0);
}

}  // namespace dravent
