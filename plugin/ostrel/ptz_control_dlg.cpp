#include "plugin/ostrel/ptz_control_dlg.h"

#include "platform/ui/live_wait.h"
#include "platform/ui/resources.h"
#include "plugin/ostrel/pad_button.h"
#include "ptz/ptz_types.h"

#include <QMouseEvent>
#include <QPainter>

namespace ostrel {

namespace {

struct PadButtonPlace {
    int id;
    int firstPicture;
    QRect place;  // pixels; an empty place keeps the template's position with the place's size
    int command;  // kNoCommand: the action command
};

constexpr int kPadPictureSide = 98;

const PadButtonPlace kPadButtons[] = {
    {CPTZControlDlg::kIdLeft, 7001, {2, 39, 30, 20}, PTZ_LEFT},
    {CPTZControlDlg::kIdUp, 7004, {40, 5, 20, 30}, PTZ_UP},
    {CPTZControlDlg::kIdRight, 7010, {66, 39, 30, 20}, PTZ_RIGHT},
    {CPTZControlDlg::kIdDown, 7007, {40, 64, 20, 30}, PTZ_DOWN},
    {CPTZControlDlg::kIdAction, 7013, {0, 0, 114, 25}, CPTZControlDlg::kNoCommand},
};

ui::ControlSpec PadButtonSpec(int id, ui::DlgRect rect) {
    ui::ControlSpec spec{id, ui::Ctl::Custom, QString(), rect};
    spec.make = [](QWidget* parent) { return new CPadButton(parent); };
    return spec;
}

// Made hidden as a child and turned into a pop-up with a title bar and no
// system menu in OnInitDialog, so it is never shown before its owner asks.
ui::DialogTemplate PtzControlTemplate() {
    std::vector<ui::ControlSpec> controls;
    for (const PadButtonPlace& b : kPadButtons)
        controls.push_back(PadButtonSpec(b.id, {1, 1, 10, 10}));
    controls.back().rect = {1, 66, 64, 17};
    return {CPTZControlDlg::kTemplateId, QStringLiteral("Control"), 66, 91,
            std::move(controls),         ui::kChildDialog};
}

}  // namespace

CPTZControlDlg::CPTZControlDlg(QWidget* owner) : ui::Dialog(PtzControlTemplate(), owner) {}

CPTZControlDlg::~CPTZControlDlg() {
    // Deleting the client takes it off the keep-alive thread.
    if (client_) client_->Disconnect();
    client_.reset();
}

bool CPTZControlDlg::OnInitDialog() {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(Template().caption);
    client_ = std::make_unique<CSwivantIV>();
    pad_ = ui::LoadPixmap(QStringLiteral("ostrel"), kPadPicture, QSize(kPadPictureSide, kPadPictureSide));
    QSize needed = size().expandedTo(QSize(kPadPictureSide, kPadPictureSide));
    for (const PadButtonPlace& b : kPadButtons) {
        auto* button = Item<CPadButton>(b.id);
        if (!button) continue;
        button->SetPictures(b.firstPicture);
        const QRect place = b.place.topLeft().isNull() && b.command == kNoCommand
                                ? QRect(button->pos(), b.place.size())
                                : b.place;
        button->setGeometry(place);
        needed = needed.expandedTo(QSize(place.right() + 1, place.bottom() + 1));
    }
    setFixedSize(needed);
    return true;
}

int CPTZControlDlg::Connect(const setup::RemoconConnectInfo& info) {
    connectInfo_ = info;
    hasConnectInfo_ = true;
    if (!client_) return 1;
    return ui::WaitLiveFor(
        Waiter(), [&] { return setup::ConnectPtzClient(*client_, info, kCgiPath, kTextLimit); }, 1);
}

int CPTZControlDlg::CommandOf(int id) const {
    for (const PadButtonPlace& b : kPadButtons)
        if (b.id == id) return b.command == kNoCommand ? actionCommand_ : b.command;
    return kNoCommand;
}

bool CPTZControlDlg::PreTranslateMouse(QWidget* target, QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return false;
    if (event->type() == QEvent::MouseButtonPress) {
        pressed_ = CommandOf(ui::ControlId(target));
        if (pressed_ == kNoCommand) return false;
        // A stop still owed would end this press's move; the press's own release stops the dome.
        if (hasConnectInfo_) setup::OwedStops::Plugin().Drop(connectInfo_);
        DoPtzControl(pressed_, 0, 0, 0);
    } else if (event->type() == QEvent::MouseButtonRelease && pressed_ != kNoCommand) {
        pressed_ = kNoCommand;
        panSpeed_ = tiltSpeed_ = 0;
        // The stop goes on the press's connection: a release never opens one of its own.
        SendLive(setup::RemoteQuery(PTZ_STOP, {static_cast<unsigned>(channel_), 0, 0, 0}), false);
    }
    return false;  // the buttons still see their clicks
}

int CPTZControlDlg::DoPtzControl(int command, int value, int panSpeed, int tiltSpeed) {
    panSpeed_ = panSpeed;
    tiltSpeed_ = tiltSpeed;
    const std::string query =
        setup::RemoteQuery(command, {static_cast<unsigned>(channel_), panSpeed_, tiltSpeed_, value});
    if (query.empty()) return 0;
    return SendLive(query, true);
}

int CPTZControlDlg::SendLive(const std::string& query, bool mayConnect) {
    int result = -1;
    if (ui::WaitLive(Waiter(), [&] { result = Send(query, mayConnect); })) return result;
    // Given up: the command may have reached the dome all the same, which then turns until it hears a stop.
    if (hasConnectInfo_)
        setup::OwedStops::Plugin().Owe(
            connectInfo_, kCgiPath, kTextLimit,
            setup::RemoteQuery(PTZ_STOP, {static_cast<unsigned>(channel_), 0, 0, 0}));
    return -1;
}

QWidget* CPTZControlDlg::Waiter() {
    // The pop-up has no Cancel or close box: the window it belongs to gives its commands up.
    return parentWidget() != nullptr ? parentWidget()->window() : this;
}

int CPTZControlDlg::Send(const std::string& query, bool mayConnect) {
    if (!client_) return -1;
    return setup::SendOnKeptConnection(*client_, hasConnectInfo_ ? &connectInfo_ : nullptr, kCgiPath,
                                       kTextLimit, query, mayConnect, true);
}

void CPTZControlDlg::paintEvent(QPaintEvent* event) {
    ui::Dialog::paintEvent(event);
    QPainter painter(this);
    painter.drawPixmap(0, 0, pad_);
}

}  // namespace ostrel
