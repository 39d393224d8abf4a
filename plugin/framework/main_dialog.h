#pragma once
// The setup window of one device: reads "/config.txt", builds the page tree
// from the device's option words and model, shows pages on the right and
// carries everything they share (connection, identity, the one HTTP client,
// live session, worker pool, popup, host callback). The object outlives its
// window: one object serves any number of successive opens.

#include "platform/ui/dialog.h"
#include "plugin/framework/config_text.h"
#include "plugin/framework/page_edits.h"
#include "plugin/framework/setup_interface.h"
#include "plugin/framework/setup_types.h"
#include "plugin/protocol/http_request.h"
#include "plugin/protocol/keyed_thread_pool.h"

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace setup {

class CPopupMessage;

// Makes a page with its window (a child of the owner) and whatever the page
// needs before it is shown; null when it cannot.
using PageCreator = CSetupInterface* (*)(int pageId, CMainDialog* owner);
// The page classes a build offers, by dialog template id.
struct PageClass {
    int templateId;
    PageCreator create;
};

class CMainDialog : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kIdTree = 2009;
    static constexpr int kIdPageArea = 2002;
    static constexpr int kIdApplyAll = 2282;
    static constexpr int kIdSave = 2177;
    static constexpr int kIdCancel = 2147;
    static constexpr unsigned kCloseMessage = 0x0010;  // as WM_CLOSE: ends the window, keeps the session
    static constexpr int kRequestTimeoutMs = 30000;
    // A control whose changes wait for no Save carries this property (true): it
    // picks what the page shows (the analytic preset list), or each change in it
    // goes to the device at once (the dome pattern list, a dome remote). Changing
    // it, or any control inside it, is no edit.
    static constexpr const char* kNotAnEdit = "corvexaNotAnEdit";

    explicit CMainDialog(std::span<const PageClass> pages);
    ~CMainDialog() override;

    // The window's layout: tree, page area and buttons, with the label of the reload button.
    static ui::DialogTemplate WindowTemplate(int templateId, const QString& reloadLabel);

    // ---- the host's side ----
    int SetConnection(int deviceKind, const QString& host, int port, int secondPort, const QString& user,
                      const QString& password, int https);
    void SetHostCallback(DeviceSetupCallback callback, int userWord);
    void SetProxy(const QString& host, int port, const QString& user, const QString& password);
    // Runs the window modally and tears it down when it has closed.
    int RunModal();
    // The window's end: pages and popup gone; the object stays.
    virtual void DestroySetupWindow();
    // What OpenDeviceSetupW/OpenDeviceSetupA return once the window has closed.
    virtual int OpenResult() const { return 0; }
    // The plug-in this window belongs to.
    virtual PluginBuild Build() const { return PluginBuild::Pardeen; }
    // How long an accepted network or HTTPS save waits for the device to take its new
    // address or ports before the next request (tests with a simulated device shorten it).
    void SetSettleTime(std::chrono::milliseconds time) { settleTime_ = time; }
    // How long a page's load or save waits for the device's reply (kRequestTimeoutMs; tests with
    // a simulated device that never answers shorten it).
    void SetRequestTimeout(int ms) { requestTimeoutMs_ = ms; }
    int RequestTimeout() const { return requestTimeoutMs_; }

    // ---- what pages use ----
    // A POST of the query as UTF-8 when one is given (also empty), else a GET.
    // 1 when a whole reply was read, whatever its status; it stays in Client().
    int SendRequest(const QString& path, const std::optional<QString>& query, int timeoutMs);
    // A page's read made again just before its save: as SendRequest, but what the page shows stays
    // what it showed after its load, edits and all.
    int ReadAgain(const QString& path, const QString& query);
    // The path and query of the last SendRequest.
    const QString& LastPath() const { return lastPath_; }
    const std::optional<QString>& LastQuery() const { return lastQuery_; }
    protocol::CHTTPRequest& Client() { return client_; }
    const wchar_t* ReplyText() { return client_.GetReplyText(); }
    bool HasOption(const QString& word) const { return config_.optionSet.count(word) != 0; }
    bool CheckModelType(const QString& prefix, const QString& suffix) const;
    // 1: TLS on the https port; 0: plain on the http port.
    void UseHttps(int on);
    void ShowPopupMessage(const QString& text, int seconds);
    // Hides the popup now when it is shown.
    void HidePopupMessage();
    void InvokeHostCallback(int code, int result, const QString& path, const QString& query);
    DeviceConnection& Connection() { return connection_; }
    const DeviceConnection& Connection() const { return connection_; }
    const DeviceConfig& Config() const { return config_; }
    void* LiveSession() const { return liveSession_; }
    protocol::KeyedThreadPool& WorkerPool() { return pool_; }

    // ---- the page tree ----
    // Before the shown page is left (for another page or tab, or by the
    // window's end): while it holds edits, asks whether to save them. True to
    // go on: saved and taken by the device, or dropped (No); false to stay
    // (Cancel, or a save that failed or was refused). Asks nothing of the device
    // but the save the user chose.
    bool MayLeaveShownPage();
    // The shown page's values as the device last gave or took them, noted once
    // the load or save in hand has filled the controls (loads through
    // SendRequest, showing a page or tab, Save and Cancel note them; so does a
    // pick of a page's selector that showed another entry).
    void NoteShownValues();
    // The same at once, for the controls as they stand (a note pending is dropped).
    void NoteShownValuesNow();
    // Saves the shown page (the Save button); true when the device took it. A save whose wait the user
    // gave up keeps the page's edits (the Cancel that gave it up reloads nothing) and is told once the
    // wait has unwound, or first thing when the page is left or reloaded (TellUnconfirmedSave): as not
    // confirmed when its write was sent, else as not made.
    bool SaveShownPage();
    void TellUnconfirmedSave();
    void ShowPageById(PageItem* item);
    CSetupInterface* CurrentPage() const { return current_; }
    QTreeWidget* Tree() const;
    // The tree item with that label (roots and their children), or null.
    QTreeWidgetItem* FindTreeItem(const QString& label) const;
    static PageItem* ItemData(const QTreeWidgetItem* item);
    CPopupMessage* Popup() const { return popup_; }
    // Where pages are shown, in client coordinates.
    QRect PageRect() const;

    // ---- what differs between builds of the framework ----
    // Reads "/config.txt" into the identity, options and ports; false when the request failed.
    virtual bool LoadDeviceConfig();
    virtual void BuildPageTree();
    // The page or tab group shown for an id (a root shows a group of its own).
    virtual int EffectivePageId(int pageId) const;
    // Makes the page or group of an effective id; null when there is none.
    virtual CSetupInterface* CreatePageFor(int effectiveId);
    // The templates this factory table makes pages of (a build with its own table has its own).
    static std::vector<int> FactoryTemplates();
    virtual bool HidesSaveButtons(int effectiveId) const;
    // Decides a save before anything is sent; empty to go on.
    virtual std::optional<int> SaveShortcut(const CSetupInterface& page, const QString& query) const;
    // After a save the device accepted (res 200), by FollowUpIds(); may extend the query the host gets.
    virtual void RunSaveFollowUp(CSetupInterface& page, QString& query, const SetupReply& reply);
    virtual SaveFollowUpIds FollowUpIds() const;
    virtual QString SaveFailedText() const;
    // What the user hears after a save whose wait they gave up: it may still reach the device.
    virtual QString UnconfirmedSaveText() const;
    // What the user hears after a save given up before its write was sent.
    virtual QString SaveNotMadeText() const;
    virtual void ShowLoadFailure(CSetupInterface& page);
    // Whether the device took the last request, judged by DeviceTookRequest (reply_judgement.h):
    // a whole reply with a 2xx status whose body BodyAccepted takes.
    bool ReplyAccepted(const SetupReply& reply) const;
    // The same for a command whose reply need not carry "res" (a restart, a backup): one it
    // carries must still be the build's yes.
    bool CommandAccepted(const SetupReply& reply) const;
    // Whether the last SendRequest read a whole reply (see CHTTPRequest::ReplyWhole).
    bool LastReplyWhole() const { return lastReplyWhole_; }
    // Whether the body of a reply to a page's load or save says the device took it (res 200).
    virtual bool BodyAccepted(const SetupReply& reply) const;
    // What a page's OnSaveFailed gets for a reply that was not accepted (its res).
    virtual int SaveFailureCode(const SetupReply& reply) const;
    // The picture in front of every tree item.
    virtual QIcon TreeIcon() const;
    // The popup's picture: the module of the artwork and the bitmap id.
    virtual std::pair<QString, int> PopupPicture() const;
    // The dome pages' title edit of this build: upper case, letters, digits and
    // space only, at most typingLimit typed characters, in the dome title font;
    // null in a build that has none.
    virtual QLineEdit* MakeDomeTitleEdit(QWidget* parent, int typingLimit) const { return nullptr; }

protected:
    CMainDialog(ui::DialogTemplate tpl, std::span<const PageClass> pages);

    bool OnInitDialog() override;
    // Enter and Escape outside a page, and the title bar's close, end the window
    // once MayLeaveShownPage lets them; the close also ends the live session and the pool.
    void OnOK() override;
    void OnCancel() override;
    void OnClose() override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;

    // Steps of reading "/config.txt" that every build shares.
    // The text, or nothing when the request failed.
    std::optional<ConfigText> ReadConfigText();
    // The NAT flag (the host, resolved, differs from the device's ipv4) and the service ports.
    void SetServicePorts(const ConfigText& text, const QString& ipv4);
    // Keeps config and titles the window after the device.
    void StoreConfig(DeviceConfig config);

    // Save follow-ups every build runs under its own page ids.
    // The network page: host and ports from the query sent; waits for the device.
    void TakeNetworkSave(const QString& query);
    // The HTTPS page: TLS by the query's "https_mode"; the ports go with the host's query.
    void TakeHttpsSave(QString& query);

    // Ends the live session (every channel disconnected) and stops the workers.
    void EndLiveSessionAndWorkers();

    // Appends an item with its page id under parent (null: a root).
    QTreeWidgetItem* AddTreeItem(QTreeWidgetItem* parent, const QString& label, int pageId);
    void ClearPageTree();
    PageCreator FindPageClass(int templateId) const;

private:
    void EndLiveSession();
    // Selects the tree item of the page shown again (a click that did not leave it).
    void SelectShownItem();
    // Whether the shown page holds edits since then.
    bool ShownPageEdited() const;

    std::span<const PageClass> pages_;
    DeviceConnection connection_;
    DeviceConfig config_;
    std::chrono::milliseconds settleTime_{3000};
    int requestTimeoutMs_ = kRequestTimeoutMs;
    bool lastReplyWhole_ = false;  // the last SendRequest read a whole reply
    QString lastPath_;
    std::optional<QString> lastQuery_;
    bool readingAgain_ = false;  // ReadAgain runs
    protocol::CHTTPRequest client_;
    void* liveSession_ = nullptr;
    protocol::KeyedThreadPool pool_{4096};
    CSetupInterface* current_ = nullptr;
    CPopupMessage* popup_ = nullptr;
    std::vector<std::unique_ptr<PageItem>> items_;
    DeviceSetupCallback callback_ = nullptr;
    int userWord_ = 0;
    enum class GivenUpSave { None, NotMade, Unconfirmed };
    GivenUpSave givenUpSave_ = GivenUpSave::None;  // a given-up save not yet told
    bool keepEditsOnReload_ = false;               // the Cancel that gave a save up reloads nothing
    QPointer<QWidget> notedPage_;
    ControlValues notedValues_;
    unsigned notes_ = 0;  // NoteShownValues calls: only the last one's note is made
};

}  // namespace setup
