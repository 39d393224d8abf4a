#pragma once
// The texts of the wait window that live_wait.h shows while a device has not
// answered, in the program's language. Kept on the application object, so
// that every library's copy of the window layer (the plug-ins, the batch and
// viewer libraries) shows the same; an empty text keeps the English one.

#include <QString>

class QWidget;

namespace ui {

struct WaitWindowTexts {
    QString title = QStringLiteral("Please wait");
    QString message = QStringLiteral("Waiting for the device to answer...");
    QString cancel = QStringLiteral("Cancel");
    // How to give the wait up, under the message of the wait window.
    QString hint = QStringLiteral("Press Escape or Cancel to stop waiting.");
    // The same under the message of the sign a waiting window shows: the window itself stays.
    QString signHint = QStringLiteral("Press Escape or Cancel to stop waiting; the window stays open.");
};
void SetWaitWindowTexts(const WaitWindowTexts& texts);
WaitWindowTexts CurrentWaitWindowTexts();
// Texts of one window's own (a library with a language table of its own, or a
// window that speaks English alone): its waits show them instead of the program's,
// so that the sign names the Cancel the window shows.
void SetWindowWaitTexts(QWidget* window, const WaitWindowTexts& texts);
// window's own texts where it has them, else the program's.
WaitWindowTexts WaitTextsFor(const QWidget* window);

// The object name of the wait window, whatever its language.
inline constexpr char kWaitWindowName[] = "corvexaWaitWindow";
// The object name of the sign a shown window carries while it waits.
inline constexpr char kWaitSignName[] = "corvexaWaitSign";

}  // namespace ui
