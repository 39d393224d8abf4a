/*
 * Gives image buttons a caption whose text and colour follow the button's state. The setters store
 * texts, colours and a font choice and then ask for a repaint; DrawButtonText, reached through
 * TextOver's DrawOverlay, picks the current text and colour and shrinks the font to the room
 * between the side margins. MakeTextButton builds a complete button and widens it if even the
 * fitted font is too wide.
 */
#include "nvr/controls/text_button.h"

#include <QPainter>

#include "nvr/core/painting.h"

namespace nvr {

void CBaseTextButton::SetTexts(const std::wstring& normal, const std::wstring& hover,
                               const std::wstring& pressed) {
    texts_ = {normal, hover, pressed};
    RepaintText();
}

// The colours are stored before SetTexts, whose repaint request then covers both changes.
void CBaseTextButton::SetText(const std::wstring& text, QColor normal, QColor hover, QColor pressed,
                              QColor disabled, QColor state16, QColor state32) {
    colors_ = {normal, hover, pressed, disabled, state16, state32};
    SetTexts(text, text, text);
}

void CBaseTextButton::SetFontSpec(int width, int height, int weight, const QString& face, int) {
    specWidth_ = width;
    specHeight_ = height;
    specWeight_ = weight;
    specFace_ = face;
    RepaintText();
}

// The font is copied, so the caller's object need not outlive the call.
void CBaseTextButton::SetFont(const QFont* font) {
    font_ = font != nullptr ? std::optional<QFont>(*font) : std::nullopt;
    RepaintText();
}

// A font object set by SetFont takes precedence over the spec.
QFont CBaseTextButton::TextFont() const {
    if (font_) return *font_;
    // Height 0 asks for the face's usual size, weight 0 for its regular weight.
    QFont font = CreateUiFont(specFace_, specWidth_, specHeight_ > 0 ? specHeight_ : 13,
                              specWeight_ > 0 ? specWeight_ : 400);
    // The 13 passed above for a missing height is only a placeholder: the point size of the
    // application's default font replaces it here.
    if (specHeight_ <= 0) font.setPointSizeF(QFont().pointSizeF());
    return font;
}

QFont CBaseTextButton::FittedTextFont(int width) const {
    return FitFontToWidth(TextFont(), GetText(), width);
}

std::wstring CBaseTextButton::TextOf(int state) const {
    if (state == kStatePressed) return texts_[2];
    if (state == kStateHover) return texts_[1];
    return texts_[0];
}

QColor CBaseTextButton::ColorOf(int state) const {
    const int index = ButtonStateIndex(state);
    // A state without an index of its own is drawn in the normal colour.
    return colors_[static_cast<size_t>(index < 0 ? 0 : index)];
}

void CBaseTextButton::DrawButtonText(QPainter& painter, const QRect& client) const {
    if (texts_[0].empty()) return;
    const int room = client.width() - 2 * kButtonTextMargin;
    const QFont font = FittedTextFont(room);
    const QString text = QString::fromStdWString(GetText());
    const QSize size = MeasureText(font, GetText());
    // Centres the measured text: 60 x 16 in a 120 x 30 client starts at (30, 7), and the growth by
    // 2 below makes it (28, 5) with 64 x 20, which leaves the centre in place.
    QRect box(client.left() + (client.width() - size.width()) / 2,
              client.top() + (client.height() - size.height()) / 2, size.width(), size.height());
    box.adjust(-2, -2, 2, 2);
    painter.save();
    painter.setFont(font);
    painter.setPen(GetTextColor());
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
    painter.restore();
    NoteUnfitText(painter, font, room, GetText());
}

CTextButton* MakeTextButton(QWidget* parent, int id, QPoint at, const std::array<int, 3>& images,
                            const std::wstring& text, int disabledImage) {
    auto* button = new CTextButton(parent);
    button->SetStateImages({images[0], images[1], images[2], disabledImage, kNoImage, kNoImage});
    button->Create(parent, id, at);
    // The button takes its image's size here, before its width is read below to work out the room
    // for the text.
    button->FitToBitmap();
    button->SetText(text, kButtonTextColor, kButtonHoverColor, kButtonTextColor, QColor(0, 0, 0),
                    QColor(0, 0, 0), QColor(0, 0, 0));
    button->SetFont(&RegularFont());
    // A translation that even the narrowest readable letters do not fit widens the button about its centre.
    const int room = button->width() - 2 * kButtonTextMargin;
    const int need = MeasureText(FitFontToWidth(button->TextFont(), text, room), text).width();
    if (need > room) {
        // The odd pixel goes to the right: with room 80 and need 91, grow is 11, so the left edge
        // moves 5 pixels out and the right edge 6.
        const int grow = need - room;
        button->setGeometry(button->geometry().adjusted(-grow / 2, 0, grow - grow / 2, 0));
    }
    button->SetHandCursor();
    return button;
}

}  // namespace nvr
