#pragma once
// The Audio tab of the camera edit window (template 1080): the camera's audio
// sources (list 1059) and its audio encoders (tokens in 1060) with name
// (1061), codec (1062) and the codec's bit rate (1063) and sample rate
// (1064). A value no item stands for shows no selection and goes back as
// loaded. Apply writes each changed encoder (2010208).

#include "nvr/cameras/cam_edit_encoder.h"
#include "nvr/cameras/camera_encoders.h"
#include "nvr/cameras/camera_lists.h"

namespace nvr {

class CCamEditAudio : public CCamEditEncoderTab<CAEncoderDetail, CASourceList> {
public:
    static constexpr int kTemplateId = 1080;
    static constexpr int kSourceListId = 1059;
    static constexpr int kEncoderListId = 1060;
    static constexpr int kNameId = 1061;
    static constexpr int kCodecId = 1062;
    static constexpr int kBitrateId = 1063;
    static constexpr int kSampleRateId = 1064;

    explicit CCamEditAudio(CCamEdit& owner);

protected:
    bool OnInitDialog() override;
    void ShowFields(const CAEncoder&) override {}
    void ShowOptions(const CAEncoder& encoder, const std::string& codec) override;
    void ClearFields() override;
    void TakeFields(CAEncoder& encoder) override;
};

}  // namespace nvr
