#include "plugin/dravent/fresh_merge.h"

namespace dravent {

tt__VideoEncoderConfiguration MergeEdited(const tt__VideoEncoderConfiguration& mine,
                                          const tt__VideoEncoderConfiguration& loaded,
                                          tt__VideoEncoderConfiguration fresh) {
    using V = tt__VideoEncoderConfiguration;
    if (TakeEdited(fresh, mine, loaded, &V::Encoding, &V::EncodingText)) {
        // Another codec brings its own part, all of it the user's.
        fresh.MPEG4 = mine.MPEG4;
        fresh.H264 = mine.H264;
    } else {
        TakeEditedPart(fresh.MPEG4, mine.MPEG4, loaded.MPEG4, [](auto& out, const auto& m, const auto& l) {
            using P = tt__Mpeg4Configuration;
            bool any = TakeEdited(out, m, l, &P::GovLength);
            any |= TakeEdited(out, m, l, &P::Mpeg4Profile, &P::Mpeg4ProfileText);
            return any;
        });
        TakeEditedPart(fresh.H264, mine.H264, loaded.H264, [](auto& out, const auto& m, const auto& l) {
            using P = tt__H264Configuration;
            bool any = TakeEdited(out, m, l, &P::GovLength);
            any |= TakeEdited(out, m, l, &P::H264Profile, &P::H264ProfileText);
            return any;
        });
    }
    TakeEditedPart(
        fresh.Resolution, mine.Resolution, loaded.Resolution, [](auto& out, const auto& m, const auto& l) {
            return TakeEdited(out, m, l, &tt__VideoResolution::Width, &tt__VideoResolution::Height);
        });
    TakeEdited(fresh, mine, loaded, &V::Quality);
    TakeEditedPart(fresh.RateControl, mine.RateControl, loaded.RateControl,
                   [](auto& out, const auto& m, const auto& l) {
                       using R = tt__VideoRateControl;
                       bool any = TakeEdited(out, m, l, &R::FrameRateLimit);
                       any |= TakeEdited(out, m, l, &R::EncodingInterval);
                       return any;
                   });
    return fresh;
}

tt__AudioEncoderConfiguration MergeEdited(const tt__AudioEncoderConfiguration& mine,
                                          const tt__AudioEncoderConfiguration& loaded,
                                          tt__AudioEncoderConfiguration fresh) {
    using A = tt__AudioEncoderConfiguration;
    TakeEdited(fresh, mine, loaded, &A::Encoding, &A::EncodingText);
    TakeEdited(fresh, mine, loaded, &A::Bitrate);
    TakeEdited(fresh, mine, loaded, &A::SampleRate);
    return fresh;
}

tt__ImagingSettings20 MergeEdited(const tt__ImagingSettings20& mine, const tt__ImagingSettings20& loaded,
                                  tt__ImagingSettings20 fresh) {
    using S = tt__ImagingSettings20;
    TakeEdited(fresh, mine, loaded, &S::Brightness);
    TakeEdited(fresh, mine, loaded, &S::ColorSaturation);
    TakeEdited(fresh, mine, loaded, &S::Contrast);
    TakeEdited(fresh, mine, loaded, &S::Sharpness);
    TakeEdited(fresh, mine, loaded, &S::IrCutFilter, &S::IrCutFilterText);
    TakeEditedPart(fresh.WhiteBalance, mine.WhiteBalance, loaded.WhiteBalance,
                   [](auto& out, const auto& m, const auto& l) {
                       using W = tt__WhiteBalance20;
                       bool any = TakeEdited(out, m, l, &W::Mode, &W::ModeText);
                       any |= TakeEdited(out, m, l, &W::CrGain);
                       any |= TakeEdited(out, m, l, &W::CbGain);
                       return any;
                   });
    TakeEditedPart(fresh.Focus, mine.Focus, loaded.Focus, [](auto& out, const auto& m, const auto& l) {
        using F = tt__FocusConfiguration20;
        bool any = TakeEdited(out, m, l, &F::AutoFocusMode, &F::AutoFocusModeText);
        any |= TakeEdited(out, m, l, &F::DefaultSpeed);
        any |= TakeEdited(out, m, l, &F::NearLimit);
        any |= TakeEdited(out, m, l, &F::FarLimit);
        return any;
    });
    TakeEditedPart(fresh.WideDynamicRange, mine.WideDynamicRange, loaded.WideDynamicRange,
                   [](auto& out, const auto& m, const auto& l) {
                       using W = tt__WideDynamicRange20;
                       bool any = TakeEdited(out, m, l, &W::Mode, &W::ModeText);
                       any |= TakeEdited(out, m, l, &W::Level);
                       return any;
                   });
    TakeEditedPart(
        fresh.Exposure, mine.Exposure, loaded.Exposure, [](auto& out, const auto& m, const auto& l) {
            using E = tt__Exposure20;
            bool any = TakeEdited(out, m, l, &E::Mode, &E::ModeText);
            any |= TakeEdited(out, m, l, &E::Priority, &E::PriorityText);
            TakeEditedPart(out.Window, m.Window, l.Window, [&any](auto& o, const auto& mw, const auto& lw) {
                using R = tt__Rectangle;
                bool edge = TakeEdited(o, mw, lw, &R::bottom);
                edge |= TakeEdited(o, mw, lw, &R::top);
                edge |= TakeEdited(o, mw, lw, &R::right);
                edge |= TakeEdited(o, mw, lw, &R::left);
                any |= edge;
                return edge;
            });
            for (std::optional<float> E::*value :
                 {&E::MinExposureTime, &E::MaxExposureTime, &E::MinGain, &E::MaxGain, &E::MinIris,
                  &E::MaxIris, &E::ExposureTime, &E::Gain, &E::Iris})
                any |= TakeEdited(out, m, l, value);
            return any;
        });
    return fresh;
}

}  // namespace dravent
