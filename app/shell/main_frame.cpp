#include "app/shell/main_frame.h"

#include "app/devices/device_settings.h"
#include "app/devices/model_list_update.h"
#include "app/paths/state_paths.h"
#include "app/shell/command_bars.h"
#include "app/shell/commands/device_commands.h"
#include "app/shell/corvexa_app.h"
#include "app/shell/pluginhost/plugin_entry_points.h"
#include "app/shell/views/child_view.h"
#include "app/shell/views/ip_filter_bar.h"
#include "app/shell/views/search_filter_bar.h"
#include "platform/ui/prompts.h"
#include "platform/ui/resources.h"
#include "platform/ui/wait_texts.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <cstdio>
#include <memory>

namespace corvexa {

namespace {

constexpr int kLanguageCommands[] = {CMainFrame::kIdLanguageEnglish, CMainFrame::kIdLanguageKorean,
                                     CMainFrame::kIdLanguageRussian, CMainFrame::kIdLanguageJapanese};
// Posted to itself at creation, as a menu command would arrive.
constexpr unsigned kWmCommand = 0x0111;
const QString kBarLayoutName = QStringLiteral("CommandBars");

std::string ConfigFile(const char* name) {
    return ConfigDir() + "/" + name;
}

const char* RefusalText(devices::ModelListCheck refusal) {
    switch (refusal) {
        case devices::ModelListCheck::kTaken:
            break;
        case devices::ModelListCheck::kTooLarge:
            return "it is too large";
        case devices::ModelListCheck::kNotXml:
            return "it cannot be read as XML";
        case devices::ModelListCheck::kNotModelList:
            return "it is not a model list";
    }
    return "";
}

CMainFrame::DiscoveryStarter& Starter() {
    static CMainFrame::DiscoveryStarter starter;
    return starter;
}

CMainFrame::RefreshClock& RefreshClockHook() {
    static CMainFrame::RefreshClock clock;
    return clock;
}

std::chrono::steady_clock::time_point RefreshNow() {
    const auto& clock = RefreshClockHook();
    return clock ? clock() : std::chrono::steady_clock::now();
}

}  // namespace

FrameOptions LoadFrameOptions() {
    FrameOptions options;
    if (auto profile = OpenProfile())
        options.discovery = profile->value(QStringLiteral("Discovery/Enabled"), options.discovery).toBool();
    return options;
}

void CMainFrame::SetDiscoveryStarter(DiscoveryStarter starter) {
    Starter() = std::move(starter);
}

void CMainFrame::SetRefreshClock(RefreshClock clock) {
    RefreshClockHook() = std::move(clock);
}

CMainFrame::CMainFrame(CCorvexaV2App& app, FrameOptions options)
    : app_(app), options_(options), lastRefresh_(RefreshNow()) {
    // Crash reports go to a folder of this user only: they may hold device passwords.
    dumper_ = std::make_unique<MiniDumper>(ProgramPath());
    const std::string dumps = StateDir() + "/dump";
    if (EnsurePrivateDir(StateDir()) && CreateFolderPath(dumps) != 0) dumper_->SetDumpFolder(dumps);

    // The user's updated copy when the program can take it; a bad one never stops the start.
    const devices::StartModelList models = devices::ChooseStartModelList();
    modelListSetAside_ = models.setAside;
    if (!models.setAside.empty())
        std::fprintf(stderr,
                     "Corvexa: the model list was set aside as %s (%s); the shipped list %s is used.\n",
                     models.setAside.c_str(), RefusalText(models.refusal), models.path.c_str());
    finder_ = std::make_unique<devices::DeviceFinder>(&table_, devices::DeviceSettings::Load(),
                                                      QString::fromStdString(models.path).toStdWString());
    ipFilter_ = std::make_unique<devices::DeviceIPFilter>(std::wstring(), std::wstring());
    ipBar_ = std::make_unique<CToolIPFilterWnd>();
    searchBar_ = std::make_unique<CToolSearchFilterWnd>();
    ctrler_ = std::make_unique<devices::DeviceCtrler>(&table_);
    checker_ = std::make_unique<devices::DeviceChecker>(&table_, &spec_);

    setMinimumSize(600, 300);
    onvifStart_ = new QTimer(this);
    onvifStart_->setSingleShot(true);
    onvifStart_->setTimerType(Qt::PreciseTimer);
    connect(onvifStart_, &QTimer::timeout, this, [this] {
        if (discovering_) StartFinder(kModeOnvif);
    });
    // Wide enough for the whole tool bar until "config" says otherwise.
    resize(1280, 760);
}

CMainFrame::~CMainFrame() {
    ShutDownWorkers();
    // The bars live in the tool bar; they go before it.
    ipBar_.reset();
    searchBar_.reset();
}

bool CMainFrame::LoadFrame() {
    list_ = std::make_unique<CChildView>();
    list_->SetLanguageTable(&app_.Lang());
    list_->SetCommands(&commands_);
    if (!list_->Create(finder_->Handle(), ctrler_.get(), &spec_, this)) return false;
    setCentralWidget(list_.get());

    CreateStatusPanes(statusBar());
    if (!CreateCommandBars()) return false;
    searchBar_->SelectDefault();
    CreateTreePane();
    setWindowIcon(ui::LoadIcon(QStringLiteral("corvexa"), 128));
    qApp->installEventFilter(this);
    created_ = true;
    LoadLanguageChoice();
    PostMessage(kWmCommand, ID_START_DISCOVERY);
    // Once the window shows, in the chosen language.
    if (!modelListSetAside_.empty()) {
        QTimer::singleShot(0, this, [this] {
            ui::MessageBox(this, app_.Text(u"ModelListUpdateDialog", u"ModelListSetAside"),
                           QStringLiteral("Corvexa"), ui::kMbOk | ui::kMbIconWarning);
        });
    }
    return true;
}

bool CMainFrame::CreateCommandBars() {
    toolBar_ = new QToolBar(QStringLiteral("Standard"), this);
    toolBar_->setObjectName(QStringLiteral("Standard"));
    ui::SetControlId(toolBar_, kToolBarId);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolBar_->setIconSize(QSize(27, 27));
    addToolBar(Qt::TopToolBarArea, toolBar_);

    auto addButton = [this](int id) {
        QAction* action = toolBar_->addAction(QString());
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id, ui::kClicked); });
    };
    addButton(ID_START_DISCOVERY);
    addButton(ID_STOP_DISCOVERY);
    toolBar_->addSeparator();
    addButton(ID_REFRESH);
    toolBar_->addSeparator();

    // The filter bars sit in the tool bar as controls of their own; one that
    // cannot be made leaves its slot empty.
    auto addBar = [this](ui::Dialog* bar, int slot) {
        bar->Create();
        if (!bar->IsCreated()) return;
        bar->setFixedSize(bar->size());
        // A child dialog is made hidden; the tool bar would keep its slot hidden too.
        bar->setVisible(true);
        QAction* action = toolBar_->addWidget(bar);
        action->setData(slot);
        action->setVisible(true);
    };
    addBar(searchBar_.get(), ID_SEARCH_FILTER_BAR);
    toolBar_->addSeparator();
    ipBar_->SetTarget(Handle());
    addBar(ipBar_.get(), ID_IP_FILTER_BAR);
    UpdateCommandStates();
    return true;
}

