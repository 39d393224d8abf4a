#pragma once
// The Video tab of the camera edit window (template 1079): the camera's video
// sources (list 1054) and its video encoders (tokens in 1055) with name
// (1012), codec (1056), and the codec's resolution (1057) and frame rate
// (1060, "%d" over the codec's range), the quality (1058, "%d" over the
// encoder's range) and the bit rate (1013, digits). A value no item stands
// for shows no selection and goes back as loaded; name and bit rate go as
// typed. Apply writes each changed encoder (2010205).

#include "nvr/cameras/cam_edit_encoder.h"
#include "nvr/cameras/camera_encoders.h"
#include "nvr/cameras/camera_lists.h"

namespace nvr {

class CCamEditVideo : public CCamEditEncoderTab<CVEncoderDetail, CVSourceList> {
public:
    static constexpr int kTemplateId = 1079;
    static constexpr int kSourceListId = 1054;
    static constexpr int kEncoderListId = 1055;
    static constexpr int kNameId = 1012;
    static constexpr int kCodecId = 1056;
    static constexpr int kResolutionId = 1057;
    static constexpr int kQualityId = 1058;
    static constexpr int kBitrateId = 1013;
    static constexpr int kFrameRateId = 1060;

    explicit CCamEditVideo(CCamEdit& owner);

protected:
    bool OnInitDialog() override;
    void ShowFields(const CVEncoder& encoder) override;
    void ShowOptions(const CVEncoder& encoder, const std::string& codec) override;
    void ClearFields() override;
    void TakeFields(CVEncoder& encoder) override;
};

}  // namespace nvr
