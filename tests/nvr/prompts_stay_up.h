#pragma once
// Message boxes as a user reads them: each stays up a while with the events
// running, as a shown box's loop runs them, so that what the window does
// meanwhile shows; a box asked while another is up counts as over it.

#include <QEventLoop>
#include <QTimer>

#include <chrono>

namespace nvrtest {

class PromptsStayUp {
public:
    // How long each box stays up; none by default.
    std::chrono::milliseconds stayUp{0};
    // Boxes asked while another was up.
    int overOthers = 0;

    // Called for every box asked.
    void Shown() {
        if (up_ > 0) ++overOthers;
        if (stayUp <= std::chrono::milliseconds(0)) return;
        ++up_;
        QEventLoop shown;
        QTimer::singleShot(stayUp, &shown, &QEventLoop::quit);
        shown.exec();
        --up_;
    }

private:
    int up_ = 0;
};

}  // namespace nvrtest
