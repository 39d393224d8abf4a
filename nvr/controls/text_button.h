#pragma once
// Image buttons with a text over the image: three texts (normal, hover,
// pressed) and a colour per state, in a font object or one made from a font
// spec. The text is drawn only when the normal text is not empty.

#include <QColor>
#include <QFont>
#include <QString>

#include <array>
#include <optional>
#include <string>

#include "nvr/controls/group_button.h"
#include "nvr/controls/image_button.h"

namespace nvr {

class CBaseTextButton {
public:
    CBaseTextButton() = default;
    CBaseTextButton(const CBaseTextButton&) = delete;
    CBaseTextButton& operator=(const CBaseTextButton&) = delete;
    virtual ~CBaseTextButton() = default;

    virtual void SetTexts(const std::wstring& normal, const std::wstring& hover, const std::wstring& pressed);
    // The same text in the three slots and one colour per state (1, 2, 4, 8, 16, 32).
    virtual void SetText(const std::wstring& text, QColor normal, QColor hover, QColor pressed,
                         QColor disabled, QColor state16, QColor state32);
    // The font made when no font object is given; the width only names the
    // face's layout, the character set is not used.
    virtual void SetFontSpec(int width, int height, int weight, const QString& face, int charset);
    // A font object; nullptr goes back to the font spec.
    virtual void SetFont(const QFont* font);
    virtual QColor GetTextColor() const = 0;
    virtual std::wstring GetText() const = 0;

    // The font the text is drawn in.
    QFont TextFont() const;
    // TextFont, made smaller where the text would be wider than width: the button keeps its image's size,
    // so a long translation is drawn whole rather than cut at both sides.
    QFont FittedTextFont(int width) const;

protected:
    // The pressed text in state 4, the hover text in state 2, else the normal one.
    std::wstring TextOf(int state) const;
    QColor ColorOf(int state) const;
    // Centred in client, kButtonTextMargin clear of its sides, in a rectangle of the text's size grown by 2
    // pixels.
    void DrawButtonText(QPainter& painter, const QRect& client) const;
    virtual void RepaintText() = 0;

private:
    std::array<std::wstring, 3> texts_;
    std::array<QColor, 6> colors_{Qt::black, Qt::black, Qt::black, Qt::black, Qt::black, Qt::black};
    std::optional<QFont> font_;
    int specWidth_ = 0;
    int specHeight_ = 0;
    int specWeight_ = 0;
    QString specFace_ = QStringLiteral("Tahoma");
};

// A caption stays this many pixels clear of each side edge of its button.
inline constexpr int kButtonTextMargin = 10;

// The text layer over an image button of either kind.
template <class ImageButton>
class TextOver : public ImageButton, public CBaseTextButton {
public:
    using ImageButton::ImageButton;
    QColor GetTextColor() const override { return ColorOf(this->State()); }
    std::wstring GetText() const override { return TextOf(this->State()); }

protected:
    void DrawOverlay(QPainter& painter) override { DrawButtonText(painter, this->rect()); }
    void RepaintText() override { this->update(); }
};

class CTextButton : public TextOver<CIButton> {
    Q_OBJECT
public:
    explicit CTextButton(QWidget* parent = nullptr) : TextOver<CIButton>(parent) {}
    // The text the button shows now, for a caller that knows it only as a widget.
    Q_INVOKABLE QString shownText() const { return QString::fromStdWString(GetText()); }
};

class CTextGButton : public TextOver<CGButton> {
    Q_OBJECT
public:
    explicit CTextGButton(QWidget* parent = nullptr) : TextOver<CGButton>(parent) {}
};

// Text colours of the windows' text buttons: normal, hover, pressed.
inline const QColor kButtonTextColor{220, 220, 220};
inline const QColor kButtonHoverColor{0, 144, 255};

// A text button of the NVR windows as a visible child of parent at the point:
// those images for normal, hover and pressed (none for the other states),
// sized to its image, the text in the button colours and the regular shared
// font, and the hand cursor; a disabled image when given.
CTextButton* MakeTextButton(QWidget* parent, int id, QPoint at, const std::array<int, 3>& images,
                            const std::wstring& text, int disabledImage = kNoImage);

}  // namespace nvr
