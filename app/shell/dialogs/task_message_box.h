#pragma once
// A question in a task-dialog style box (430 pixels wide, through the window
// layer's prompt hook, so tests can answer it).

#include <QString>

class QWidget;

namespace corvexa {

// type: the message-box codes, buttons in type & 0x0F, icon in type & 0xF0
// (0x44: Yes and No with the information icon). Returns the id of the pressed
// button: 1 OK, 2 Cancel (also Escape and the close button), 3 Abort, 4 Retry,
// 5 Ignore, 6 Yes, 7 No.
int ShowTaskMessageBox(unsigned type, QWidget* parent, const QString& title, const QString& mainInstruction,
                       const QString& content);

}  // namespace corvexa
