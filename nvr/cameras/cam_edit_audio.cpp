/*
 * Adds to the shared encoder tab what audio needs: the control ids, the label rows and the lists
 * for bit rate and sample rate. The base class loads, switches and saves the encoders, and calls
 * the overrides here to fill, empty or read back those two lists.
 */
#include "nvr/cameras/cam_edit_audio.h"

#include "nvr/pages/page_controls.h"

namespace nvr {

CCamEditAudio::CCamEditAudio(CCamEdit& owner)
    : CCamEditEncoderTab(kTemplateId, owner,
                         {kSourceListId,
                          kEncoderListId,
                          kNameId,
                          kCodecId,
                          {{396, 210}, {87, 260}, {399, 297}, {400, 332}, {401, 368}},
                          405}) {}

bool CCamEditAudio::OnInitDialog() {
    MakeSharedControls();
    // Label 3 lies at y 332, so ListPlace puts this list at y 321.
    MakePageList(*this, kBitrateId, ListPlace(3), {});
    MakePageList(*this, kSampleRateId, ListPlace(4), {});
    return false;
}

void CCamEditAudio::ShowOptions(const CAEncoder& encoder, const std::string& codec) {
    ListTabItems(kBitrateId, encoder.BitratesFor(codec), encoder.bitrate);
    ListTabItems(kSampleRateId, encoder.SampleRatesFor(codec), encoder.samplerate);
}

void CCamEditAudio::ClearFields() {
    for (int id : {kBitrateId, kSampleRateId})
        ListTabItems(id, {}, std::string());
}

void CCamEditAudio::TakeFields(CAEncoder& encoder) {
    TakeChosenItem(kBitrateId, encoder.bitrate);
    TakeChosenItem(kSampleRateId, encoder.samplerate);
}

}  // namespace nvr
