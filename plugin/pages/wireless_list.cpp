/*
 * Shows wireless networks as rows in a scrolling panel and runs the commands of their buttons.
 * Each list entry is parsed into a WirelessNetwork and becomes a CWirelessProperty, a child dialog
 * of the panel that draws its signal level with a CSignalMark. A row sends nothing itself: its
 * click handlers find the panel through the parent widget and call RunNetworkCommand. The panel in
 * turn reaches the page through its own parent, sends the request through the page's owner and, on
 * success, clears the rows and reloads the page.
 */
#include "plugin/pages/wireless_list.h"

#include "platform/ui/prompts.h"
#include "platform/ui/window.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/setup_interface.h"
#include "plugin/protocol/codecs.h"

#include <QGuiApplication>
#include <QPainter>
#include <QWheelEvent>

namespace setup {

namespace {

using ui::Ctl;
using Row = CWirelessProperty;

// Empty parts are skipped before the trimming, so a field of blanks stays as an empty text and
// keeps its place, while "||" loses the field.
QStringList Pieces(const QString& text, QChar separator) {
    QStringList pieces = text.split(separator, Qt::SkipEmptyParts);
    for (QString& piece : pieces)
        piece = piece.trimmed();
    return pieces;
}

ui::DialogTemplate RowTemplate() {
    return ui::DialogTemplate{
        Row::kTemplateId,
        QString(),
        361,
        25,
        {
            {Row::kIdConnected, Ctl::Check, {}, {4, 8, 10, 10}, ui::kDisabled},
            {Row::kIdName, Ctl::Static, QStringLiteral("Default SSID"), {16, 9, 86, 9}},
            {Row::kIdLock, Ctl::Static, QStringLiteral("[ Lock ]"), {104, 9, 30, 9}},
            {Row::kIdPasswordLabel, Ctl::Static, QStringLiteral("PW :"), {210, 9, 16, 9}},
            {Row::kIdPassword, Ctl::Edit, {}, {228, 6, 56, 13}, ui::kPassword},
            {Row::kIdConnect, Ctl::Button, QStringLiteral("Connect"), {288, 5, 36, 14}},
            {Row::kIdDelete, Ctl::Button, QStringLiteral("Delete"), {326, 5, 32, 14}},
        },
        ui::kChildDialog,
    };
}

}  // namespace

// Fields are taken by position: in "net|1|55||1|x|b" the empty fourth field vanishes and the 1
// behind it is read as connected.
WirelessNetwork ParseWirelessNetwork(const QString& entry) {
    const QStringList fields = Pieces(entry, u'|');
    const auto text = [&](int i) { return i < fields.size() ? fields[i] : QString(); };
    const auto number = [&](int i) { return TextToInt(text(i)); };
    return WirelessNetwork{text(0), number(1), number(2), number(3), number(4), text(5), text(6)};
}

QStringList SplitWirelessList(const QString& list) {
    return Pieces(list, u',');
}

int SignalLevelFromPercent(int percent) {
    if (percent < 0 || percent > 100) return 0;
    // 55 gives 5 + 1 = 6. The formula would turn 100 into 11, so 100 is held at 10.
    return percent == 100 ? 10 : percent / 10 + 1;
}

// ---- CSignalMark ----

void CSignalMark::SetLevel(int level) {
    level_ = level;
    update();
}

// The integer division makes two levels light one bar: level 7 gives 3 and lights bars 0 to 2,
// while level 1 lights none.
QColor CSignalMark::BarColor(int bar, int level) {
    return level / 2 >= bar + 1 ? QColor(150 - 30 * bar, 255 - 15 * bar, 255) : QColor(128, 128, 128);
}

void CSignalMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int height = this->height();
    const int barHeight = height / 5;
    // The 20 pixels are the four gaps of 5 between five bars. In the 104 by 24 mark of a row, each
    // bar is 16 wide and the heights go from 4 to 20 in steps of 4.
    const int barWidth = (width() - 20) / 5;
    for (int i = 0, left = 0; i < 5; ++i, left += barWidth + 5) {
        const int top = height - (i + 1) * barHeight;
        painter.fillRect(QRect(left, top, barWidth, height - top), BarColor(i, level_));
    }
}

// ---- CWirelessProperty ----

CWirelessProperty::CWirelessProperty(const WirelessNetwork& network, QWidget* parent)
    : ui::Dialog(RowTemplate(), parent), network_(network), level_(SignalLevelFromPercent(network.percent)) {
    Bind(kIdConnect, ui::kClicked, [this] { OnConnectClicked(); });
    Bind(kIdDelete, ui::kClicked, [this] { OnDeleteClicked(); });
}

