#pragma once
// The program's main window. It owns everything that lives as long as the
// program: the device table, the finder, the checker, the two views and the
// filter bars; starts discovery by itself and turns the tree's and the tool
// bar's choices into the list's filters.

#include "app/devices/device_checker.h"
#include "app/devices/device_db.h"
#include "app/devices/device_filter.h"
#include "app/devices/device_finder.h"
#include "app/devices/device_spec.h"
#include "app/language/language_choice.h"
#include "app/shell/commands/device_view_command_set.h"
#include "app/shell/core/mini_dumper.h"
#include "app/shell/core/window_rect.h"
#include "app/shell/views/device_tree_view.h"
#include "app/shell/views/ip_filter_bar.h"
#include "platform/ui/window.h"

#include <QMargins>
#include <QRect>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QDockWidget;
class QTimer;
class QToolBar;

namespace corvexa {

class CCorvexaV2App;
class CChildView;
class CToolSearchFilterWnd;

// Requests of the group tree (3024-3027) and of the IP filter bar.
inline constexpr unsigned WM_FILTER_BY_MODEL = kFilterByModel;
inline constexpr unsigned WM_FILTER_ALL = kFilterAll;
inline constexpr unsigned WM_FILTER_ONVIF = kFilterOnvif;
inline constexpr unsigned WM_FILTER_BY_GROUP = kFilterByGroup;
inline constexpr unsigned WM_FILTER_IP_RANGE = kFilterIpRange;

// Commands of the frame.
inline constexpr int ID_START_DISCOVERY = 32801;
inline constexpr int ID_STOP_DISCOVERY = 32802;
inline constexpr int ID_REFRESH = 32803;
inline constexpr int ID_IP_FILTER_BAR = 32804;
inline constexpr int ID_SEARCH_FILTER_BAR = 32805;
inline constexpr int ID_MODEL_NAME_GROUPING = 32819;
inline constexpr int ID_UPDATE_MODEL_LIST = 32821;
inline constexpr int ID_EXPORT_CSV = 32842;
inline constexpr int ID_VIEW_TOOLBAR = 59392;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;
inline constexpr int ID_CUSTOMIZE = 35001;
// Commands with no action of their own: handled as nothing, so that a menu or
// tool-bar item bound to them stays enabled.
inline constexpr int ID_NO_ACTION_A = 32771;
inline constexpr int ID_NO_ACTION_B = 32816;

// How a frame runs. discovery false: the finder never starts (for networks
// that must not be probed, and for tests outside a network namespace).
struct FrameOptions {
    bool discovery = true;
};
// The options stored in the profile ("[Discovery] Enabled"); defaults for what is missing.
FrameOptions LoadFrameOptions();

class CMainFrame : public ui::FrameWnd {
    Q_OBJECT
public:
    static constexpr int kIdLanguageEnglish = 32823;
    static constexpr int kIdLanguageKorean = 32824;
    static constexpr int kIdLanguageRussian = 32841;
    static constexpr int kIdLanguageJapanese = 32843;
    static constexpr int kIdTreePane = 133;
    static constexpr int kToolBarId = 175;

    // Discovery modes of the finder.
    static constexpr unsigned kModeVendor = 0x1;
    static constexpr unsigned kModeOnvif = 0x10000000;
    static constexpr std::chrono::milliseconds kOnvifDelay{2000};
    static constexpr std::chrono::milliseconds kRefreshInterval{1000};

    // How the frame starts the finder in one mode. Process-wide; empty means the
    // real finder (nothing when the frame's options switch discovery off).
    using DiscoveryStarter = std::function<bool(devices::DeviceFinder& finder, unsigned mode)>;
    static void SetDiscoveryStarter(DiscoveryStarter starter);
    // The clock that the refresh guard reads. Process-wide; empty means steady_clock.
    using RefreshClock = std::function<std::chrono::steady_clock::time_point()>;
    static void SetRefreshClock(RefreshClock clock);

    explicit CMainFrame(CCorvexaV2App& app, FrameOptions options = {});
    ~CMainFrame() override;

    // The creation steps: list, status bar, command bars, tree pane, icon,
    // saved language; then posts "Start discovery". False when a part fails.
    bool LoadFrame();
    // Loads the language file on top of the table, checks its menu item,
    // rebuilds every text, refreshes (at most once a second) and sets the index.
    void SelectLanguage(int language);
    int LanguageIndex() const { return language_; }
    void LoadLanguageChoice();
    bool SaveLanguageChoice() const;

