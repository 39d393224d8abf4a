/*
 * Shows a web address in a resizable window whose whole client area, less a margin, is a web
 * engine view. Open fixes the order: construct, turn on self-deletion, create, then place on the
 * parent's screen. The windows share one in-memory profile, so cookies set in one are seen by the
 * others.
 */
#include "app/shell/dialogs/web_browser_dlg.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace corvexa {

namespace {

ui::DialogTemplate BrowserTemplate() {
    return {CDlgWebBrowser::kIdd, QStringLiteral("Setup"), 571, 458, {}, ui::kResizable};
}

// Device pages carry credentials in their addresses: keep nothing on disk.
QWebEngineProfile* PrivateProfile() {
    // The application object owns the profile; QPointer turns null once it is deleted, so no
    // dangling pointer is returned.
    static QPointer<QWebEngineProfile> profile;
    if (!profile) profile = new QWebEngineProfile(QCoreApplication::instance());
    return profile;
}

}  // namespace

CDlgWebBrowser* CDlgWebBrowser::Open(const QUrl& address, QWidget* parent) {
    auto* dialog = new CDlgWebBrowser(address, parent);
    dialog->SetAutoDelete(true);
    dialog->Create();
    // Create centres a window on its owner; this one goes to the screen's middle.
    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // PlacementFor knows only a size, so the area's corner is added here: a 1920 x 1040 area
        // at (1920, 0) gives (448, 136), moved to (2368, 136).
        dialog->setGeometry(PlacementFor(area.size()).translated(area.topLeft()));
    }
    return dialog;
}

CDlgWebBrowser::CDlgWebBrowser(const QUrl& address, QWidget* parent)
    : ui::Dialog(BrowserTemplate(), parent), address_(address) {
    setWindowFlag(Qt::WindowMinMaxButtonsHint);
    view_ = new QWebEngineView(this);
    view_->setPage(new QWebEnginePage(PrivateProfile(), view_));
    ui::SetControlId(view_, kIdBrowser);
}

CDlgWebBrowser::~CDlgWebBrowser() {
    // The view and its page go while this is still a dialog.
    delete view_;
    view_ = nullptr;
}

QRect CDlgWebBrowser::PlacementFor(const QSize& screenArea) {
    const int x = static_cast<int>((screenArea.width() - kWidth) / 2.0);
    const int y = static_cast<int>((screenArea.height() - kHeight) / 2.0);
    return QRect(x, y, kWidth, kHeight);
}

bool CDlgWebBrowser::OnInitDialog() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen)
        setGeometry(PlacementFor(screen->availableSize()));
    else
        resize(kWidth, kHeight);
    if (!address_.isEmpty() && address_.isValid()) view_->setUrl(address_);
    update();
    return false;
}

// Return is the main key and Enter the keypad's, so both need a case to be reported as handled
// along with Escape.
bool CDlgWebBrowser::PreTranslateKey(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return true;
        default:
            return false;
    }
}

void CDlgWebBrowser::resizeEvent(QResizeEvent* event) {
    ui::Dialog::resizeEvent(event);
    // At 1024 x 768 the view gets 1004 x 748.
    if (view_) view_->setGeometry(kMargin, kMargin, width() - 2 * kMargin, height() - 2 * kMargin);
}

}  // namespace corvexa
