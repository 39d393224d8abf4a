#pragma once
// The texts of the wait window that live_wait.h shows while a device has not
// answered, in the program's language. Kept on the application object, so
// that every library's copy of the window layer (the plug-ins, the batch and
// viewer libraries) shows the same; an empty text keeps the English one.

#include <QString>

namespace ui {

struct WaitWindowTexts {
    QString title = QStringLiteral("Please wait");
    QString message = QStringLiteral("Waiting for the device to answer...");
    QString cancel = QStringLiteral("Cancel");
};
void SetWaitWindowTexts(const WaitWindowTexts& texts);
WaitWindowTexts CurrentWaitWindowTexts();

// The object name of the wait window, whatever its language.
inline constexpr char kWaitWindowName[] = "corvexaWaitWindow";

}  // namespace ui