    // The whole window's rectangle, as "config" stores it.
    WindowRect GetWindowRect() const;
    // Places the whole window, frame included, as given, whatever the values; best before it first shows.
    void MoveWindow(const WindowRect& rect);

    const MiniDumper& Dumper() const { return *dumper_; }

    // Discovery.
    void OnStartDiscovery();
    void OnStopDiscovery();
    void OnRefresh();
    bool IsDiscovering() const { return discovering_; }

    // Filter requests; 0 when handled, -1 when refused.
    std::intptr_t OnFilterByModel(const std::wstring* model);
    std::intptr_t OnFilterAll();
    std::intptr_t OnFilterOnvif();
    std::intptr_t OnFilterByGroup(const std::wstring* name, const GroupRecordRefs* members);
    std::intptr_t OnFilterIpRange();

    void OnModelNameGrouping();
    void OnExportCsv();

    // Parts, for the views' commands and for tests.
    devices::DeviceInfoDB& Table() { return table_; }
    devices::VXDeviceSpec& SpecCache() { return spec_; }
    devices::DeviceFinder& Finder() { return *finder_; }
    devices::DeviceChecker& Checker() { return *checker_; }
    devices::DeviceCtrler& Ctrler() { return *ctrler_; }
    CChildView* ListView() const { return list_.get(); }
    DeviceTreeView* TreeView() const { return tree_.get(); }
    QDockWidget* TreePane() const { return treePane_; }
    QToolBar* ToolBar() const { return toolBar_; }
    CToolIPFilterWnd* IpFilterBar() const { return ipBar_.get(); }
    CToolSearchFilterWnd* SearchFilterBar() const { return searchBar_.get(); }
    // The tool bar's address range in force; null when the bar was switched off.
    const devices::DeviceIPFilter* ToolBarIpFilter() const { return ipFilter_.get(); }
    bool GroupShown() const { return groupShown_; }
    bool ModelNameGrouping() const { return grouping_; }

protected:
    bool OnCommand(int id, int code) override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    bool CreateCommandBars();
    void CreateTreePane();
    void RebuildMenu();
    void RelabelToolBar();
    void UpdateCommandStates();
    void StartFinder(unsigned mode);
    void StopFinder();
    // The list by the tool bar's range and one more filter, if any.
    std::intptr_t ShowInRange(const devices::IDeviceFilter* extra);
    void RefillList(const devices::DeviceList& snapshot);
    void RefillTree(const devices::DeviceList& snapshot);
    // File > Exit: false (with a message) when "config" cannot be written.
    bool OnClose();
    // Stops the workers and detaches the observers; safe to run twice.
    void ShutDownWorkers();
    // Window-system commands (move, size, minimise ...) save the language choice.
    void OnSysCommand();
    void PlaceRestoredFrame();
    void PlaceRestoredFrameOnceFramed();
    // Places the restored rectangle again once the window manager has framed the shown window.
    void LookForTheFrame();
    QMargins FrameMargins() const;

    CCorvexaV2App& app_;
    const FrameOptions options_;
    // Made in this order, gone in the reverse.
    devices::DeviceInfoDB table_;
    devices::VXDeviceSpec spec_;
    DeviceViewCommandSet commands_;
    std::unique_ptr<CChildView> list_;
    std::unique_ptr<DeviceTreeView> tree_;
    std::unique_ptr<MiniDumper> dumper_;
    std::unique_ptr<devices::DeviceFinder> finder_;
    std::unique_ptr<devices::DeviceIPFilter> ipFilter_;
    std::unique_ptr<CToolIPFilterWnd> ipBar_;
    std::unique_ptr<CToolSearchFilterWnd> searchBar_;
    std::unique_ptr<devices::DeviceCtrler> ctrler_;
    std::unique_ptr<devices::DeviceChecker> checker_;

    QToolBar* toolBar_ = nullptr;
    QDockWidget* treePane_ = nullptr;
    QTimer* onvifStart_ = nullptr;
    bool discovering_ = false;
    bool groupShown_ = false;
    bool grouping_ = false;
    bool languageFlags_[4] = {};
    int language_ = kEnglish;
    // The frame rectangle restored at start, until the window manager has framed the window.
    std::optional<QRect> restoredFrame_;
    static constexpr int kFrameWaitMs = 2000;
    static constexpr int kFrameLookMs = 20;
    QTimer* frameLook_ = nullptr;
    bool exiting_ = false;
    bool created_ = false;
    bool sysCommandPending_ = false;
    // Where the user's model list went when the start could not take it; empty when it was taken.
    std::string modelListSetAside_;
    std::chrono::steady_clock::time_point lastRefresh_;
};

}  // namespace corvexa
