/*
 * Builds the sound page, fills its five lists and moves their picks between the device and the
 * controls. Four lists carry the device's own number with each entry, while the source list goes
 * by position. OnInitDialog must fill the lists before LoadSetup can pick from them, and
 * MakeSetupQuery reads the picks back the same way. The enable box decides both the greying and
 * how much a save sends.
 */
#include "plugin/wistra/setup_audio.h"

#include "platform/ui/controls.h"
#include "plugin/framework/number_lists.h"
#include "plugin/wistra/labelled_numbers.h"

#include <QComboBox>

namespace wistra {

namespace {

using ui::Ctl;

// The second value is the number exchanged with the device, not a position: picking "24KHz" stands
// for 5. Entries can change places, but a number must stay with its label.
constexpr LabelledNumber kAudioCompressions[] = {{"PCM 16-bits", 3}, {"PCM 8-bits", 4}};
constexpr LabelledNumber kAudioSampleRates[] = {{"12KHz", 2}, {"24KHz", 5}, {"48KHz", 8}};
// These have no numbers, so their order is what the device's value is matched against.
constexpr const char* kAudioSources[] = {"External microphone", "Internal microphone"};

// Cleared together at the start and greyed together by ApplyEnableRule; a list left out here would
// get neither.
constexpr int kAudioLists[] = {CSetupAudio::kIdCompression, CSetupAudio::kIdSampleRate,
                               CSetupAudio::kIdSource, CSetupAudio::kIdInputVolume,
                               CSetupAudio::kIdOutputVolume};

// No entry has a rectangle and the size is 0 by 0, so the order of the entries, with a label just
// before its list, is all the layout given here.
ui::DialogTemplate AudioTemplate() {
    return ui::DialogTemplate{
        CSetupAudio::kTemplateId,
        QString(),
        0,
        0,
        {
            {-1, Ctl::Group, QStringLiteral("Audio Setting")},
            {CSetupAudio::kIdEnable, Ctl::Check, QStringLiteral("Enable audio")},
            {-1, Ctl::Static, QStringLiteral("Compression type")},
            {CSetupAudio::kIdCompression, Ctl::Combo},
            {-1, Ctl::Static, QStringLiteral("Sample rate")},
            {CSetupAudio::kIdSampleRate, Ctl::Combo},
            {-1, Ctl::Group, QStringLiteral("Audio Input")},
            {-1, Ctl::Static, QStringLiteral("Source")},
            {CSetupAudio::kIdSource, Ctl::Combo},
            {-1, Ctl::Static, QStringLiteral("Input volume")},
            {CSetupAudio::kIdInputVolume, Ctl::Combo},
            {-1, Ctl::Group, QStringLiteral("Audio Output")},
            {-1, Ctl::Static, QStringLiteral("Output volume")},
            {CSetupAudio::kIdOutputVolume, Ctl::Combo},
        },
    };
}

// "Mute" (0), then the steps from top dB down: number count is top, 1 the lowest.
void FillVolumeList(QComboBox* list, int count, double top, double step) {
    ui::InsertString(list, 0, QStringLiteral("Mute"), 0);
    // The number is stored with the entry, so the list can run downwards while the device's
    // numbers run upwards. For the input (241, 6.0, 0.375) number 241 reads "6.000 dB", 225 reads
    // "0.000 dB" and 1 reads "-84.000 dB". For the output (88, 0.0, 0.75) number 88 reads "0.000
    // dB" and 1 reads "-65.250 dB".
    for (int number = count; number >= 1; --number)
        ui::InsertString(list, list->count(), QString::asprintf("%.3f dB", top + (number - count) * step),
                         number);
}

}  // namespace

CSetupAudio::CSetupAudio(int pageId, setup::CMainDialog* owner)
    : CWistraPage(pageId, AudioTemplate(), owner, "sound") {
    Bind(kIdEnable, ui::kClicked, [this] { ApplyEnableRule(); });
    // The compression goes with its sample rate; the input and the volumes change apart.
    KeepGroups({
        {{QStringLiteral("snd_enable")}, QStringLiteral("Enable audio"), {kIdEnable}},
        {{QStringLiteral("snd_compress"), QStringLiteral("snd_sr")},
         QStringLiteral("Compression"),
         {kIdCompression, kIdSampleRate}},
        {{QStringLiteral("snd_in")}, QStringLiteral("Input source"), {kIdSource}},
        {{QStringLiteral("snd_in_gain")}, QStringLiteral("Input volume"), {kIdInputVolume}},
        {{QStringLiteral("snd_out_gain")}, QStringLiteral("Output volume"), {kIdOutputVolume}},
    });
}

bool CSetupAudio::OnInitDialog() {
    CWistraPage::OnInitDialog();
    AppendLabelledNumbers(Item<QComboBox>(kIdCompression), kAudioCompressions);
    AppendLabelledNumbers(Item<QComboBox>(kIdSampleRate), kAudioSampleRates);
    for (const char* source : kAudioSources)
        ui::InsertString(Item<QComboBox>(kIdSource), Item<QComboBox>(kIdSource)->count(),
                         QString::fromLatin1(source));
    // Count, top and step belong together: changing one of them relabels device numbers without
    // changing what is sent.
    FillVolumeList(Item<QComboBox>(kIdInputVolume), 241, 6.0, 0.375);
    FillVolumeList(Item<QComboBox>(kIdOutputVolume), 88, 0.0, 0.75);
    // Nothing is shown before the device has said what it uses.
    for (int id : kAudioLists)
        ui::SetCurSel(Item<QComboBox>(id), -1);
    return true;
}

int CSetupAudio::LoadSetup() {
    setup::SetupReply reply;
    // On failure the lists keep what they showed, which is no pick at all if nothing has been
    // loaded yet.
    if (!LoadPage(reply)) return 0;
    ShowCheck(kIdEnable, reply.Text("snd_enable"));
    setup::ShowDeviceNumber(Item<QComboBox>(kIdCompression), NumberText(reply, "snd_compress"));
    setup::ShowDeviceNumber(Item<QComboBox>(kIdSampleRate), NumberText(reply, "snd_sr"));
    setup::ShowDevicePosition(Item<QComboBox>(kIdSource), NumberText(reply, "snd_in"));
    setup::ShowDeviceNumber(Item<QComboBox>(kIdInputVolume), NumberText(reply, "snd_in_gain"));
    setup::ShowDeviceNumber(Item<QComboBox>(kIdOutputVolume), NumberText(reply, "snd_out_gain"));
    // Has to follow ShowCheck for the enable box, since the rule reads that box and not the reply.
    ApplyEnableRule();
    return 1;
}

// Changes nothing but the enabled state, so the picks are still there when audio is switched on
// again.
void CSetupAudio::ApplyEnableRule() {
    const bool on = IsDlgButtonChecked(kIdEnable) == 1;
    for (int id : kAudioLists)
        EnableDlgItem(id, on);
}

bool CSetupAudio::MakeSetupQuery(QString& query) {
    // With audio off the query carries the switch alone. The greyed lists are left out, so their
    // picks, or the lack of one before a load, do not reach the device.
    if (IsDlgButtonChecked(kIdEnable) != 1) {
        query = AccountSetQuery({{QStringLiteral("snd_enable"), CheckText(kIdEnable)}});
        return true;
    }
    query = AccountSetQuery({
        {QStringLiteral("snd_enable"), CheckText(kIdEnable)},
        {QStringLiteral("snd_compress"), setup::DeviceNumberValue(Item<QComboBox>(kIdCompression))},
        {QStringLiteral("snd_sr"), setup::DeviceNumberValue(Item<QComboBox>(kIdSampleRate))},
        {QStringLiteral("snd_in"), setup::DevicePositionValue(Item<QComboBox>(kIdSource))},
        {QStringLiteral("snd_in_gain"), setup::DeviceNumberValue(Item<QComboBox>(kIdInputVolume))},
        {QStringLiteral("snd_out_gain"), setup::DeviceNumberValue(Item<QComboBox>(kIdOutputVolume))},
    });
    return true;
}

}  // namespace wistra