void CMainFrame::CreateTreePane() {
    treePane_ = new QDockWidget(this);
    treePane_->setObjectName(QStringLiteral("Pane%1").arg(kIdTreePane));
    ui::SetControlId(treePane_, kIdTreePane);
    treePane_->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    tree_ = std::make_unique<DeviceTreeView>(&app_.Lang());
    tree_->SetCommands(&commands_);
    if (tree_->Create(finder_->Handle(), ctrler_.get(), this)) {
        treePane_->setWidget(tree_.get());
    } else {
        tree_.reset();
    }
    addDockWidget(Qt::LeftDockWidgetArea, treePane_);
    resizeDocks({treePane_}, {200}, Qt::Horizontal);
    // The saved layout of the bars and the pane, once all of them exist.
    if (auto profile = OpenProfile()) LoadBarState(*this, *profile, kBarLayoutName);
}

void CMainFrame::RebuildMenu() {
    auto text = [this](const char16_t* key) { return app_.Text(u"MenuBar", key); };
    // The old menus go later: this may run from one of their own items.
    for (QMenu* old : menuBar()->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        old->deleteLater();
    menuBar()->clear();

    QMenu* file = menuBar()->addMenu(text(u"File"));
    // The model list update comes with its own dialog; until then it is shown greyed.
    AddCommand(file, ID_UPDATE_MODEL_LIST, text(u"ModelListUpdate"));
    AddCommand(file, ID_EXPORT_CSV, text(u"ExportCSV"));
    file->addSeparator();
    AddCommand(file, CCorvexaV2App::kIdAppExit, text(u"Exit"));

    QMenu* view = menuBar()->addMenu(text(u"View"));
    QMenu* toolbars = view->addMenu(text(u"Toolbars"));
    QAction* standard = AddCommand(toolbars, ID_VIEW_TOOLBAR, text(u"Standard"));
    standard->setCheckable(true);
    standard->setChecked(toolBar_ && !toolBar_->isHidden());
    toolbars->addSeparator();
    // Qt offers no customisation of the bars beyond moving them.
    AddCommand(toolbars, ID_CUSTOMIZE, text(u"Customize"))->setEnabled(false);
    QAction* status = AddCommand(view, ID_VIEW_STATUS_BAR, text(u"StatusBar"));
    status->setCheckable(true);
    status->setChecked(!statusBar()->isHidden());
    QAction* grouping = AddCommand(view, ID_MODEL_NAME_GROUPING, text(u"ModelNameGrouping"));
    grouping->setCheckable(true);
    grouping->setChecked(grouping_);

    QMenu* help = menuBar()->addMenu(text(u"Help"));
    QMenu* languages = help->addMenu(text(u"Language"));
    const char16_t* keys[] = {u"English", u"Korean", u"Russian", u"Japanese"};
    auto* group = new QActionGroup(languages);
    for (int i = 0; i < 4; ++i) {
        QAction* action = AddCommand(languages, kLanguageCommands[i], text(keys[i]));
        action->setCheckable(true);
        action->setChecked(languageFlags_[i]);
        group->addAction(action);
    }
    AddCommand(help, CCorvexaV2App::kIdAppAbout, text(u"AboutCorvexa"));

    if (toolBar_) toolBar_->setWindowTitle(text(u"Standard"));
    update();
}

void CMainFrame::RelabelToolBar() {
    if (!toolBar_) return;
    for (QAction* action : toolBar_->actions()) {
        switch (action->data().toInt()) {
            case ID_START_DISCOVERY:
                action->setText(app_.Text(u"ToolBar", u"StartDiscovery"));
                break;
            case ID_STOP_DISCOVERY:
                action->setText(app_.Text(u"ToolBar", u"StopDiscovery"));
                break;
            case ID_REFRESH:
                action->setText(app_.Text(u"ToolBar", u"Refresh"));
                break;
            default:
                break;
        }
    }
    update();
}

void CMainFrame::UpdateCommandStates() {
    if (!toolBar_) return;
    for (QAction* action : toolBar_->actions()) {
        const int id = action->data().toInt();
        if (id == ID_START_DISCOVERY) action->setEnabled(!discovering_);
        if (id == ID_STOP_DISCOVERY) action->setEnabled(discovering_);
    }
}

void CMainFrame::SelectLanguage(int language) {
    if (language < kEnglish || language > kJapanese) language = kEnglish;
    app_.Lang().Load(FindDataFile(LanguageFileName(language)));
    // The NVR window opens in the language the user chose here, not the system's.
    qApp->setProperty(kHostLanguageProperty, QString::fromLatin1(LanguageLocaleName(language)));
    // The wait windows of the program and of every library it loads.
    ui::SetWaitWindowTexts({app_.Text(u"Wait", u"Title"), app_.Text(u"Wait", u"Message"),
                            app_.Text(u"Wait", u"Cancel"), app_.Text(u"Wait", u"Hint"),
                            app_.Text(u"Wait", u"SignHint")});
    for (int i = 0; i < 4; ++i)
        languageFlags_[i] = i == language;
    RebuildMenu();
    RelabelToolBar();
    searchBar_->Relabel(app_.Lang());
    ipBar_->Relabel(app_.Lang());
    if (list_) list_->ApplyLanguage();
    if (tree_) tree_->ApplyLanguage();
    setWindowTitle(app_.Text(u"Client", u"CorvexaName"));
    update();
    OnRefresh();
    language_ = language;
}

void CMainFrame::LoadLanguageChoice() {
    SelectLanguage(ReadLanguageChoice(LanguageChoicePath()));
}

bool CMainFrame::SaveLanguageChoice() const {
    return EnsurePrivateDir(ConfigDir()) && WriteLanguageChoice(LanguageChoicePath(), language_);
}

WindowRect CMainFrame::GetWindowRect() const {
    const QRect r = frameGeometry();
    return {r.y() + r.height(), r.y(), r.x(), r.x() + r.width()};
}

void CMainFrame::MoveWindow(const WindowRect& rect) {
    restoredFrame_ = QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    PlaceRestoredFrame();
    if (isVisible()) LookForTheFrame();
}

void CMainFrame::LookForTheFrame() {
    if (!restoredFrame_ || frameLook_) return;
    // A window manager frames a new window within moments of its showing; one that never does leaves the
    // window as placed, and the user's own moves after that are left alone. The framing itself need not
    // move or resize the window as Qt sees it (a frame put at the client's old corner keeps both), so it
    // is looked for rather than waited for as an event; the time counts from the first look, once the
    // event loop runs, which a slow start (the plug-ins loaded first) puts well after the showing.
    frameLook_ = new QTimer(this);
    frameLook_->setInterval(kFrameLookMs);
    auto since = std::make_shared<QElapsedTimer>();
    connect(frameLook_, &QTimer::timeout, this, [this, since] {
        if (!since->isValid()) since->start();
        PlaceRestoredFrameOnceFramed();
        if (since->elapsed() >= kFrameWaitMs) restoredFrame_.reset();
        if (restoredFrame_) return;
        frameLook_->stop();
        frameLook_->deleteLater();
        frameLook_ = nullptr;
    });
    frameLook_->start();
}

// The rectangle covers the frame. Moved before it first shows, a window has its frame's corner put there
// by the window manager; once shown, a move places the frame by its known margins. The frame's size is
// known only once the window manager has framed the window: the client area is sized again then, so the
// whole window keeps the size and place it had, restart after restart.
void CMainFrame::PlaceRestoredFrame() {
    const QRect r = *restoredFrame_;
    const QMargins frame = FrameMargins();
    resize(r.width() - frame.left() - frame.right(), r.height() - frame.top() - frame.bottom());
    move(r.topLeft());
    if (!frame.isNull()) restoredFrame_.reset();
}

QMargins CMainFrame::FrameMargins() const {
    const QWindow* window = windowHandle();
    return window ? window->frameMargins() : QMargins();
}

void CMainFrame::PlaceRestoredFrameOnceFramed() {
    // Moving a shown window that has no frame yet would have the window manager keep its client area in
    // place and put the frame above it.
    if (restoredFrame_ && !FrameMargins().isNull()) PlaceRestoredFrame();
}

// ---- discovery ----

void CMainFrame::StartFinder(unsigned mode) {
    if (Starter())
        Starter()(*finder_, mode);
    else if (options_.discovery)
        finder_->Start(mode);
}

void CMainFrame::StopFinder() {
    onvifStart_->stop();
    finder_->Stop();
}

void CMainFrame::OnStartDiscovery() {
    if (discovering_) return;
    discovering_ = true;
    table_.IncrementGeneration();
    if (list_) table_.Attach(list_.get());
    if (tree_) table_.Attach(tree_.get());
    table_.Attach(&spec_);

    const int kind = searchBar_->GetCurSel();
    if (kind == CToolSearchFilterWnd::kAllDevice || kind == CToolSearchFilterWnd::kIpDeviceOnly) {
        StartFinder(kModeVendor);
        // The second protocol follows later; a timer keeps the window alive meanwhile.
        if (kind == CToolSearchFilterWnd::kAllDevice) onvifStart_->start(kOnvifDelay);
    } else if (kind == CToolSearchFilterWnd::kOnvifDeviceOnly) {
        StartFinder(kModeOnvif);
    }
    if (!checker_->Running()) checker_->Start();
    UpdateCommandStates();
}

void CMainFrame::OnStopDiscovery() {
    if (!discovering_) return;
    discovering_ = false;
    StopFinder();
    UpdateCommandStates();
}

void CMainFrame::OnRefresh() {
    if (RefreshNow() - lastRefresh_ < kRefreshInterval) return;
    if (tree_)
        tree_->SelectAllDevices();
    else
        OnFilterAll();
    if (discovering_) {
        discovering_ = false;
        StopFinder();
    }
    devices::DeviceList all, keep;
    table_.GetDeviceList(all);
    if (tree_) {
        for (const devices::DeviceCommonInfo& record : all)
            if (tree_->IsInAnyGroup(record)) keep.push_back(record);
    }
    if (list_) list_->ClearSortAndGroups();
    table_.RemoveAll(keep);
    OnStartDiscovery();
    lastRefresh_ = RefreshNow();
}

// ---- filters ----

void CMainFrame::RefillList(const devices::DeviceList& snapshot) {
    if (list_) list_->Refill(snapshot);
}

void CMainFrame::RefillTree(const devices::DeviceList& snapshot) {
    if (!tree_) return;
    tree_->ClearModelNodes();
    tree_->ClearOnvifNode();
    tree_->OnDevicesAdded(&snapshot);
}

std::intptr_t CMainFrame::ShowInRange(const devices::IDeviceFilter* extra) {
    if (!list_) return -1;
    groupShown_ = false;
    list_->ClearFilters();
    if (ipFilter_) list_->AddFilter(ipFilter_.get());
    if (extra) list_->AddFilter(extra);
    devices::DeviceList snapshot;
    table_.GetDeviceList(snapshot);
    RefillList(snapshot);
    return 0;
}

std::intptr_t CMainFrame::OnFilterByModel(const std::wstring* model) {
    if (!model) return -1;
    const devices::CustomerModelNameFilter filter(*model);
    return ShowInRange(&filter);
}

std::intptr_t CMainFrame::OnFilterAll() {
    return ShowInRange(nullptr);
}

std::intptr_t CMainFrame::OnFilterOnvif() {
    const devices::OnvifDeviceFilter filter;
    return ShowInRange(&filter);
}

std::intptr_t CMainFrame::OnFilterByGroup(const std::wstring* name, const GroupRecordRefs* members) {
    if (!name || !members || !list_) return -1;
    groupShown_ = true;
    devices::DeviceList records;
    records.reserve(members->size());
    for (const devices::DeviceCommonInfo* member : *members)
        if (member) records.push_back(*member);
    const devices::DeviceMatchFilter filter(records);
    // The tool bar's range does not narrow a group.
    list_->ClearFilters();
    list_->AddFilter(&filter);
    devices::DeviceList snapshot;
    table_.GetDeviceList(snapshot);
    RefillList(snapshot);
    return 0;
}

std::intptr_t CMainFrame::OnFilterIpRange() {
    if (!ipBar_ || !ipBar_->IsCreated() || !list_) return 0;
    if (!ipBar_->IsFilterOn()) {
        if (ipFilter_) {
            if (tree_) tree_->RemoveFilter(ipFilter_.get());
            list_->RemoveFilter(ipFilter_.get());
            ipFilter_.reset();
        }
        devices::DeviceList snapshot;
        table_.GetDeviceList(snapshot);
        RefillTree(snapshot);
        RefillList(snapshot);
        return 0;
    }
    const std::wstring from = ipBar_->GetFromText().toStdWString();
    const std::wstring to = ipBar_->GetToText().toStdWString();
    auto filter = std::make_unique<devices::DeviceIPFilter>(from, to);
    if (ipFilter_ && ipFilter_->IsEqual(*filter)) return 0;

    devices::DeviceList snapshot;
    table_.GetDeviceList(snapshot);
    if (tree_) {
        if (ipFilter_) tree_->RemoveFilter(ipFilter_.get());
        tree_->AddFilter(filter.get());
        RefillTree(snapshot);
    }
    if (!groupShown_) {
        if (ipFilter_) list_->RemoveFilter(ipFilter_.get());
        list_->AddFilter(filter.get());
        RefillList(snapshot);
    }
    ipFilter_ = std::move(filter);
    return 0;
}

void CMainFrame::OnModelNameGrouping() {
    grouping_ = !grouping_;
    list_->SetModelNameGrouping(grouping_);
    if (QAction* action = CommandAction(ID_MODEL_NAME_GROUPING)) action->setChecked(grouping_);
}

void CMainFrame::OnExportCsv() {
    ui::FileDialogRequest request;
    request.owner = this;
    request.save = true;
    request.defaultExt = QStringLiteral("csv");
    request.filter = QStringLiteral("CSV Files (*.csv)|*.csv||");
    request.flags = ui::kOfnHideReadOnly | ui::kOfnOverwritePrompt;
    QString path;
    if (ui::FileDialog(request, &path) != ui::kIdOk || path.isEmpty()) return;
    if (!list_->ExportCsv(path))
        ui::MessageBox(this, app_.Text(u"MenuBar", u"ExportCSVFail"), QStringLiteral("Corvexa"), ui::kMbOk);
}

// ---- messages and commands ----

std::intptr_t CMainFrame::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    switch (msg) {
        case kWmCommand:
            OnCommand(static_cast<int>(wParam), ui::kClicked);
            return 0;
        case WM_FILTER_BY_MODEL:
            return OnFilterByModel(reinterpret_cast<const std::wstring*>(wParam));
        case WM_FILTER_ALL:
            return OnFilterAll();
        case WM_FILTER_ONVIF:
            return OnFilterOnvif();
        case WM_FILTER_BY_GROUP:
            return OnFilterByGroup(reinterpret_cast<const std::wstring*>(wParam),
                                   reinterpret_cast<const GroupRecordRefs*>(lParam));
        case WM_FILTER_IP_RANGE:
            return OnFilterIpRange();
        default:
            return ui::FrameWnd::OnMessage(msg, wParam, lParam);
    }
}

