/*
 * Edits the motion detection settings of one channel and shows the live picture with the grid of
 * cells on top. The settings follow the usual load and save path, while the grid's state lives in
 * the view and is read back from there as a 64-bit mask. The picture has its own life cycle:
 * ShowSetup connects it, HideSetup disconnects it, and the destructor disconnects it if that has
 * not happened yet. OnInitDialog must have created the view before a load or a save, since both
 * use it without a check.
 */
#include "plugin/wistra/setup_motion.h"

#include "live_window/live_window_target.h"
#include "platform/ui/controls.h"
#include "plugin/framework/edit_controls.h"
#include "plugin/framework/kept_values.h"
#include "plugin/framework/live_preview.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/number_lists.h"
#include "plugin/protocol/text.h"
#include "plugin/wistra/labelled_numbers.h"
#include "plugin/wistra/live_view.h"

#include <QComboBox>

#include <string>

namespace wistra {

namespace {

using ui::Ctl;

// Each row's number is the device's threshold: the smaller, the more sensitive.
constexpr LabelledNumber kSensitivityRows[] = {
    {"Very high", 20}, {"High", 50}, {"Middle", 80}, {"Low", 100}, {"Very low", 120}};

ui::DialogTemplate MotionTemplate() {
    return ui::DialogTemplate{
        CSetupMotion::kTemplateId,
        QString(),
        0,
        0,
        {
            {-1, Ctl::Group, QStringLiteral("Motion Detection Setting")},
            {CSetupMotion::kIdPicture, Ctl::Picture},
            {CSetupMotion::kIdEnable, Ctl::Check, QStringLiteral("Enable")},
            {-1, Ctl::Static, QStringLiteral("Sensitivity")},
            {CSetupMotion::kIdSensitivity, Ctl::Combo},
            {-1, Ctl::Static, QStringLiteral("Motion dwell time")},
            setup::NumEditSpec(CSetupMotion::kIdDwellTime, 0, 6),
            {-1, Ctl::Static, QStringLiteral("[0 ...6] sec")},
            {CSetupMotion::kIdDownFps, Ctl::Check, QStringLiteral("Enable down fps")},
        },
    };
}

// Chooses the device page by model. It takes the owner as an argument because it runs while the
// base class is still being constructed.
const char* MotionPageName(const setup::CMainDialog* owner) {
    return owner->Config().model == u"eSorn4CH" ? "motion" : "alarm";
}

std::string Ansi(const QString& text) {
    return protocol::WideToAnsi(text.toStdWString());
}

}  // namespace

// One bit per cell, so the full 64 bits are needed for the 8 x 8 grid.
uint64_t MotionMaskFromText(const QString& text) {
    return UnsignedFromText(text);
}

CSetupMotion::CSetupMotion(int pageId, setup::CMainDialog* owner)
    : CWistraPage(pageId, MotionTemplate(), owner, MotionPageName(owner)) {
    // Channel 0 stands for the quad picture, so the page starts on the first real channel.
    SetChannel(1);
    Bind(kIdEnable, ui::kClicked, [this] { ApplyEnableRule(); });
    KeepGroups({
        {{QStringLiteral("md_enable")}, QStringLiteral("Enable"), {kIdEnable}},
        {{QStringLiteral("md_threshold")}, QStringLiteral("Sensitivity"), {kIdSensitivity}},
        {{QStringLiteral("md_period")}, QStringLiteral("Motion dwell time"), {kIdDwellTime}},
        {{QStringLiteral("md_down_fps")}, QStringLiteral("Enable down fps"), {kIdDownFps}},
    });
    // Each cell of the grid is a setting of its own.
    KeepCells({QStringLiteral("md_mask"), QStringLiteral("Motion area")});
}

CSetupMotion::~CSetupMotion() {
    // The library must not deliver into the view once it goes with this page.
    DisconnectLive();
}

bool CSetupMotion::OnInitDialog() {
    CWistraPage::OnInitDialog();
    AppendLabelledNumbers(Item<QComboBox>(kIdSensitivity), kSensitivityRows);
    QWidget* placeholder = GetDlgItem(kIdPicture);
    // The placeholder gets the view's exact output size, so the view placed at 0, 0 covers it
    // completely.
    placeholder->setFixedSize(CLiveView::kOutputWidth, CLiveView::kOutputHeight);
    // The placeholder is the Qt parent and deletes the view with itself; view_ is only a borrowed
    // pointer and must not be deleted here.
    view_ = new CLiveView(placeholder);
    view_->setGeometry(0, 0, CLiveView::kOutputWidth, CLiveView::kOutputHeight);
    view_->SetThreadPool(ThreadPool());
    view_->EnableMotionGrid(true);
    view_->show();
    return true;
}

int CSetupMotion::LoadSetup() {
    setup::SetupReply reply;
    if (!LoadPage(reply, QStringLiteral("&change=1"))) return 0;
    ShowCheck(kIdEnable, reply.Text("md_enable"));
    setup::ShowDeviceNumber(Item<QComboBox>(kIdSensitivity), NumberText(reply, "md_threshold"));
    // Integer division drops the fraction: 2500 ms shows as 2 seconds. Saving that back as 2000
    // would change the device's value, which is why the next line keeps the original.
    SetDlgItemText(kIdDwellTime, QString::number(reply.Int("md_period") / 1000));
    // The text is read back from the box after it was filled, so the later comparison is against
    // what the control really shows.
    loadedPeriod_ = {NumberText(reply, "md_period"), GetDlgItemText(kIdDwellTime)};
    ShowCheck(kIdDownFps, reply.Text("md_down_fps"));
    const uint64_t mask = MotionMaskFromText(reply.Text("md_mask"));
    // The view takes the mask in two halves, the low 32 bits first and then the high 32 bits. A
    // mask of 0x0000000100000002 is passed as 2 and 1.
    view_->SetMotionMask(static_cast<uint32_t>(mask), static_cast<uint32_t>(mask >> 32));
    // Cleared first, because the page may be loaded again and a reply without a mask must not
    // leave the text of an earlier load in place.
    loadedMask_.reset();
    // Keeps the mask as the view reports it, not as it was parsed, since the save compares against
    // the same call.
    if (reply.Has("md_mask")) loadedMask_ = {reply.Text("md_mask"), view_->GetMotionMask()};
    ApplyEnableRule();
    return 1;
}

bool CSetupMotion::MakeSetupQuery(QString& query) {
    const QString channel = QString::number(Channel());
    // With detection off only the switch and the channel are sent; changes to the greyed settings
    // or to the grid are left out of the query.
    if (IsDlgButtonChecked(kIdEnable) != 1) {
        query = AccountSetQuery(
            {{QStringLiteral("md_enable"), CheckText(kIdEnable)}, {QStringLiteral("ch"), channel}});
        return true;
    }
    // The box shows whole seconds: the device's milliseconds go back while it shows what the load put there.
    const QString period = loadedPeriod_ && loadedPeriod_->second == GetDlgItemText(kIdDwellTime)
                               ? loadedPeriod_->first
                               : QString::number(static_cast<int>(GetDlgItemInt(kIdDwellTime)) * 1000);
    // A grid left as loaded sends the device's text (its base and digits).
    const uint64_t mask = view_->GetMotionMask();
    // A changed grid is written as "0x" and 16 digits padded with zeros, so a mask with only bit 0
    // set becomes "0x0000000000000001".
    const QString maskText = loadedMask_ && loadedMask_->second == mask
                                 ? loadedMask_->first
                                 : QStringLiteral("0x%1").arg(mask, 16, 16, QChar(u'0'));
    query = AccountSetQuery({
        {QStringLiteral("md_enable"), CheckText(kIdEnable)},
        {QStringLiteral("ch"), channel},
        {QStringLiteral("md_threshold"), setup::DeviceNumberValue(Item<QComboBox>(kIdSensitivity))},
        {QStringLiteral("md_period"), period},
        {QStringLiteral("md_down_fps"), CheckText(kIdDownFps)},
        {QStringLiteral("md_mask"), maskText},
    });
    return true;
}

void CSetupMotion::ApplyEnableRule() {
    const bool enabled = IsDlgButtonChecked(kIdEnable) == 1;
    // The grid is not part of this rule and is not greyed with the three controls.
    for (int id : {kIdSensitivity, kIdDwellTime, kIdDownFps})
        EnableDlgItem(id, enabled);
}

int CSetupMotion::ShowSetup(const QRect& rect) {
    // The base class shows the page first and the connection follows only if it reports success,
    // as the connection needs the page's window handle and view.
    const int placed = CWistraPage::ShowSetup(rect);
    // A failed load still connects: the picture does not depend on the settings.
    if (placed != 0) ConnectLive();
    return placed;
}

int CSetupMotion::HideSetup() {
    const int result = CWistraPage::HideSetup();
    // Disconnecting comes before the cleanup below. In the other order a channel that is still
    // open could queue new work after the pool was cleared.
    DisconnectLive();
    if (view_ != nullptr) {
        // The pool is optional, so it is checked separately from the view.
        if (protocol::KeyedThreadPool* pool = view_->ThreadPool()) pool->ClearAll();
        view_->Flush();
    }
    return result;
}

void CSetupMotion::ConnectLive() {
    if (view_ == nullptr) return;
    const setup::DeviceConnection& connection = Owner()->Connection();
    // These strings own the characters that info points to, so they must stay in scope until the
    // connect call has returned. Passing a temporary's c_str() instead would leave a dangling
    // pointer. The window target is a local for the same reason.
    const std::string url = Ansi(connection.host);
    const std::string user = Ansi(connection.user);
    const std::string password = Ansi(connection.password);
    const std::string proxyHost = Ansi(connection.proxyHost);
    const std::string proxyUser = Ansi(connection.proxyUser);
    const std::string proxyPassword = Ansi(connection.proxyPassword);
    livewindow::LiveWindowTarget window(Handle());

    // Zero initialised, so the proxy fields stay null and 0 when no proxy host is set.
    LiveConnectInfo info{};
    info.channel = kLiveChannel;
    info.url = url.c_str();
    info.port = connection.secondPort;
    info.streamType = kStreamType;
    info.receiver = view_;
    info.user = user.c_str();
    info.password = password.c_str();
    info.overlappedConnect = 1;
    info.window = &window;
    info.threadId = 0;
    if (!connection.proxyHost.isEmpty()) {
        info.proxyHost = proxyHost.c_str();
        info.proxyPort = connection.proxyPort;
        info.proxyUser = proxyUser.c_str();
        info.proxyPassword = proxyPassword.c_str();
    }
    // A failed connect shows no picture and no message.
    setup::ConnectLiveChannelEx2(Owner()->LiveSession(), &info);
    // Set whatever the connect call returned, so each attempt is followed by a disconnect.
    connected_ = true;
}

void CSetupMotion::DisconnectLive() {
    // Makes repeated calls harmless: after HideSetup has disconnected, the destructor's call
    // returns here.
    if (!connected_) return;
    connected_ = false;
    setup::DisconnectLiveChannel(Owner()->LiveSession(), kLiveChannel);
}

std::intptr_t CSetupMotion::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    // The live channel reports to this page's window, and these two messages end here with no
    // reaction; everything else goes to the base class.
    if (msg == WM_LIVE_CONNECTION || msg == WM_LIVE_CLOSED) return 0;
    return CWistraPage::OnMessage(msg, wParam, lParam);
}

}  // namespace wistra