bool CWirelessProperty::OnInitDialog() {
    const bool connected = network_.connected != 0;
    // The check box is only an indicator: it can't be clicked, and it is hidden unless the network
    // is connected.
    CheckDlgButton(kIdConnected, connected ? 1 : 0);
    EnableDlgItem(kIdConnected, false);
    ShowDlgItem(kIdConnected, connected);
    if (connected) SetDlgItemText(kIdConnect, QStringLiteral("Disconnect"));
    SetDlgItemText(kIdName, network_.name);
    SetDlgItemText(kIdLock, network_.secured ? QStringLiteral("[ Lock ]") : QStringLiteral("[UnLock]"));
    EnableDlgItem(kIdDelete, network_.removable != 0);
    EnableDlgItem(kIdPassword, network_.secured != 0);

    // The mark is not in the template, so it is created here as a child of the row and is deleted
    // with it.
    auto* mark = new CSignalMark(this);
    ui::SetControlId(mark, CSignalMark::kId);
    // QRect::right() is the last pixel inside the label, hence the 1 added to get the edge behind
    // it.
    const int right = GetDlgItem(kIdLock)->geometry().right() + 1;
    mark->setGeometry(right + 5, 5, 104, 24);
    mark->SetLevel(level_);
    mark->show();
    return true;
}

CWirelessPanel* CWirelessProperty::Panel() const {
    return dynamic_cast<CWirelessPanel*>(parentWidget());
}

void CWirelessProperty::OnConnectClicked() {
    CWirelessPanel* panel = Panel();
    if (!panel) return;
    // The button's text holds the state: OnInitDialog changes it to "Disconnect" for a connected
    // network. Changing or translating either text has to be matched here, or the wrong command is
    // sent.
    if (GetDlgItemText(kIdConnect) == u"Connect")
        panel->RunNetworkCommand(QStringLiteral("connect"), network_.bssid, GetDlgItemText(kIdPassword));
    else
        panel->RunNetworkCommand(QStringLiteral("disconnect"), network_.bssid, QString());
}

void CWirelessProperty::OnDeleteClicked() {
    if (CWirelessPanel* panel = Panel())
        panel->RunNetworkCommand(QStringLiteral("delete"), network_.bssid, QString());
}

// ---- CWirelessPanel ----

CWirelessPanel::CWirelessPanel(QWidget* page)
    : ui::Dialog(ui::DialogTemplate{kTemplateId, QString(), 406, 243, {}, ui::kChildDialog}, page) {
    scroller_.Attach(this);
}

CWirelessPanel::~CWirelessPanel() {
    scroller_.Detach();
    ClearRows();
}

bool CWirelessPanel::OnInitDialog() {
    // A template without controls leaves the size to the window.
    resize(MapDialogRect({0, 0, Template().cx, Template().cy}).size());
    scroller_.SetContentSize(width() - 20, height());
    return true;
}

// index counts from 0 and alone decides the row's position, so rows need consecutive indexes after
// a ClearRows.
void CWirelessPanel::AddNetworkRow(int index, const QString& entry) {
    auto* row = new CWirelessProperty(ParseWirelessNetwork(entry), this);
    row->Create();
    const int rowHeight = row->height();
    row->move(10, index * rowHeight + 10);
    row->show();
    // The spare row height covers the top margin of 10: with rows 40 high, index 5 ends at 250 and
    // the content becomes 280.
    if ((index + 1) * rowHeight > height())
        scroller_.SetContentSize(row->width() - 20, (index + 2) * rowHeight);
    rows_.push_back(row);
}

void CWirelessPanel::ClearRows() {
    for (CWirelessProperty* row : rows_) {
        row->hide();
        row->deleteLater();
    }
    rows_.clear();
}

void CWirelessPanel::RunNetworkCommand(const QString& method, const QString& bssid, const QString& password) {
    QString query = QStringLiteral("app=set&method=") + method + QStringLiteral("&wireless_bssid=") + bssid;
    if (!password.isEmpty())
        query += QStringLiteral("&wireless_password=") +
                 QString::fromStdWString(protocol::UrlCodec::Encode(password.toStdWString(), true));
    // Without a setup page as parent there is no owner to send through, and the command is dropped
    // without a message.
    auto* page = dynamic_cast<CSetupInterface*>(parentWidget());
    if (!page) return;
    CMainDialog* owner = page->Owner();
    owner->ShowPopupMessage(QStringLiteral("Waiting..."), 3);
    // The reply is only examined when the request itself succeeded. Either failure leaves the rows
    // in place and ends in the message box.
    if (owner->SendRequest(page->CgiPath(), query, CMainDialog::kRequestTimeoutMs) &&
        owner->ReplyAccepted(SetupReply(owner->ReplyText()))) {
        // Cleared before the reload, so that the old rows do not remain beneath the ones built
        // from the fresh list.
        ClearRows();
        page->Load();
        return;
    }
    ui::MessageBox(this, QStringLiteral("Failed to run (disconnect, connect, etc. ) the command."),
                   QGuiApplication::applicationDisplayName(), ui::kMbOk);
}

void CWirelessPanel::wheelEvent(QWheelEvent* event) {
    // A turn the scroller reports as not handled stays unaccepted, and Qt then offers it to the
    // parent widget.
    event->setAccepted(scroller_.HandleMouseWheel(event->angleDelta().y()));
}

void CWirelessPanel::resizeEvent(QResizeEvent* event) {
    ui::Dialog::resizeEvent(event);
    scroller_.HandleSize();
}

void CWirelessPanel::mousePressEvent(QMouseEvent* event) {
    ui::Dialog::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);  // so that the wheel reaches the panel
}

void CWirelessPanel::paintEvent(QPaintEvent* event) {
    ui::Dialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    // A one-pixel pen draws the right and bottom edges just outside the given rectangle, so it is
    // made one smaller to keep the frame visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace setup
