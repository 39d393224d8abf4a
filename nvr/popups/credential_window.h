#pragma once
// What the log-in popup and the camera credential dialog share: the dark
// background with its black frame, the right-aligned "User :" and
// "Password :" labels, and the OK (3000) and Cancel (3001) text buttons.

#include <QRect>

#include <string>

class QLineEdit;
class QPainter;
class QWidget;

namespace nvr {

class CMultiLang;
class CTextButton;

inline constexpr int kCredentialOkId = 3000;
inline constexpr int kCredentialCancelId = 3001;
inline constexpr int kCredentialTitleString = 84;

// RGB(80, 80, 80) over the client area with a one-pixel black frame.
void PaintCredentialBackground(QPainter& painter, const QRect& client);
// Language strings 56 and 57 followed by " :", right-aligned in the two rectangles.
void PaintCredentialLabels(QPainter& painter, const CMultiLang& lang, const QRect& userLabel,
                           const QRect& passwordLabel);
// An edit of the credential windows with its id, place and length limit.
QLineEdit* MakeCredentialEdit(QWidget* parent, int id, const QRect& place, int limit);
// OK with language string 55 and Cancel with 32 at y, x 22 and 145.
void MakeCredentialButtons(QWidget* parent, const CMultiLang& lang, int y);

}  // namespace nvr
