#include "plugin/ptz_remote/ptz_remote_tab.h"

#include "plugin/framework/image_button.h"
#include "plugin/ptz_remote/setup_ptz_remocon.h"
#include "ptz/ptz_types.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace setup {

namespace {

constexpr int kFirstBitmap = 3800;
constexpr std::uint32_t kMaskColor = 0xFF00FF;

struct ImageInfo {
    const char* caption;
    QPoint place;
};

// By RemoteImage: the pad on the left, zoom, iris and focus in two columns on its right.
constexpr ImageInfo kImages[] = {
    {"UP", {30, 4}},     {"LEFT", {4, 30}},      {"RIGHT", {56, 30}},   {"DOWN", {30, 56}},
    {"LEFT UP", {4, 4}}, {"LEFT DOWN", {4, 56}}, {"RIGHT UP", {56, 4}}, {"RIGHT DOWN", {56, 56}},
    {"ENTER", {30, 30}}, {"Z+", {116, 56}},      {"Z-", {90, 56}},      {"I+", {116, 30}},
    {"I-", {90, 30}},    {"F+", {116, 4}},       {"F-", {90, 4}},
};

// A plain index, so kImages needs one entry per RemoteImage in the same order; a new image goes
// into both at the same position.
const ImageInfo& Info(RemoteImage image) {
    return kImages[static_cast<int>(image)];
}

ui::DialogTemplate TabTemplate(int templateId, std::vector<ui::ControlSpec> controls,
                               const std::vector<RemoteImageButton>& images) {
    // The template's place of an image button only holds it until OnInitDialog puts it in pixels.
    for (const RemoteImageButton& b : images) {
        ui::ControlSpec spec = XButtonSpec(b.id, QString::fromLatin1(Info(b.image).caption));
        spec.rect = {1, 1, 17, 14};
        controls.push_back(spec);
    }
    return {templateId, QString(), 200, 180, std::move(controls), ui::kChildDialog};
}

}  // namespace

int CPtzRemoteTab::BitmapId(RemoteImage image) {
    // ZoomIn is the tenth enumerator, value 9, and so gets bitmap 3809.
    return kFirstBitmap + static_cast<int>(image);
}

QPoint CPtzRemoteTab::ImagePlace(RemoteImage image) {
    return Info(image).place;
}

// The base is initialised before the members, so TabTemplate still reads images before it is moved
// into images_.
CPtzRemoteTab::CPtzRemoteTab(int templateId, std::vector<ui::ControlSpec> controls,
                             std::vector<RemoteImageButton> images, CSetupPTZRemocon* remote, QWidget* parent)
    : ui::Dialog(TabTemplate(templateId, std::move(controls), images), parent),
      remote_(remote),
      images_(std::move(images)) {}

// Both an unknown id and a plain click button give -1; callers test for 0 or more, so an action
// numbered 0 can be held too.
int CPtzRemoteTab::HoldAction(int id) const {
    for (const RemoteImageButton& b : images_)
        if (b.id == id) return b.holdAction;
    return -1;
}

bool CPtzRemoteTab::OnInitDialog() {
    for (const RemoteImageButton& b : images_) {
        auto* button = Item<CXButton>(b.id);
        if (!button) continue;
        button->SetBitmap(BitmapId(b.image), kImageSize, kImageSize, kImageSize, kMaskColor, 0);
        button->SetFillBackground(false);
        // The caption from the template is cleared because the bitmap takes its place.
        button->setText(QString());
        button->setGeometry(QRect(ImagePlace(b.image), QSize(kImageSize, kImageSize)));
    }
    return true;
}

bool CPtzRemoteTab::PreTranslateKey(QKeyEvent* event) {
    // True uses the key up, so Escape goes no further.
    return event->key() == Qt::Key_Escape;
}

bool CPtzRemoteTab::PreTranslateMouse(QWidget* target, QMouseEvent* event) {
    // Qt reports no button for mouse moves, so dragging off the button does not end the move.
    if (event->button() != Qt::LeftButton) return false;
    if (event->type() == QEvent::MouseButtonPress) {
        const int action = HoldAction(ui::ControlId(target));
        if (action >= 0) {
            heldAction_ = action;
            held_ = true;
            remote_->DoHeldPtzControl(action, PanSpeed(), TiltSpeed());
        } else if (held_) {
            // A left press elsewhere while a move is held sends that move again, with the speeds
            // as they are now.
            remote_->DoHeldPtzControl(heldAction_, PanSpeed(), TiltSpeed());
        }
    } else if (held_) {
        // The target is not looked at, so a release anywhere the tab sees it stops the move.
        held_ = false;
        remote_->DoHeldPtzControl(PTZ_STOP, PanSpeed(), TiltSpeed());
    }
    return false;  // the button still shows itself pressed and released
}

// Leaves held_ alone, so no PTZ_STOP follows a click from here.
int CPtzRemoteTab::Click(int action, int value) {
    return remote_->DoPtzControl(action, value, kClickSpeed, kClickSpeed);
}

}  // namespace setup
