/*
 * Lays out, draws and runs a popup menu that blocks its caller. The order is Prepare, which
 * empties the list and makes the fonts, then AppendItem for each row, then Track. Track opens a
 * window that reads the menu's items, fonts and colours by reference and waits in a nested event
 * loop. A release on an item, a mnemonic or a press outside stores the result and closes the
 * window; the close event ends the loop, and Track returns the result.
 */
#include "nvr/controls/fpm_menu.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace nvr {

namespace {

constexpr int kFirstTop = 5;
constexpr int kSeparatorHeight = 7;
constexpr int kItemHeight = 20;
constexpr int kStripWidth = 25;
constexpr int kTextLeft = 33;
constexpr int kMargin = 2;

// The mnemonic character of each '&' in text, in lower case.
bool HasMnemonic(const QString& text, QChar typed) {
    // The bound leaves out a trailing '&', which has no character after it. The typed character
    // must come in lower case, as only the text's side is lowered here.
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i] == QLatin1Char('&') && text[i + 1].toLower() == typed) return true;
    return false;
}

}  // namespace

// The menu's window while Track runs: a popup (so the pointer and the keys
// come to it wherever they are) that answers only to the menu's own rules.
class FpmMenuWindow : public QWidget {
public:
    explicit FpmMenuWindow(CFpmMenu& menu)
        : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), menu_(menu) {
        setObjectName(QStringLiteral("fpmMenuClass"));
        // A press outside closes the menu and goes nowhere else.
        setAttribute(Qt::WA_NoMouseReplay);
        // paintEvent fills every pixel, so Qt need not erase the window first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Without tracking, moves arrive only while a button is held and no item would light up
        // under the pointer.
        setMouseTracking(true);
        setCursor(Qt::ArrowCursor);
        // A button may still be down from the press that opened the menu. Its release belongs to
        // that press, so the first release of each such button is ignored instead of choosing an
        // item or closing the menu.
        const Qt::MouseButtons down = QGuiApplication::mouseButtons();
        swallowLeft_ = down & Qt::LeftButton;
        swallowRight_ = down & Qt::RightButton;
    }

    int Result() const { return result_; }
    int Hot() const { return hot_; }
    void SetLoop(QEventLoop* loop) { loop_ = loop; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(menu_.frame);
        painter.setBrush(menu_.background);
        // The outline pen adds one pixel at the right and bottom, so the size less one fills the
        // window exactly. The strip likewise covers columns 0 to 24.
        painter.drawRect(0, 0, width() - 1, height() - 1);
        painter.setBrush(menu_.strip);
        painter.drawRect(0, 0, kStripWidth - 1, height() - 1);
        for (size_t i = 0; i < menu_.items_.size(); ++i)
            DrawItem(painter, menu_.items_[i], static_cast<int>(i) == hot_);
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        const int hot = HitTest(event->position().toPoint());
        if (hot == hot_) return;
        hot_ = hot;
        update();
    }

    void mousePressEvent(QMouseEvent* event) override {
        // A press inside does nothing yet; the item is chosen on the release.
        if (!Inside(event->position().toPoint())) Close(0);
    }

    // Qt sends a quick second press as a double click, which must close the menu from outside too.
    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }

    void mouseReleaseEvent(QMouseEvent* event) override {
        bool* swallow = event->button() == Qt::LeftButton    ? &swallowLeft_
                        : event->button() == Qt::RightButton ? &swallowRight_
                                                             : nullptr;
        if (swallow == nullptr) return;
        if (*swallow) {
            *swallow = false;
            return;
        }
        const QPoint at = event->position().toPoint();
        if (!Inside(at)) {
            Close(0);
            return;
        }
        // The release point decides, even when no move came before it. An item with id 0 or a
        // disabled one leaves the menu open.
        hot_ = HitTest(at);
        if (hot_ < 0) return;
        const FpmMenuItem& item = menu_.items_[static_cast<size_t>(hot_)];
        if (item.id != 0 && !(item.flags & kMenuDisabled)) Close(item.id);
    }

    void keyPressEvent(QKeyEvent* event) override {
        // No arrows, no Escape: only a mnemonic does something.
        event->accept();
        const QString typed = event->text();
        if (typed.isEmpty()) return;
        const QChar key = typed[0].toLower();
        // When items share a mnemonic, the first one in the list wins.
        for (const FpmMenuItem& item : menu_.items_) {
            if (item.flags & (kMenuSeparator | kMenuNoHighlight | kMenuDisabled)) continue;
            if (HasMnemonic(item.text, key)) {
                Close(item.id);
                return;
            }
        }
    }

    // Every way of closing ends the loop here; a close that did not come through Close leaves the
    // result at 0.
    void closeEvent(QCloseEvent* event) override {
        QWidget::closeEvent(event);
        if (loop_ != nullptr) loop_->quit();
    }

