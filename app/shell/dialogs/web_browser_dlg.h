#pragma once
// A device's web page in the program's own browser window: modeless, one
// window per call, each deleting itself when closed. The caller keeps no
// pointer.
//
//   CDlgWebBrowser::Open(url, parentWindow);

#include "platform/ui/dialog.h"

#include <QRect>
#include <QUrl>

class QWebEngineView;

namespace corvexa {

class CDlgWebBrowser : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kIdd = 142;
    static constexpr int kIdBrowser = 1040;
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;
    static constexpr int kMargin = 10;

    // Makes, shows and returns the window (self-deleting; the pointer is for
    // tests). An empty or invalid address opens the window without navigating.
    static CDlgWebBrowser* Open(const QUrl& address, QWidget* parent);

    CDlgWebBrowser(const QUrl& address, QWidget* parent);
    ~CDlgWebBrowser() override;

    // Centred 1024 x 768 on a screen area of that size (negative when smaller).
    static QRect PlacementFor(const QSize& screenArea);

    const QUrl& Address() const { return address_; }
    QWebEngineView* View() const { return view_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override { DestroyWindow(); }
    bool PreTranslateKey(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QUrl address_;
    QWebEngineView* view_ = nullptr;
};

}  // namespace corvexa
