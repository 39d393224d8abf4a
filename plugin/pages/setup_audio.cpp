/*
 * Shows a device's audio settings and turns the controls back into a set query, in two forms
 * chosen by the build. The constructor picks the dialog template and binds the check boxes,
 * OnInitDialog fills the lists, LoadSetup shows the device's reply and MakeSetupQuery reads the
 * controls. The Ostrel form has fewer controls and takes its own path through filling, showing and
 * reading. The click handlers also serve as the rules run after a load: they read the check boxes
 * to decide what is usable, so the values must be shown before they are called.
 */
#include "plugin/pages/setup_audio.h"

#include "platform/ui/controls.h"
#include "plugin/framework/device_choice.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/number_lists.h"
#include "plugin/framework/option_tables.h"

#include <QGroupBox>
#include <QLayout>

#include <algorithm>
#include <span>

namespace setup {

namespace {

// Each row pairs the text in the list with the value exchanged with the device.
constexpr OptionRow kG711Codecs[] = {{u"G.711 u-law", u"G711U"}, {u"G.711 A-law", u"G711A"}};
constexpr OptionRow kG726Codecs[] = {{u"G726", u"G726"}};
constexpr OptionRow kInputs[] = {{u"Internal Amp", u"0"}, {u"External Amp", u"1"}};

constexpr int kG726Bitrates[] = {16, 24, 32, 40};
constexpr int kG711Bitrates[] = {64};
constexpr int kInputVolumes[] = {12, 9, 6, 3, 0, -3, -6, -9, -12};
constexpr int kOutputVolumes[] = {9, 6, 3, 0, -3, -6, -9, -12, -15, -18, -21, -24};
constexpr int kBuiltInInputVolumes[] = {0, 6, 12, 18};
constexpr int kBuiltInOutputVolumes[] = {0, -8, -16, -24, -32, -40, -48, -56};

// The rows of one build's audio lists: by model family (0, then 1 and 2),
// and the volume steps of devices with and without built-in audio.
struct AudioLists {
    OptionTable familyZeroCodecs;
    NumberTable familyZeroBitrates;
    OptionTable codecs;
    NumberTable bitrates;
    NumberTable inputVolumes;
    NumberTable outputVolumes;
    NumberTable builtInInputVolumes;
    NumberTable builtInOutputVolumes;
};

// Filled by position, so the order must match the members of AudioLists. Six of the eight are
// number tables, and swapping two of those still compiles but puts the wrong steps in a list.
constexpr AudioLists kLists{
    kG726Codecs,   kG726Bitrates,  kG711Codecs,          kG711Bitrates,
    kInputVolumes, kOutputVolumes, kBuiltInInputVolumes, kBuiltInOutputVolumes,
};

const AudioLists& AudioPageLists() {
    return kLists;
}

// The Ostrel build: both G.711 codecs always, and volume steps shown and sent as texts.
constexpr const char* kOstrelInputVolumes[] = {"-21.00", "-15.75", "-10.50", "-5.25", "0.00",
                                               "5.25",   "10.50",  "15.75",  "21.00"};
constexpr const char* kOstrelOutputVolumes[] = {"-18.1", "-12.0", "-6.0", "0.0", "2.0", "4.0", "6.0"};
// The controls taken out of the Ostrel template. Code that runs in that build must not look them
// up, which is why the handlers test ostrel_ before touching the input list.
constexpr int kOstrelControlIds[] = {CSetupAudio::kIdBitrate, CSetupAudio::kIdInputLabel,
                                     CSetupAudio::kIdInput, CSetupAudio::kIdAuto};

void AppendTexts(QComboBox* list, std::span<const char* const> texts) {
    for (const char* text : texts)
        ui::InsertString(list, list->count(), QString::fromLatin1(text));
}

// The formats make the shown text from the number: -3 reads "-3dB" and 64 reads "64kbps".
constexpr const char* kVolumeFormat = "%ddB";
constexpr const char* kBitrateFormat = "%dkbps";

// The Ostrel build's template has no bit rate, input or automatic gain.
ui::DialogTemplate AudioTemplate(bool ostrel) {
    using ui::Ctl;
    ui::DialogTemplate tpl{
        CSetupAudio::kTemplateId,
        QString(),
        0,
        0,
        {
            {2057, Ctl::Group, QStringLiteral("Audio Setting")},
            {CSetupAudio::kIdEnable, Ctl::Check, QStringLiteral("Enable audio")},
            {-1, Ctl::Static, QStringLiteral("Compression Type")},
            {CSetupAudio::kIdCodec, Ctl::Combo},
            {-1, Ctl::Static, QStringLiteral("Sample rate")},
            {CSetupAudio::kIdSampleRate, Ctl::Combo},
            {-1, Ctl::Static, QStringLiteral("Sound bitrate")},
            {CSetupAudio::kIdBitrate, Ctl::Combo},
            {CSetupAudio::kIdFullDuplex, Ctl::Check, QStringLiteral("Enable full duplex")},
            {2058, Ctl::Group, QStringLiteral("Audio Input")},
            {CSetupAudio::kIdInputLabel, Ctl::Static, QStringLiteral("Input")},
            {CSetupAudio::kIdInput, Ctl::Combo},
            {-1, Ctl::Static, QStringLiteral("Input volume")},
            {CSetupAudio::kIdInputVolume, Ctl::Combo},
            {CSetupAudio::kIdInputMute, Ctl::Check, QStringLiteral("Mute")},
            {CSetupAudio::kIdAuto, Ctl::Check, QStringLiteral("Auto"), {}, ui::kHidden},
            {2059, Ctl::Group, QStringLiteral("Audio Output")},
            {-1, Ctl::Static, QStringLiteral("Output volume")},
            {CSetupAudio::kIdOutputVolume, Ctl::Combo},
            {CSetupAudio::kIdOutputMute, Ctl::Check, QStringLiteral("Mute")},
        },
    };
    // The labels share the id -1, so the bit rate's label cannot be dropped by id and is found by
    // its text. If that text changes in the template above, it must change here too, or the label
    // stays behind without its list.
    if (ostrel) {
        const auto absent = [](const ui::ControlSpec& c) {
            return std::ranges::count(kOstrelControlIds, c.id) > 0;
        };
        std::erase_if(tpl.controls, absent);
        // The bit rate's label goes with its list.
        std::erase_if(tpl.controls, [](const ui::ControlSpec& c) { return c.text == u"Sound bitrate"; });
    }
    return tpl;
}

}  // namespace

// The base class is built before ostrel_ is set, so the template argument asks the owner for the
// build instead of reading the member.
CSetupAudio::CSetupAudio(int pageId, CMainDialog* owner)
    : CSetupInterface(pageId, AudioTemplate(owner->Build() == PluginBuild::Ostrel), owner),
      ostrel_(owner->Build() == PluginBuild::Ostrel) {
    // A codec goes with its sample and bit rates; a gain with its mute; an input with its automatic
    // choice.
    const auto key = [](const char* name) { return QString::fromLatin1(name); };
    KeepGroups({
        {{key("snd1_enable")}, QStringLiteral("Enable audio"), {kIdEnable}},
        {{key("snd1_codec"), key("snd1_samplerate"), key("snd1_bitrate")},
         QStringLiteral("Codec"),
         {kIdCodec, kIdSampleRate, kIdBitrate}},
        {{key("snd1_in_gain"), key("snd1_in_mute")},
         QStringLiteral("Input volume"),
         {kIdInputVolume, kIdInputMute}},
        {{key("snd1_out_gain"), key("snd1_out_mute")},
         QStringLiteral("Output volume"),
         {kIdOutputVolume, kIdOutputMute}},
        {{key("snd1_in"), key("snd1_in_auto")}, QStringLiteral("Input"), {kIdInput, kIdAuto}},
        {{key("snd1_2way")}, QStringLiteral("Enable full duplex"), {kIdFullDuplex}},
    });
    Bind(kIdEnable, ui::kClicked, [this] { OnEnableClicked(); });
    Bind(kIdInputMute, ui::kClicked, [this] { OnInputMuteClicked(); });
    Bind(kIdOutputMute, ui::kClicked, [this] { OnOutputMuteClicked(); });
    // The Ostrel template has no automatic gain box, and full duplex governs no other control
    // there, so neither gets a handler.
    if (ostrel_) return;
    Bind(kIdFullDuplex, ui::kClicked, [this] { OnFullDuplexClicked(); });
    Bind(kIdAuto, ui::kClicked, [this] { OnAutoClicked(); });
}

// Builds the page, then replaces its codec, sample rate and bit rate lists when the configured
// codec is a G.711 one. This matters for model family 0, whose lists otherwise offer only G726 and
// could not show such a codec.
CSetupInterface* CSetupAudio::Make(int pageId, CMainDialog* owner) {
    auto* page = static_cast<CSetupAudio*>(MakePage<CSetupAudio>(pageId, owner));
    const QString& codec = owner->Config().snd1Codec;
    if (codec == u"G711A" || codec == u"G711U") page->FillG711Lists();
    return page;
}

bool CSetupAudio::OnInitDialog() {
    CSetupInterface::OnInitDialog();
    // This branch returns before the bit rate and input lists are filled, since the Ostrel
    // template has neither.
    if (ostrel_) {
        FillOptionList(Item<QComboBox>(kIdCodec), kG711Codecs);
        auto* sampleRate = Item<QComboBox>(kIdSampleRate);
        ui::InsertString(sampleRate, 0, QStringLiteral("8KHz"), 8000);
        ui::SetCurSel(sampleRate, 0);
        AppendTexts(Item<QComboBox>(kIdInputVolume), kOstrelInputVolumes);
        AppendTexts(Item<QComboBox>(kIdOutputVolume), kOstrelOutputVolumes);
        return true;
    }
    const AudioLists& lists = AudioPageLists();
    // Family 0 gets G726 at 16 to 40 kbps; the others get the two G.711 codecs at 64 kbps.
    const bool familyZero = Owner()->Config().modelFamily == 0;
    FillOptionList(Item<QComboBox>(kIdCodec), familyZero ? lists.familyZeroCodecs : lists.codecs);
    AppendNumbers(Item<QComboBox>(kIdBitrate), familyZero ? lists.familyZeroBitrates : lists.bitrates,
                  kBitrateFormat);
    auto* sampleRate = Item<QComboBox>(kIdSampleRate);
    // The entry carries 8000 as its number beside the text "8KHz"; the number is what is matched
    // against the device's rate.
    ui::InsertString(sampleRate, 0, QStringLiteral("8KHz"), 8000);
    ui::SetCurSel(sampleRate, 0);
    FillOptionList(Item<QComboBox>(kIdInput), kInputs);
    // The volume lists are filled in just one of the two branches. Filling appends, so running
    // both would leave two sets of steps in one list.
    if (Owner()->HasOption(QStringLiteral("INNER_AUD"))) {
        UseBuiltInAudioLayout();
    } else {
        AppendNumbers(Item<QComboBox>(kIdInputVolume), lists.inputVolumes, kVolumeFormat);
        AppendNumbers(Item<QComboBox>(kIdOutputVolume), lists.outputVolumes, kVolumeFormat);
    }
    return true;
}

// Hides the input choice and the input mute, puts the automatic gain box where the mute was, and
// fills the volume lists with the built-in steps. It runs once, from OnInitDialog, while those
// lists are still empty.
void CSetupAudio::UseBuiltInAudioLayout() {
    // The built-in amplifier has one input; its gain can follow the sound.
    for (int id : {kIdInputMute, kIdInputLabel, kIdInput})
        ShowDlgItem(id, false);
    QWidget* mute = GetDlgItem(kIdInputMute);
    QWidget* automatic = GetDlgItem(kIdAuto);
    // The automatic box leaves its old cell first, so that the layout does not hold it twice.
    // replaceWidget returns the item that held the mute box, and the caller has to delete it. The
    // mute box itself stays as a hidden child, so its state can still be loaded and sent.
    if (QLayout* box = mute->parentWidget()->layout()) {
        box->removeWidget(automatic);
        delete box->replaceWidget(mute, automatic);
    } else {
        automatic->setGeometry(mute->geometry());
    }
    ShowDlgItem(kIdAuto, true);
    AppendNumbers(Item<QComboBox>(kIdInputVolume), AudioPageLists().builtInInputVolumes, kVolumeFormat);
    AppendNumbers(Item<QComboBox>(kIdOutputVolume), AudioPageLists().builtInOutputVolumes, kVolumeFormat);
}

// Each list is cleared first because filling only appends. Clearing also drops the selection, so
// the single sample rate is selected again. The input and volume lists do not depend on the codec
// and keep their rows.
void CSetupAudio::FillG711Lists() {
    auto* codecs = Item<QComboBox>(kIdCodec);
    codecs->clear();
    FillOptionList(codecs, kG711Codecs);
    auto* sampleRate = Item<QComboBox>(kIdSampleRate);
    sampleRate->clear();
    ui::InsertString(sampleRate, 0, QStringLiteral("8KHz"), 8000);
    ui::SetCurSel(sampleRate, 0);
    auto* bitrates = Item<QComboBox>(kIdBitrate);
    bitrates->clear();
    AppendNumbers(bitrates, kG711Bitrates, kBitrateFormat);
}

// Returns 0 with the controls unchanged when no reply could be read, and 1 once the values are
// shown and the rules have been applied.
int CSetupAudio::LoadSetup() {
    SetCgiPath(QStringLiteral("/audio/audio.php"));
    SetupReply reply;
    if (!LoadReply(reply)) return 0;
    if (ostrel_) {
        ShowOstrelReply(reply);
        return 1;
    }
    ShowCheck(kIdEnable, reply.Text("snd1_enable"));
    ShowDeviceOption(Item<QComboBox>(kIdCodec), reply.Text("snd1_codec"));
    // The one rate the list offers stands for a device that names none.
    if (reply.Has("snd1_samplerate"))
        ShowDeviceNumber(Item<QComboBox>(kIdSampleRate), reply.Text("snd1_samplerate"));
    ShowDeviceNumber(Item<QComboBox>(kIdBitrate), reply.Text("snd1_bitrate"));
    ShowDeviceOption(Item<QComboBox>(kIdInput), reply.Text("snd1_in"));
    ShowDeviceNumber(Item<QComboBox>(kIdInputVolume), reply.Text("snd1_in_gain"));
    ShowDeviceNumber(Item<QComboBox>(kIdOutputVolume), reply.Text("snd1_out_gain"));
    ShowCheck(kIdInputMute, reply.Text("snd1_in_mute"));
    ShowCheck(kIdOutputMute, reply.Text("snd1_out_mute"));
    ShowCheck(kIdFullDuplex, reply.Text("snd1_2way"));
    // Runs after the mute and duplex boxes are set, because it reads them; called earlier it would
    // apply the rules to the previous state.
    OnEnableClicked();
    // Without its box the automatic gain goes back as the device has it.
    ShowCheck(kIdAuto, reply.Text("snd1_in_auto"));
    // Comes after OnEnableClicked, whose mute rule may just have enabled the input volume that an
    // automatic gain has to disable again. isHidden asks whether the box itself was hidden;
    // isVisible would also be false while the page is not on screen yet.
    if (!GetDlgItem(kIdAuto)->isHidden()) OnAutoClicked();
    return 1;
}

// Shows the reply in the Ostrel controls and passes over the bit rate, input and automatic gain,
// for which there is no control. As in LoadSetup, the enabling rules come last.
void CSetupAudio::ShowOstrelReply(const SetupReply& reply) {
    ShowCheck(kIdEnable, reply.Text("snd1_enable"));
    // A codec or rate the lists do not offer shows none and goes back as it came.
    ShowDeviceOption(Item<QComboBox>(kIdCodec), reply.Text("snd1_codec"));
    // A device that names no rate is taken as 8000 and selects row 0. A rate such as 16000 selects
    // no row and is handed over as text, so that the next query can return it.
    const QString rate =
        reply.Has("snd1_samplerate") ? reply.Text("snd1_samplerate") : QStringLiteral("8000");
    ShowDeviceChoice(Item<QComboBox>(kIdSampleRate), rate == u"8000" ? 0 : -1, rate);
    for (const auto& [id, key] :
         {std::pair{kIdInputVolume, "snd1_in_gain"}, std::pair{kIdOutputVolume, "snd1_out_gain"}})
        ShowDeviceTextRow(Item<QComboBox>(id), reply.Text(key), reply.Text(key));
    ShowCheck(kIdInputMute, reply.Text("snd1_in_mute"));
    ShowCheck(kIdOutputMute, reply.Text("snd1_out_mute"));
    ShowCheck(kIdFullDuplex, reply.Text("snd1_2way"));
    OnEnableClicked();
}

QString CSetupAudio::OstrelQuery() const {
    const auto state = [this](int id) { return CheckText(id); };
    // The list has a single entry, so the row number does not matter and any selected row means
    // 8000.
    const QString rate =
        DeviceChoiceValue(Item<QComboBox>(kIdSampleRate), [](int) { return QStringLiteral("8000"); });
    // The text is built in two parts, each numbered from %1. Every part fills its places in one
    // arg call, so a "%" in a device's value is not taken for a place still to fill.
    return QStringLiteral("app=set&snd1_enable=%1&snd1_codec=%2&snd1_samplerate=%3")
               .arg(state(kIdEnable), DeviceOptionValue(Item<QComboBox>(kIdCodec)), rate) +
           QStringLiteral("&snd1_in_gain=%1&snd1_in_mute=%2&snd1_out_gain=%3&snd1_out_mute=%4&snd1_2way=%5")
               .arg(DeviceTextRowValue(Item<QComboBox>(kIdInputVolume)), state(kIdInputMute),
                    DeviceTextRowValue(Item<QComboBox>(kIdOutputVolume)), state(kIdOutputMute),
                    state(kIdFullDuplex));
}

// Sends the whole set of keys whatever is enabled: with audio off, the codec, gains and mutes
// still go out as the controls hold them. Hidden boxes are read too, so their loaded state goes
// back to the device.
bool CSetupAudio::MakeSetupQuery(QString& query) {
    if (ostrel_) {
        query = OstrelQuery();
        return true;
    }
    query = SetQuery({{QStringLiteral("snd1_enable"), CheckText(kIdEnable)},
                      {QStringLiteral("snd1_codec"), DeviceOptionValue(Item<QComboBox>(kIdCodec))},
                      {QStringLiteral("snd1_samplerate"), DeviceNumberValue(Item<QComboBox>(kIdSampleRate))},
                      {QStringLiteral("snd1_bitrate"), DeviceNumberValue(Item<QComboBox>(kIdBitrate))},
                      {QStringLiteral("snd1_in_gain"), DeviceNumberValue(Item<QComboBox>(kIdInputVolume))},
                      {QStringLiteral("snd1_in_mute"), CheckText(kIdInputMute)},
                      {QStringLiteral("snd1_out_gain"), DeviceNumberValue(Item<QComboBox>(kIdOutputVolume))},
                      {QStringLiteral("snd1_out_mute"), CheckText(kIdOutputMute)},
                      {QStringLiteral("snd1_in"), DeviceOptionValue(Item<QComboBox>(kIdInput))},
                      {QStringLiteral("snd1_in_auto"), CheckText(kIdAuto)},
                      {QStringLiteral("snd1_2way"), CheckText(kIdFullDuplex)}});
    return true;
}

void CSetupAudio::OnEnableClicked() {
    const bool on = Checked(kIdEnable);
    if (ostrel_) {
        // Full duplex has no rule of its own here.
        for (int id : {kIdCodec, kIdSampleRate, kIdInputVolume, kIdOutputVolume, kIdInputMute, kIdOutputMute,
                       kIdFullDuplex})
            EnableDlgItem(id, on);
        // Both calls return at once while audio is off, so the volume lists stay disabled; with
        // audio on they disable the volume of a muted side.
        OnInputMuteClicked();
        OnOutputMuteClicked();
        return;
    }
    for (int id : {kIdCodec, kIdSampleRate, kIdBitrate, kIdInput, kIdInputVolume, kIdOutputVolume,
                   kIdInputMute, kIdOutputMute, kIdAuto, kIdFullDuplex})
        EnableDlgItem(id, on);
    // With audio off everything stays disabled. Going on would break that, since
    // OnFullDuplexClicked does not check the enable box and could enable the output mute again.
    if (!on) return;
    // The automatic gain keeps its own effect until it is clicked or the page reloads.
    OnInputMuteClicked();
    OnOutputMuteClicked();
    // Full duplex comes last because it overrules the output mute: without duplex, the output
    // volume that the line above may have enabled is disabled again.
    OnFullDuplexClicked();
}

// Muting disables the input choice and its volume but leaves the mute box usable, so that it can
// be undone. While audio is off it does nothing, as OnEnableClicked has disabled these controls.
void CSetupAudio::OnInputMuteClicked() {
    if (!Checked(kIdEnable)) return;
    const bool live = !Checked(kIdInputMute);
    if (!ostrel_) EnableDlgItem(kIdInput, live);
    EnableDlgItem(kIdInputVolume, live);
}

void CSetupAudio::OnOutputMuteClicked() {
    if (!Checked(kIdEnable)) return;
    EnableDlgItem(kIdOutputVolume, !Checked(kIdOutputMute));
}

// Without duplex both output controls are disabled. With it the mute box is usable and the volume
// follows it: duplex on and mute checked leaves the volume disabled.
void CSetupAudio::OnFullDuplexClicked() {
    const bool duplex = Checked(kIdFullDuplex);
    EnableDlgItem(kIdOutputMute, duplex);
    if (duplex)
        OnOutputMuteClicked();
    else
        EnableDlgItem(kIdOutputVolume, false);
}

// An automatic gain leaves no volume to choose, so the list is usable only while the box is
// unchecked. The selected step is kept and still sent.
void CSetupAudio::OnAutoClicked() {
    EnableDlgItem(kIdInputVolume, !Checked(kIdAuto));
}

}  // namespace setup
