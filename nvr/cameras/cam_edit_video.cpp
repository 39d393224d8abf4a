/*
 * Puts one video encoder's settings into the tab's controls and takes them back. OnInitDialog
 * makes the lists empty; ShowFields fills what depends on the encoder alone, ShowOptions what
 * depends on the codec too, and TakeFields copies the controls into the encoder. A list without a
 * chosen item leaves the encoder's field as it was, so a value outside the offered ones survives
 * an edit.
 */
#include "nvr/cameras/cam_edit_video.h"

#include "nvr/core/text.h"
#include "nvr/pages/page_controls.h"

namespace nvr {

namespace {

constexpr int kVideoTabBitrateLimit = 5;

}  // namespace

CCamEditVideo::CCamEditVideo(CCamEdit& owner)
    : CCamEditEncoderTab(kTemplateId, owner,
                         {kSourceListId,
                          kEncoderListId,
                          kNameId,
                          kCodecId,
                          {{396, 210}, {87, 260}, {399, 297}, {169, 332}, {402, 368}, {400, 404}, {403, 438}},
                          485}) {}

bool CCamEditVideo::OnInitDialog() {
    MakeSharedControls();
    MakePageList(*this, kResolutionId, ListPlace(3), {});
    MakePageList(*this, kQualityId, ListPlace(4), {});
    MakePageEdit(*this, kBitrateId, EditPlace(5), kVideoTabBitrateLimit, kEditNumber);
    MakePageList(*this, kFrameRateId, ListPlace(6), {});
    return false;
}

void CCamEditVideo::ShowFields(const CVEncoder& encoder) {
    ListTabItems(kQualityId, RangeItems(encoder.quality), std::to_string(encoder.quality.value));
    SetCtrlTextA(encoder.ShownBitrate(), *this, kBitrateId);
}

// The codec comes separately from the encoder, so the lists can follow a codec that is not the
// encoder's own; the encoder's present resolution and frame rate are still the values to select.
void CCamEditVideo::ShowOptions(const CVEncoder& encoder, const std::string& codec) {
    ListTabItems(kResolutionId, encoder.ResolutionsFor(codec), encoder.resolution);
    ListTabItems(kFrameRateId, encoder.FrameRatesFor(codec), std::to_string(encoder.framerate));
}

void CCamEditVideo::ClearFields() {
    for (int id : {kResolutionId, kQualityId, kFrameRateId})
        ListTabItems(id, {}, std::string());
    SetCtrlTextA(std::string(), *this, kBitrateId);
}

void CCamEditVideo::TakeFields(CVEncoder& encoder) {
    std::string chosen;
    if (ChosenItem(kQualityId, chosen)) encoder.quality.value = IntOfValue(chosen);
    encoder.TakeBitrate(GetCtrlTextA(*this, kBitrateId));
    TakeChosenItem(kResolutionId, encoder.resolution);
    if (ChosenItem(kFrameRateId, chosen)) encoder.framerate = IntOfValue(chosen);
}

}  // namespace nvr
