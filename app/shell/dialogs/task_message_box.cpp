/*
 * Fills one prompt request from its arguments and returns the prompt's answer unchanged; neither
 * the type nor the result is checked here.
 */
#include "app/shell/dialogs/task_message_box.h"

#include "platform/ui/prompts.h"

namespace corvexa {

int ShowTaskMessageBox(unsigned type, QWidget* parent, const QString& title, const QString& mainInstruction,
                       const QString& content) {
    ui::TaskDialogRequest request;
    request.owner = parent;
    request.title = title;
    request.mainInstruction = mainInstruction;
    request.content = content;
    request.type = type;
    request.width = 430;
    return ui::TaskDialog(request);
}

}  // namespace corvexa
