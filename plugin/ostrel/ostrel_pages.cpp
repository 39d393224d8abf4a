#include "plugin/ostrel/ostrel_pages.h"

#include "plugin/ostrel/setup_live_source.h"
#include "plugin/ostrel/setup_video.h"
#include "plugin/ostrel/setup_video_mjpeg.h"

#include <memory>

namespace ostrel {

namespace {

const PageClass kOstrelPages[] = {
    {CSetupVideo::kTemplateId, &Construct<CSetupVideo>, &SetChannelStream<CSetupVideo>},
    {CSetupVideoMJPEG::kTemplateId, &Construct<CSetupVideoMJPEG>, &SetChannelStream<CSetupVideoMJPEG>},
    {CSetupLiveSource::kTemplateId, &Construct<CSetupLiveSource>},
};

std::unique_ptr<QFont>& DomeFont() {
    static std::unique_ptr<QFont> font;
    return font;
}

}  // namespace

std::span<const PageClass> OstrelPages() {
    return kOstrelPages;
}

const QFont* DomeTitleFont() {
    return DomeFont().get();
}

void MakeDomeTitleFont() {
    if (DomeFont()) return;
    // Fontconfig gives its sans-serif substitute where the face is missing.
    auto font = std::make_unique<QFont>(QStringLiteral("Tahoma"));
    font->setStyleHint(QFont::SansSerif);
    font->setPixelSize(13);
    DomeFont() = std::move(font);
}

}  // namespace ostrel
