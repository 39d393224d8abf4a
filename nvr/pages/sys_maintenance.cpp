/*
 * Shows three buttons, each of which asks for confirmation, sends one request built from its setup
 * code and reports the outcome in a message. A table row gives each button its place, images and
 * strings, and the row's index ties it to its entry in kCommandCodes and to its control id, which
 * is one higher. OnInitDialog builds and binds the buttons, OnMessage tries RouteCommand before
 * the base class, and RunCommand does the asking, sending and reporting.
 */
#include "nvr/pages/sys_maintenance.h"

#include <QPainter>

#include "nvr/controls/messages.h"
#include "nvr/controls/text_button.h"
#include "nvr/core/base_main_dlg.h"
#include "nvr/core/painting.h"
#include "nvr/core/setup_protocol.h"
#include "nvr/core/text.h"
#include "nvr/pages/page_look.h"
#include "platform/ui/prompts.h"

namespace nvr {

namespace {

struct MaintenanceCommand {
    QPoint place;
    std::array<int, 3> images;  // normal, hover, pressed
    int caption;
    int description;
    int confirmation;
};

// Row order must match kCommandCodes: the third row, caption 354, has control id 3 and sends
// 2050703.
constexpr MaintenanceCommand kMaintenanceCommands[] = {
    {{35, 60}, {1093, 1093, 1092}, 352, 349, 138},
    {{35, 90}, {1091, 1091, 1090}, 353, 350, 139},
    {{35, 120}, {1089, 1089, 1088}, 354, 351, 140},
};

constexpr int kMaintenanceGroupString = 282;
constexpr int kCommandFailedString = 130;
constexpr int kCommandDoneString = 131;
constexpr int kCommandResultString = 132;
constexpr int kCommandResultlessString = 133;

}  // namespace

CSysMaintenance::CSysMaintenance()
    : CSubSetup(ui::DialogTemplate{kTemplateId, QString(), kPageUnitsWide, kPageUnitsHigh, {}, 0}) {
    SetReplyCheck(1);
}

bool CSysMaintenance::OnInitDialog() {
    for (int i = 0; i < 3; ++i) {
        const MaintenanceCommand& command = kMaintenanceCommands[i];
        MakeTextButton(this, i + 1, command.place, command.images, LangString(command.caption));
        // i is captured by value, since the handler runs after the loop has ended.
        Bind(i + 1, ui::kClicked, [this, i] { RunCommand(i + 1); });
    }
    return false;
}

std::intptr_t CSysMaintenance::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (RouteCommand(*this, msg, wParam, lParam)) return 0;
    return CSubSetup::OnMessage(msg, wParam, lParam);
}

void CSysMaintenance::RunCommand(int command) {
    const MaintenanceCommand& spec = kMaintenanceCommands[command - 1];
    if (ui::MessageBox(this, QString::fromStdWString(LangString(spec.confirmation)), QString(),
                       ui::kMbOkCancel) != ui::kIdOk)
        return;
    // The first command makes the recorder go away: its answer is not awaited.
    const int read = command != 1;
    std::string rawHeaders;
    std::string reply;
    SetBusy(1);
    const int sent = MainDialog()->HttpRequest(BuildReadPath(kCommandCodes[command - 1]).c_str(), nullptr,
                                               &rawHeaders, &reply, read, 0);
    // Cleared before the first return below, so a failed request can't leave the page busy.
    SetBusy(0);
    if (!sent) return Tell(kCommandFailedString);
    if (!read) return;
    if (const int status = HttpStatus(rawHeaders); !StatusTaken(status))
        return TellText(WithStatus(LangString(kCommandFailedString), status));
    CStrListA items;
    std::unique_ptr<TokenTable> answer;
    if (!SplitReply(reply, items, answer)) return Tell(kCommandFailedString);
    // Command 1 has returned by now and command 2 needs no value, so only command 3 goes on to
    // show the second entry of its reply.
    if (command == 2) return Tell(kCommandDoneString);
    if (answer->size() < 2) return Tell(kCommandResultlessString);
    TellText(FillPlaceholder(LangString(kCommandResultString), ToWide((*answer)[1].value)));
}

// The descriptions are painted, not controls, so moving a button in the table means moving its
// line here too.
void CSysMaintenance::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPageBackground(painter, rect());
    PaintPageGroup(painter, rect(), LangString(kMaintenanceGroupString), 20, 160);
    std::wstring lines[3];
    for (int i = 0; i < 3; ++i)
        lines[i] = L"- " + LangString(kMaintenanceCommands[i].description);
    DrawTextRows(nullptr, 6, painter, lines, 3, 65, 300, 27, kLabelColor, Qt::AlignLeft);
}

}  // namespace nvr
