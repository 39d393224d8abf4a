#pragma once
// The small "Control" pop-up of the Ostrel window: a direction pad and one
// wide action button over a round pad picture. A left press on a button sends
// its camera command to the device's "/menu/control.php" on the pop-up's own
// kept-alive connection; the release sends "stop". A command given up while it
// waited leaves a stop owed (setup::OwedStops), sent once the device can be
// reached again, even after the pop-up has gone.

#include "platform/ui/dialog.h"
#include "plugin/ptz/swivant_iv.h"
#include "plugin/ptz_remote/owed_stop.h"
#include "plugin/ptz_remote/setup_ptz_remocon.h"

#include <QPixmap>

#include <memory>

namespace ostrel {

class CPTZControlDlg : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 2054;
    static constexpr int kIdLeft = 2292;
    static constexpr int kIdUp = 2293;
    static constexpr int kIdRight = 2294;
    static constexpr int kIdDown = 2295;
    static constexpr int kIdAction = 2296;
    static constexpr int kPadPicture = 7000;
    static constexpr int kNoCommand = -1;
    static constexpr int kDefaultAction = 18;  // "menu=preset"
    static constexpr char kCgiPath[] = "/menu/control.php";
    // Host, user and password reach the client cut to this many bytes.
    static constexpr size_t kTextLimit = 259;

    // Made hidden, with owner as its parent window.
    explicit CPTZControlDlg(QWidget* owner);
    ~CPTZControlDlg() override;

    // 0 when connected, 1 when not (the connection is then closed). Kept, so a
    // press can connect again once the device has closed the connection.
    int Connect(const setup::RemoconConnectInfo& info);
    void SetActionCommand(int command) { actionCommand_ = command; }
    int ActionCommand() const { return actionCommand_; }
    int PressedCommand() const { return pressed_; }
    // Sends command's query on channel 1 with the speeds given (kept) and value;
    // the client's result, or 0 for 28 and numbers outside 0 to 39 (nothing sent).
    int DoPtzControl(int command, int value, int panSpeed, int tiltSpeed);

    CSwivantIV* Client() const { return client_.get(); }
    // True while a stop is owed to the device and tried.
    bool StopOwed() const { return hasConnectInfo_ && setup::OwedStops::Plugin().Owed(connectInfo_); }

protected:
    bool OnInitDialog() override;
    bool PreTranslateMouse(QWidget* target, QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The pop-up has no close box; Escape and Enter do not hide it either.
    void OnOK() override {}
    void OnCancel() override {}

private:
    // The command a press on the control id starts; kNoCommand for anything else.
    int CommandOf(int id) const;
    // Sends query; may connect first when the client is not connected.
    int Send(const std::string& query, bool mayConnect);
    // The same on a worker while the window paints (see ui::WaitLive).
    int SendLive(const std::string& query, bool mayConnect);
    // The window whose Cancel or close gives a command up.
    QWidget* Waiter();

    std::unique_ptr<CSwivantIV> client_;
    setup::RemoconConnectInfo connectInfo_;
    bool hasConnectInfo_ = false;
    QPixmap pad_;
    int pressed_ = kNoCommand;
    int actionCommand_ = kDefaultAction;
    int panSpeed_ = 0;
    int tiltSpeed_ = 0;
    const int channel_ = 1;
};

}  // namespace ostrel