private:
    // The first three columns and rows (0 to 2) count as outside, so a press there closes the
    // menu; at the right and bottom the last pixel still counts as inside.
    bool Inside(QPoint at) const {
        return at.x() > kMargin && at.y() > kMargin && at.x() < width() && at.y() < height();
    }

    int HitTest(QPoint at) const {
        if (!Inside(at)) return -1;
        for (size_t i = 0; i < menu_.items_.size(); ++i) {
            const FpmMenuItem& item = menu_.items_[i];
            // The bottom edge is exclusive: an item with top 5 and height 20 takes y 5 to 24, and
            // 25 belongs to the next.
            if (item.top <= at.y() && at.y() < item.top + item.height && !(item.flags & kMenuNoHighlight))
                return static_cast<int>(i);
        }
        return -1;
    }

    void DrawItem(QPainter& painter, const FpmMenuItem& item, bool hot) const {
        if (item.flags & kMenuSeparator) {
            painter.setPen(menu_.frame);
            painter.drawLine(kTextLeft, item.top + 2, width() - 9, item.top + 2);
            return;
        }
        const bool disabled = item.flags & kMenuDisabled;
        const QPalette& palette = QApplication::palette();
        const bool lit = hot && !disabled;
        // QRect from two points includes both, so the bar is 18 rows high within the item's 20 and
        // ends two pixels short of the window's right edge.
        painter.fillRect(QRect(QPoint(28, item.top), QPoint(width() - 3, item.top + 17)),
                         lit ? palette.color(QPalette::Highlight) : menu_.background);
        const QFont& font = item.flags & kMenuBold ? menu_.bold_ : menu_.normal_;
        painter.setFont(font);
        painter.setPen(disabled ? menu_.disabledText
                       : hot    ? palette.color(QPalette::HighlightedText)
                                : menu_.text);
        // Centres the line in 17 rows: a font height of 13 starts 2 below the item's top.
        const int top = item.top + (17 - QFontMetrics(font).height()) / 2;
        painter.drawText(QRect(kTextLeft, top, width(), kItemHeight),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextDontClip, item.text);
    }

    // The result is set first, because close() runs closeEvent before it returns.
    void Close(int result) {
        result_ = result;
        close();
    }

    CFpmMenu& menu_;
    QEventLoop* loop_ = nullptr;
    // Index of the item under the pointer, -1 for none.
    int hot_ = -1;
    int result_ = 0;
    bool swallowLeft_ = false;
    bool swallowRight_ = false;
};

CFpmMenu::CFpmMenu() = default;

CFpmMenu::~CFpmMenu() {
    delete window_;
}

int CFpmMenu::Prepare() {
    items_.clear();
    // The display's pixels for the point size, rounded.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
    // 8 points at 96 dpi are 10.67, so 11 pixels; at 120 dpi they are 13.33, so 13.
    const int pixels = static_cast<int>(std::lround(kPointSize * dpi / 72.0));
    normal_ = QFont(QString::fromLatin1(kDefaultFace));
    normal_.setPixelSize(pixels);
    bold_ = normal_;
    bold_.setBold(true);
    return 1;
}

void CFpmMenu::AppendItem(unsigned flags, const QString& text, int id) {
    items_.push_back(FpmMenuItem{0, 0, flags, text, id});
}

// Item, separator, item get the tops 5, 25 and 32; the rows end at 52 and the window is 54 high. A
// widest text of 100 makes it 149 wide. Bold items are measured in the bold font, since they are
// drawn wider.
QSize CFpmMenu::Layout() {
    int y = kFirstTop;
    int widest = 0;
    for (FpmMenuItem& item : items_) {
        item.top = y;
        item.height = item.flags & kMenuSeparator ? kSeparatorHeight : kItemHeight;
        y += item.height;
        const QFontMetrics metrics(item.flags & kMenuBold ? bold_ : normal_);
        widest = std::max(widest, metrics.size(Qt::TextShowMnemonic, item.text).width());
    }
    width_ = widest + 49;
    return QSize(width_, y + 2);
}

int CFpmMenu::Track(int x, int y) {
    // The loop lets other code run, so Track can be called again meanwhile; that call returns 0
    // and leaves the open menu alone.
    if (window_ != nullptr) return 0;
    const QSize size = Layout();
    window_ = new FpmMenuWindow(*this);
    QEventLoop loop;
    // The loop is known to the window before it is shown, as a close can come from then on.
    window_->SetLoop(&loop);
    window_->setGeometry(QRect(QPoint(x, y), size));
    window_->show();
    // If the window has closed already, its quit came before exec and would have no effect, so the
    // loop would never end.
    if (window_->isVisible()) loop.exec();
    const int result = window_->Result();
    delete window_;
    window_ = nullptr;
    return result;
}

QWidget* CFpmMenu::Window() const {
    return window_;
}

}  // namespace nvr
