#pragma once
// The list of wireless networks the device sees, under the "Wireless" tab:
// a scrolling panel with one row per network, each with its signal mark and
// the commands connect, disconnect and delete, sent to the device at once.

#include "platform/ui/dialog.h"
#include "plugin/framework/page_scroll_helper.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

namespace setup {

// One entry of wireless_ap_list: "name|secured|percent|connected|removable|x|bssid".
struct WirelessNetwork {
    QString name;
    int secured = 0;
    int percent = 0;
    int connected = 0;
    int removable = 0;
    QString extra;  // kept, not used
    QString bssid;
};

// A run of "|" counts as one and each field is trimmed, so an empty field
// moves the later ones up; fields after the seventh are ignored, missing ones
// are empty (or 0).
WirelessNetwork ParseWirelessNetwork(const QString& entry);
// The entries of a list split at "," (a run of commas counts as one).
QStringList SplitWirelessList(const QString& list);

// 0..99 % gives 1..10 (one per ten percent), 100 gives 10; outside 0..100, 0.
int SignalLevelFromPercent(int percent);

// Five bars growing to the right; bar i is lit when level / 2 >= i + 1.
class CSignalMark : public QWidget {
public:
    static constexpr int kId = 3072;
    explicit CSignalMark(QWidget* parent = nullptr) : QWidget(parent) {}
    void SetLevel(int level);
    int Level() const { return level_; }
    static QColor BarColor(int bar, int level);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int level_ = 0;
};

class CWirelessPanel;

class CWirelessProperty : public ui::Dialog {
public:
    static constexpr int kTemplateId = 3520;
    static constexpr int kIdConnected = 3067;
    static constexpr int kIdName = 3061;
    static constexpr int kIdLock = 3076;
    static constexpr int kIdPasswordLabel = 3074;
    static constexpr int kIdPassword = 3075;
    static constexpr int kIdConnect = 3065;
    static constexpr int kIdDelete = 3066;

    CWirelessProperty(const WirelessNetwork& network, QWidget* parent);
    const WirelessNetwork& Network() const { return network_; }
    int Level() const { return level_; }

    void OnConnectClicked();
    void OnDeleteClicked();

protected:
    // Enter and Escape the controls leave are the page's: a panel never closes itself.
    void OnOK() override {}
    void OnCancel() override {}
    bool OnInitDialog() override;

private:
    CWirelessPanel* Panel() const;

    WirelessNetwork network_;
    int level_;
};

class CWirelessPanel : public ui::Dialog {
public:
    static constexpr int kTemplateId = 3522;

    explicit CWirelessPanel(QWidget* page);
    ~CWirelessPanel() override;

    void AddNetworkRow(int index, const QString& entry);
    // The rows leave the list and the screen at once; their objects go once
    // the event loop runs, as one of them may be the sender of the command.
    void ClearRows();
    // method: "connect", "disconnect" or "delete"; the password (typed for a
    // connect) goes URL-encoded, and only when there is one.
    void RunNetworkCommand(const QString& method, const QString& bssid, const QString& password);

    const std::vector<CWirelessProperty*>& Rows() const { return rows_; }
    PageScrollHelper& Scroller() { return scroller_; }

protected:
    // Enter and Escape the controls leave are the page's: a panel never closes itself.
    void OnOK() override {}
    void OnCancel() override {}
    bool OnInitDialog() override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    PageScrollHelper scroller_;
    std::vector<CWirelessProperty*> rows_;
};

}  // namespace setup