bool CMainFrame::OnCommand(int id, int code) {
    // The list takes the per-device commands first.
    if (list_ && list_->SendCommand(id, code)) return true;
    if (ui::FrameWnd::OnCommand(id, code)) return true;
    if (code != ui::kClicked) return false;
    switch (id) {
        case ID_START_DISCOVERY:
            OnStartDiscovery();
            return true;
        case ID_STOP_DISCOVERY:
            OnStopDiscovery();
            return true;
        case ID_REFRESH:
            OnRefresh();
            return true;
        case ID_MODEL_NAME_GROUPING:
            OnModelNameGrouping();
            return true;
        case ID_EXPORT_CSV:
            OnExportCsv();
            return true;
        case ID_UPDATE_MODEL_LIST:
            RunModelListUpdateCommand(this);
            return true;
        case ID_VIEW_TOOLBAR:
            if (toolBar_) toolBar_->setVisible(toolBar_->isHidden());
            if (QAction* action = CommandAction(id)) action->setChecked(toolBar_ && !toolBar_->isHidden());
            return true;
        case ID_VIEW_STATUS_BAR:
            statusBar()->setVisible(statusBar()->isHidden());
            if (QAction* action = CommandAction(id)) action->setChecked(!statusBar()->isHidden());
            return true;
        case CCorvexaV2App::kIdAppExit:
            exiting_ = true;
            close();
            exiting_ = false;
            return true;
        case CCorvexaV2App::kIdAppAbout:
            app_.OnAppAbout();
            return true;
        case ID_NO_ACTION_A:
        case ID_IP_FILTER_BAR:
        case ID_SEARCH_FILTER_BAR:
        case ID_NO_ACTION_B:
            return true;
        default:
            break;
    }
    for (int i = 0; i < 4; ++i) {
        if (id != kLanguageCommands[i]) continue;
        SelectLanguage(i);
        // Kept at once: the quick viewer reads the choice when it shows its texts.
        SaveLanguageChoice();
        return true;
    }
    return false;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    ui::TakeOverEvent(event);
    // F5 refreshes wherever the focus is in this window; the key then goes on.
    if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        // A key that nobody takes is offered to each parent in turn: act once.
        static const QEvent* lastSeen = nullptr;
        if (key->key() == Qt::Key_F5 && !key->isAutoRepeat() && widget && widget->window() == this &&
            event != lastSeen) {
            lastSeen = event;
            OnRefresh();
        }
    }
    return ui::FrameWnd::eventFilter(watched, event);
}

