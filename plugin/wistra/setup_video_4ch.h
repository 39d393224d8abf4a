#pragma once
// "Video" of the 4-channel server ("/admin/mpeg4.html", every request with
// its "ch"): "Channel 1" to "Channel 4" with the image settings and a text
// overlay (CSetup4CHVideo), "Quad" (channel 0) and "Sequence" (channel 5) with
// the stream settings only (CSetup4CHVideo1).

#include "plugin/wistra/setup_video.h"

namespace wistra {

class CSetup4CHVideo : public CVideoStreamPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1020;
    static constexpr int kIdBrightness = 1003;
    static constexpr int kIdContrast = 1004;
    static constexpr int kIdSaturation = 1005;
    static constexpr int kIdHue = 1011;
    static constexpr int kIdOverlay = 1138;
    static constexpr int kIdContent = 1139;
    static constexpr int kIdLocation = 1140;

    CSetup4CHVideo(int pageId, setup::CMainDialog* owner);
    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;

protected:
    bool OnInitDialog() override;

private:
    // "Content" and "Location" are usable while the overlay is on.
    void ApplyOverlayRule();
};

class CSetup4CHVideo1 : public CVideoStreamPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1021;

    CSetup4CHVideo1(int pageId, setup::CMainDialog* owner);
    int LoadSetup() override;
    bool MakeSetupQuery(QString& query) override;
};

}  // namespace wistra
