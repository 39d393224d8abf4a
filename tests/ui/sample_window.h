#pragma once
// For the sample programs whose windows a test pictures under Xvfb: wait
// until a window is on the screen, and tell the test once everything drawn
// so far has reached it.

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <fstream>
#include <string>

namespace guitest {

// Runs the event loop until the window is exposed, 30 s at most.
inline bool WaitUntilExposed(const QWidget& window) {
    QElapsedTimer waited;
    waited.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && waited.elapsed() < 30000) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    return window.windowHandle() && window.windowHandle()->isExposed();
}

// Repaints the window, makes a round trip to the server (everything drawn
// before it has then reached the screen) and writes the file the test waits for.
inline void MarkShown(QWidget& window, const std::string& file) {
    window.repaint();
    QApplication::processEvents();
    if (QScreen* screen = window.screen()) screen->grabWindow(0, 0, 0, 1, 1);
    std::ofstream(file) << "shown\n";
}

}  // namespace guitest
