/*
 * Builds the two image appearance pages from tables of step lists, check boxes and keys, which
 * feed both the template builder and the CImagePage base. The constructors only hand these tables
 * on; what remains here is deciding which boxes a model gets to see. On the plain page that takes
 * two stages: the model family decides while the controls are prepared, and the exact model type
 * narrows the choice after a reply.
 */
#include "plugin/pages/setup_video_appearance.h"

#include "plugin/framework/main_dialog.h"

namespace setup {

namespace {

using AppearancePlain = CSetupVideoAppearance;
using AppearanceHdv1 = CSetupVideoAppearanceHDV1;

const QString kImagePath = QStringLiteral("/video/image.php");

// "1" ... "steps", each carrying its number; nothing selected before a load.
KeyedList AppearanceStepList(const char* key, int id, const char* label, int steps) {
    // Text and value come from the same range, so the entry at index i reads and carries i + 1:
    // with 5 steps, index 4 is "5" with value 5.
    return {key, id, QString::fromLatin1(label), NumberTexts({{1, steps, 1}}), NumberRange(1, steps)};
}

// Built on the first call and kept until the program ends, so spans over the lists stay valid for
// as long as a page uses them.
const std::vector<KeyedList>& AppearancePlainLists() {
    static const std::vector<KeyedList> lists = {
        AppearanceStepList("brightness", AppearancePlain::kIdBrightness, "Brightness", 10),
        AppearanceStepList("contrast", AppearancePlain::kIdContrast, "Contrast", 10),
        AppearanceStepList("saturation", AppearancePlain::kIdSaturation, "Saturation", 10),
        AppearanceStepList("sharpness", AppearancePlain::kIdSharpness, "Sharpness", 10),
    };
    return lists;
}

const std::vector<KeyedList>& AppearanceHdv1Lists() {
    static const std::vector<KeyedList> lists = {
        AppearanceStepList("brightness", AppearanceHdv1::kIdBrightness, "Brightness", 10),
        AppearanceStepList("contrast", AppearanceHdv1::kIdContrast, "Contrast", 10),
        AppearanceStepList("saturation", AppearanceHdv1::kIdSaturation, "Saturation", 10),
        AppearanceStepList("hue", AppearanceHdv1::kIdHue, "Hue", 10),
        AppearanceStepList("sharpness", AppearanceHdv1::kIdSharpness, "Sharpness", 5),
    };
    return lists;
}

// These boxes serve both pages with the plain page's ids, so the HDV1 class has to keep the same
// numbers for flip, mirror and noise reduction.
const KeyedCheck kFlipCheck{"flip", AppearancePlain::kIdFlip, QStringLiteral("Enable flip image")};
const KeyedCheck kMirrorCheck{"mirror", AppearancePlain::kIdMirror, QStringLiteral("Enable mirror image")};
const KeyedCheck kNoiseCheck{"nr", AppearancePlain::kIdNoiseReduction,
                             QStringLiteral("Enable Noise Reduction")};

const KeyedCheck kAppearancePlainChecks[] = {kFlipCheck, kMirrorCheck, kNoiseCheck};
const KeyedCheck kAppearanceHdv1Checks[] = {
    kFlipCheck,
    kMirrorCheck,
    {"ldc", AppearanceHdv1::kIdLensCorrection, QStringLiteral("Enable Lens distortion correction ")},
    kNoiseCheck,
};

constexpr const char* kAppearancePlainKeys[] = {"brightness", "contrast", "saturation", "sharpness",
                                                "flip",       "mirror",   "nr"};
// Holds the key of each of the five lists and four boxes, "ldc" included although its box is
// hidden after a reply.
constexpr const char* kAppearanceHdv1Keys[] = {"brightness", "contrast", "saturation", "hue", "sharpness",
                                               "flip",       "mirror",   "ldc",        "nr"};

// "Image Appearance" (the lists, then the boxes) above the picture in "View".
ui::DialogTemplate AppearanceTemplate(int templateId, int height, std::span<const KeyedList> lists,
                                      std::span<const KeyedCheck> checks) {
    using ui::Ctl;
    std::vector<ui::ControlSpec> c;
    c.push_back({-1, Ctl::Group, QStringLiteral("Image Appearance"), {}});
    int y = PlaceListRows(c, lists, 12, 14);
    y = PlaceCheckRows(c, checks, 12, y + 2);
    // Only now is the height known. The frame runs from 2 to y + 2, and the next one starts at y +
    // 6, which leaves a gap of 4.
    c[0].rect = {4, 2, 413, y};
    c.push_back({-1, Ctl::Group, QStringLiteral("View"), {4, y + 6, 413, height - y - 10}});
    c.push_back({LivePreview::kIdPreviewArea, Ctl::Picture, QString(), {10, y + 16, 401, height - y - 26}});
    return {templateId, QString(), 421, height, std::move(c)};
}

}  // namespace

CSetupVideoAppearance::CSetupVideoAppearance(int pageId, CMainDialog* owner)
    : CImagePage(pageId, AppearanceTemplate(kTemplateId, 372, AppearancePlainLists(), kAppearancePlainChecks),
                 owner,
                 {kImagePath, AppearancePlainLists(), kAppearancePlainChecks, kAppearancePlainKeys,
                  AspectPreview()}) {}

void CSetupVideoAppearance::PrepareControls() {
    const bool familyOne = Owner()->Config().modelFamily == 1;
    ShowDlgItem(kIdFlip, familyOne);
    ShowDlgItem(kIdMirror, familyOne);
}

void CSetupVideoAppearance::ShowReply(const SetupReply& reply) {
    CImagePage::ShowReply(reply);
    // Other families leave here with noise reduction untouched; PrepareControls has already hidden
    // their flip and mirror boxes.
    if (Owner()->Config().modelFamily != 1) return;
    const auto model = [this](const char* type, const char* suffix) {
        return Owner()->CheckModelType(QString::fromLatin1(type), QString::fromLatin1(suffix));
    };
    // These calls only hide, they never show a box again. A "T2"/"B" device loses flip and mirror
    // here and noise reduction below, since it is not "T5"/"A" either.
    if (model("T2", "B") || model("T2", "C")) {
        ShowDlgItem(kIdFlip, false);
        ShowDlgItem(kIdMirror, false);
    }
    if (!model("T5", "A")) ShowDlgItem(kIdNoiseReduction, false);
}

CSetupVideoAppearanceHDV1::CSetupVideoAppearanceHDV1(int pageId, CMainDialog* owner)
    : CImagePage(
          pageId, AppearanceTemplate(kTemplateId, 400, AppearanceHdv1Lists(), kAppearanceHdv1Checks), owner,
          {kImagePath, AppearanceHdv1Lists(), kAppearanceHdv1Checks, kAppearanceHdv1Keys, AspectPreview()}) {}

void CSetupVideoAppearanceHDV1::ShowReply(const SetupReply& reply) {
    CImagePage::ShowReply(reply);
    // Done after the base call, so the box is hidden whatever the base class does with it while
    // handling the reply. The template still places its row.
    ShowDlgItem(kIdLensCorrection, false);
}

}  // namespace setup