void CMainFrame::OnSysCommand() {
    // Coalesced: a drag moves the window many times.
    if (!created_ || sysCommandPending_) return;
    sysCommandPending_ = true;
    QTimer::singleShot(0, this, [this] {
        sysCommandPending_ = false;
        SaveLanguageChoice();
    });
}

void CMainFrame::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) OnSysCommand();
    ui::FrameWnd::changeEvent(event);
}

void CMainFrame::moveEvent(QMoveEvent* event) {
    if (event->spontaneous()) OnSysCommand();
    ui::FrameWnd::moveEvent(event);
    if (event->spontaneous()) PlaceRestoredFrameOnceFramed();
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    if (event->spontaneous()) OnSysCommand();
    ui::FrameWnd::resizeEvent(event);
    if (event->spontaneous()) PlaceRestoredFrameOnceFramed();
}

void CMainFrame::showEvent(QShowEvent* event) {
    ui::FrameWnd::showEvent(event);
    PlaceRestoredFrameOnceFramed();
    LookForTheFrame();
}

void CMainFrame::focusInEvent(QFocusEvent* event) {
    ui::FrameWnd::focusInEvent(event);
    if (list_) list_->setFocus();
}

void CMainFrame::ShutDownWorkers() {
    discovering_ = false;
    onvifStart_->stop();
    if (finder_) finder_->Stop();
    if (checker_) checker_->Stop();
    if (tree_) table_.Detach(tree_.get());
    if (list_) table_.Detach(list_.get());
    table_.Detach(&spec_);
    UpdateCommandStates();
}

bool CMainFrame::OnClose() {
    if (auto profile = OpenProfile()) SaveBarState(*this, *profile, kBarLayoutName);
    ShutDownWorkers();
    const std::string config = ConfigFile("config");
    if (!EnsurePrivateDir(ConfigDir()) || !WriteWindowRect(config, GetWindowRect())) {
        ui::MessageBox(this,
                       QStringLiteral("An unexpected error occurred while accessing %1.")
                           .arg(QString::fromStdString(config)),
                       QStringLiteral("Corvexa"), ui::kMbOk | ui::kMbIconError);
        return false;
    }
    return true;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // File > Exit saves the bars' layout and writes "config"; the title-bar
    // close leaves both as they were. Both save the language choice and stop
    // the workers before the window goes.
    if (exiting_ && !OnClose()) {
        event->ignore();
        return;
    }
    SaveLanguageChoice();
    ShutDownWorkers();
    event->accept();
}

}  // namespace corvexa
