/*
 * Draws the plug-in's labels, text rows, captions and borders, and makes texts fit the room they
 * are given. Label and row drawing ends in DrawFittedText, which shrinks the font, then narrows
 * the letters, then shortens a comma list. What was drawn, and what still did not fit, is recorded
 * in properties of the painted widget, where checks can read it. The four shared fonts are counted
 * by holder and made on first use. Drawing helpers that change the pen or brush save and restore
 * the painter around their work.
 */
#include "nvr/core/painting.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <mutex>

#include "nvr/core/list_codecs.h"
#include "nvr/core/text.h"

namespace nvr {

const QColor kLabelColor(220, 220, 220);

namespace {

struct SharedFonts {
    QFont caption;
    QFont regular;
    QFont secondBold;
    QFont small;
};

std::unique_ptr<SharedFonts> g_fonts;
// CreateSharedFonts calls not yet matched by DeleteSharedFonts; the set is freed when this falls
// to 0.
int g_fontHolders = 0;

// A font asked for before CreateSharedFonts makes the set here, and that counts as one holder. The
// references handed out die with the set, so they must not be kept past the last
// DeleteSharedFonts.
const SharedFonts& Fonts() {
    if (!g_fonts) CreateSharedFonts();
    return *g_fonts;
}

QString FindInstalledFace(const QString& face) {
    if (QFontDatabase::hasFamily(face)) return face;
    // Debian ships no Tahoma; fonts-wine's metric twin carries its name.
    if (face.compare(QStringLiteral("Tahoma"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("DejaVu Sans");
    // Liberation Sans keeps Arial's metrics.
    if (face.compare(QStringLiteral("Arial"), Qt::CaseInsensitive) == 0 &&
        QFontDatabase::hasFamily(QStringLiteral("Liberation Sans")))
        return QStringLiteral("Liberation Sans");
    return face;
}

// Asking the font database is dear and the program adds no fonts while it runs: each face is
// looked up once (every table row painted makes its font anew).
QString InstalledFace(const QString& face) {
    static std::mutex guard;
    static QHash<QString, QString> found;
    // Held during the lookup too, so two threads neither change the hash at once nor query the
    // same face twice. The result is copied out before the lock is released.
    const std::lock_guard<std::mutex> lock(guard);
    auto at = found.constFind(face);
    if (at == found.constEnd()) at = found.insert(face, FindInstalledFace(face));
    return *at;
}

// Rect's right and bottom lie just outside it, while QRect's corner points are inside, hence the -
// 1. Rect{10, 20, 110, 40} becomes 100 wide and 20 high.
QRect ToQRect(const Rect& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

}  // namespace

QFont CreateUiFont(const QString& face, int width, int height, int weight) {
    QFont font(InstalledFace(face));
    // Set in pixels, so the size does not follow the screen's resolution. Such a font reports no
    // point size, which FitFontToWidth has to allow for.
    font.setPixelSize(height);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setStyleStrategy(QFont::PreferDefault);
    (void)width;
    return font;
}

void CreateSharedFonts() {
    // The increment comes before the test, so a caller is counted even when the fonts already
    // exist and its later DeleteSharedFonts stays balanced.
    if (g_fontHolders++ > 0 && g_fonts) return;
    const QString face = QStringLiteral("Tahoma");
    g_fonts = std::make_unique<SharedFonts>(
        SharedFonts{CreateUiFont(face, 6, 15, 600), CreateUiFont(face, 6, 15, 400),
                    CreateUiFont(face, 6, 15, 600), CreateUiFont(face, 5, 13, 400)});
}

void DeleteSharedFonts() {
    // The first test keeps a surplus call from taking the count below 0.
    if (g_fontHolders > 0 && --g_fontHolders == 0) g_fonts.reset();
}

const QFont& CaptionFont() {
    return Fonts().caption;
}
const QFont& RegularFont() {
    return Fonts().regular;
}
const QFont& SecondBoldFont() {
    return Fonts().secondBold;
}
const QFont& SmallFont() {
    return Fonts().small;
}

QSize MeasureText(const QFont& font, const std::wstring& text) {
    // The height is the font's line height, the same for any text in that font, not the height of
    // these letters.
    const QFontMetrics metrics(font);
    return QSize(metrics.horizontalAdvance(QString::fromStdWString(text)), metrics.height());
}

namespace {

constexpr int kNarrowestStretch = 60;

// The widget painter paints on; null for an off-screen picture.
QWidget* PaintedWidget(QPainter& painter) {
    // The device type is checked before the cast because a painter may be on an image or pixmap,
    // which is no QWidget.
    return painter.device() != nullptr && painter.device()->devType() == QInternal::Widget
               ? static_cast<QWidget*>(painter.device())
               : nullptr;
}

}  // namespace

bool IsReadableFont(const QFont& font) {
    return QFontMetrics(font).capHeight() >= kReadableCapHeight;
}

// Bounds the cost of measuring a very long text. At one pixel or more per letter, width + 1
// letters are already too wide, so the part still counts as not fitting: a width of 100 keeps at
// most 101 characters.
std::wstring ShownPart(const std::wstring& text, int width) {
    return text.substr(0, static_cast<size_t>(std::max(width, 0)) + 1);
}

// Works in two stages: smaller sizes while the capitals stay readable, then letters narrowed in
// steps of 5 % from 95 to 60. The result may still be too wide, so callers must measure again.
// With a width of 0 or less the font comes back unchanged.
QFont FitFontToWidth(QFont font, const std::wstring& whole, int width) {
    const std::wstring text = ShownPart(whole, width);
    for (int need = MeasureText(font, text).width(); need > width && width > 0;
         need = MeasureText(font, text).width()) {
        // A font set in pixels reports a point size of -1; 0.75 converts at 96 dots per inch, so
        // 15 pixels count as 11.25 points.
        const qreal points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
        QFont smaller = font;
        // Scales by the overrun but goes down at least half a point, so the loop moves on even
        // when the text is barely too wide. At 12 points, needing 200 in 150, it tries 9; at 10
        // points, needing 152, it tries 9.5 rather than 9.87.
        smaller.setPointSizeF(std::min(points - 0.5, points * width / need));
        // Smaller is no longer read: narrower letters instead, below.
        if (!IsReadableFont(smaller)) break;
        font = smaller;
    }
    // Letters of a readable height drawn narrower, down to 60 %; a text still wider is drawn cut, which
    // the window's checks report.
    for (int stretch = 95;
         stretch >= kNarrowestStretch && width > 0 && MeasureText(font, text).width() > width; stretch -= 5)
        font.setStretch(stretch);
    return font;
}

// Notes a text on its widget when it is wider than the room or, if it fits, when its font is too
// small to read. Off-screen pictures have no widget and leave no note.
void NoteUnfitText(QPainter& painter, const QFont& font, int width, const std::wstring& whole) {
    QWidget* widget = PaintedWidget(painter);
    if (widget == nullptr || whole.empty()) return;
    const std::wstring text = ShownPart(whole, width);
    const int need = MeasureText(font, text).width();
    QString note;
    if (need > width)
        note = QString::fromStdWString(text);
    else if (!IsReadableFont(font))
        note = QString::fromStdWString(text) + QStringLiteral(" (too small to read)");
    else
        return;
    QStringList noted = widget->property(kCutTextsProperty).toStringList();
    // Painting repeats, so a note already there is not added again and the list does not grow with
    // each repaint.
    if (noted.contains(note)) return;
    noted << note;
    widget->setProperty(kCutTextsProperty, noted);
}

// Drops pieces from the end until the rest and the mark fit: "Alarm1, Alarm2, Beep" is tried as
// "Alarm1, Alarm2, ..." and then "Alarm1, ...". A text without a separator comes back unchanged,
// and the first piece is kept even if it is still too wide with the mark.
std::wstring CutListToWidth(const QFont& font, const std::wstring& text, int width) {
    static const std::wstring separator = L", ";
    static const std::wstring mark = separator + ToWide(kListCutMark);
    if (MeasureText(font, text).width() <= width) return text;
    std::wstring shown = text;
    for (size_t end = text.size(); end > 0;) {
        // Searching from end - 1 passes over the separator found last time, so each round loses
        // one more piece.
        const size_t cut = text.rfind(separator, end - 1);
        if (cut == std::wstring::npos || cut == 0) break;
        end = cut;
        shown = text.substr(0, end) + mark;
        if (MeasureText(font, shown).width() <= width) break;
    }
    return shown;
}

// Draws with the caller's pen and leaves the painter's font changed, so callers wrap it in save
// and restore.
void DrawFittedText(QPainter& painter, const QFont& font, const QRect& room, int flags,
                    const std::wstring& whole) {
    std::wstring text = ShownPart(whole, room.width());
    QFont fitted = FitFontToWidth(font, text, room.width());
    // A list even the narrowest letters do not fit: its first pieces in the font asked for, ended by
    // the cut mark, from the room's left edge (centred, both of its ends would be cut off).
    if (MeasureText(fitted, text).width() > room.width()) {
        const std::wstring cut = CutListToWidth(font, text, room.width());
        if (cut != text) {
            text = cut;
            // Fitted again from the original font: the shorter text often needs no shrinking, but
            // a lone long piece with its mark still may.
            fitted = FitFontToWidth(font, text, room.width());
            // The old horizontal flags are cleared first, or centring would stay set beside
            // AlignLeft.
            flags = (flags & ~int(Qt::AlignHorizontal_Mask)) | Qt::AlignLeft;
        }
    }
    painter.setFont(fitted);
    const int drawFlags = flags | Qt::AlignVCenter | Qt::TextSingleLine;
    QRect bounds;
    painter.drawText(room, drawFlags, QString::fromStdWString(text), &bounds);
    // Judges the text as drawn, so a list shortened until it fits is not noted as cut.
    NoteUnfitText(painter, fitted, room.width(), text);
    QWidget* widget = PaintedWidget(painter);
    if (widget == nullptr || text.empty()) return;
    const QVariant kept = widget->property(kDrawnTextsProperty);
    // Recording is opt-in: drawn texts are gathered only on a widget where the property has
    // already been set.
    if (!kept.isValid()) return;
    QVariantList drawn = kept.toList();
    const bool shrunk = fitted != font;
    // The bounds are mapped through the painter's transform, so they are in the widget's
    // coordinates even when drawing was shifted or scaled.
    drawn << QVariantMap{{QStringLiteral("text"), QString::fromStdWString(text)},
                         {QStringLiteral("rect"), painter.transform().mapRect(bounds)},
                         {QStringLiteral("shrunk"), shrunk}};
    widget->setProperty(kDrawnTextsProperty, drawn);
}

QCursor LoadHandCursor() {
    return QCursor(Qt::PointingHandCursor);
}

void FillDC(QPainter& painter, const QColor& colour) {
    const QPaintDevice* device = painter.device();
    if (device == nullptr) return;
    painter.fillRect(QRect(0, 0, device->width(), device->height()), colour);
}

void DrawBorder(QPainter& painter) {
    const QPaintDevice* device = painter.device();
    if (device == nullptr) return;
    const int w = device->width();
    const int h = device->height();
    painter.save();
    // Smoothed, a one-pixel line on whole coordinates would spread over two pixel rows as grey.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 1));
    // Each edge stops one pixel short of its end point.
    painter.drawLine(1, 1, 1, h - 2);
    painter.drawLine(1, h - 1, w - 2, h - 1);
    painter.drawLine(w - 1, h - 1, w - 1, 2);
    painter.restore();
}

// Changes rect to the panel it draws, so the caller can place content inside it: {0, 0, 400, 200}
// comes back as {10, 25, 380, 200}. The caption is drawn in the label colour; colour is for the
// line and the panel.
void DrawGroupCaption(QPainter& painter, const QColor& colour, const std::wstring& caption, Rect& rect) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    rect.left += 10;
    rect.right -= 20;
    const QFont& font = CaptionFont();
    const QSize text = MeasureText(font, caption);
    DrawLabel(caption, painter, Rect{rect.left, rect.top, rect.right, rect.top + 20}, &font, Qt::AlignLeft);
    // Puts the line near the middle of the caption's height. It must be worked out before rect.top
    // moves down to the panel.
    const int lineY = rect.top + text.height() / 2 + 1;
    const int lineStart = rect.left + text.width() + 10;
    // A caption that fills the row leaves no room for the line, and the width would be negative.
    // In the 400-wide example, a 90-wide caption starts the line at 110 and makes it 270 long.
    if (lineStart < rect.right) painter.fillRect(QRect(lineStart, lineY, rect.right - lineStart, 2), colour);
    rect.top += 25;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(colour, 1));
    painter.setBrush(colour);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(ToQRect(rect)), 4, 4);
    painter.drawPath(panel);
    if (QWidget* widget = PaintedWidget(painter)) {
        const QVariant kept = widget->property(kDrawnPanelsProperty);
        if (kept.isValid()) {
            QVariantList panels = kept.toList();
            panels << painter.transform().mapRect(ToQRect(rect));
            widget->setProperty(kDrawnPanelsProperty, panels);
        }
    }
    painter.restore();
}

void DrawTextRows(const QFont* font, int level, QPainter& painter, const std::wstring* texts, int count,
                  int top, int width, int step, const QColor& colour, int flags) {
    if (texts == nullptr) return;
    painter.save();
    painter.setPen(colour);
    // Each level indents by 20 from a base of 50, so level 2 starts at 90. Rows are 20 high
    // whatever the step: with top 40 and step 24, row 3 covers 112 to 132.
    const int left = 20 * level + 50;
    for (int i = 0; i < count; ++i) {
        const Rect row{left, top + i * step, left + width, top + i * step + 20};
        DrawFittedText(painter, font != nullptr ? *font : RegularFont(), ToQRect(row), flags, texts[i]);
    }
    painter.restore();
}

void DrawLabel(const std::wstring& text, QPainter& painter, const Rect& rect, const QFont* font, int flags) {
    painter.save();
    // Labels have one fixed colour, and the restore below gives the caller its own pen and font
    // back.
    painter.setPen(kLabelColor);
    DrawFittedText(painter, font != nullptr ? *font : RegularFont(), ToQRect(rect), flags, text);
    painter.restore();
}

void DrawLabelA(const std::string& text, QPainter& painter, const Rect& rect, const QFont* font, int flags) {
    DrawLabel(ToWide(text), painter, rect, font, flags);
}

}  // namespace nvr
