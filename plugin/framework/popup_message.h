#pragma once
// The small bordered window over the setup dialog that says what the blocked
// UI thread is doing ("Loading...", "Saving..."). It is painted before the
// thread blocks and hides itself on its one-second timer once the hide time
// has passed and its window no longer waits on the device, so a popup shown
// for 0 seconds stays up for the whole request.

#include "platform/ui/window.h"

#include <QPixmap>
#include <QString>

#include <cstdint>

namespace setup {

class CPopupMessage : public ui::Wnd {
    Q_OBJECT
public:
    static constexpr int kTimerId = 1000;

    CPopupMessage();
    ~CPopupMessage() override;

    // Makes the window at rect (the owner's client coordinates), owned by owner, hidden.
    bool CreatePopup(const QRect& rect, QWidget* owner);
    // Shows the popup over its owner now, painted, for at least seconds.
    void ShowFor(int seconds);
    // Hides the popup without waiting for its timer.
    void HideNow();
    void SetText(const QString& text);
    // The picture drawn left of the text: bitmap id of a module's artwork.
    void SetPicture(const QString& module, int id);
    const QString& Text() const { return text_; }
    bool IsShown() const { return shown_ != 0; }
    std::int64_t HideTime() const { return hideTime_; }

protected:
    void OnTimer(int id) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QString pictureModule_;
    int pictureId_;
    QPixmap picture_;
    int shown_ = 0;
    std::int64_t hideTime_ = 0;
};

}  // namespace setup
