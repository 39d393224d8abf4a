#pragma once
// The setup page base and its page cycle: show (place, then load from the
// device), save (query, request, follow-up, host callback), and the helpers
// pages share: the reply map, the message box, key formatters, the cover.

#include "platform/ui/dialog.h"
#include "plugin/framework/page_edits.h"
#include "plugin/framework/setup_types.h"
#include "plugin/protocol/key_value_map.h"

#include <QComboBox>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace setup {

class CMainDialog;
class KeptValues;
struct KeptList;
struct KeptGroup;
struct KeptClock;
struct KeptCells;
struct KeptNamedLines;
struct KeptConflict;

// A device reply of key=value pairs, read as UI text.
class SetupReply {
public:
    SetupReply() = default;
    explicit SetupReply(const wchar_t* text, wchar_t keySeparator = L'=', wchar_t pairSeparator = L'&');
    void Parse(const wchar_t* text, wchar_t keySeparator = L'=', wchar_t pairSeparator = L'&');
    // The value, or empty text when the key is absent.
    QString Text(const char* key) const;
    // The decimal value (leading blanks, sign, digits); 0 when absent or not a number.
    int Int(const char* key) const;
    bool Has(const char* key) const;
    // Every key looked up from now on is noted there while it records (a page's load).
    void WatchReads(KeptValues* kept) { watch_ = kept; }
    // The text parsed last, as it came.
    const QString& Raw() const { return raw_; }

private:
    void NoteRead(const char* key) const;

    protocol::KeyValueMap map_;
    QString raw_;
    KeptValues* watch_ = nullptr;
};

// The leading decimal integer of text, saturated to int; 0 when there is none.
int TextToInt(const QString& text);

// A modal task dialog: the three texts, buttons by type & 0x0F, icon by type & 0xF0.
// Returns the id of the pressed button.
int ShowMessageBox(QWidget* owner, const QString& title, const QString& mainInstruction,
                   const QString& content, unsigned type);

// Marks control as holding the user's edit of a setting the device holds otherwise (marked), or
// takes the mark away.
void ShowConflictMark(QWidget* control, bool marked);

// "&key=value" for a query, the value as it is.
QString QueryPair(const char* key, const QString& value);
QString QueryPair(const char* key, int value);
QString QueryPair(const QString& key, const QString& value);
// Keys and values of a query, in order.
using QueryPairs = std::vector<std::pair<QString, QString>>;
// "app=set" followed by QueryPair of each pair.
QString SetQuery(const QueryPairs& pairs);

QString FormatStreamKey(int channel, int stream, const char* suffix);
QString FormatRegionKey(int index, const char* suffix);
QString FormatIPFilterKey(int index, const char* suffix);
QString FormatMaskingKey(int index, const char* suffix);

class CSetupInterface : public ui::Dialog {
    Q_OBJECT
public:
    // The template becomes a child dialog of the owner; its window is made later (Create).
    CSetupInterface(int pageId, ui::DialogTemplate tpl, CMainDialog* owner);
    ~CSetupInterface() override;

    CMainDialog* Owner() const { return owner_; }
    int PageId() const { return pageId_; }
    const QString& CgiPath() const { return cgiPath_; }
    void SetCgiPath(const QString& path) { cgiPath_ = path; }

    // 1 when the controls were filled from the device, 0 on failure.
    virtual int LoadSetup() { return 1; }
    // Every load goes through here: LoadSetup, keeping what the device sent
    // (kept_values.h) and whether the load failed, after which a save sends
    // nothing until a load succeeds.
    int Load();
    // A load that reads the device even on a page that reads it once per showing or skips a load
    // within a second: after a conflict, a refused save, or a save that kept another client's values.
    int LoadFromDevice();
    // The keys the page looked up in its replies during its last load.
    const QStringList& ReadKeys() const;
    // The device's text of key that the page's values were shown from (the load's, a later read's, a
    // save the device took, or the device's at a conflict); null when none held it. A row the page
    // deletes at once is judged against these.
    const QString* ShownText(const QString& key) const;
    // The keys it looked up in its last later read since that load (ShowLaterRead).
    const QStringList& LaterReadKeys() const { return laterReadKeys_; }
    // Writes the page's "app=set" query. False when the page refused its
    // values (it has told the user why): then nothing is sent.
    virtual bool MakeSetupQuery(QString& query) { return true; }
    // Places and shows the page on rect (owner's client coordinates, or the
    // group's), then loads it; a failed load is reported with a message box.
    virtual int ShowSetup(const QRect& rect);
    virtual int HideSetup();
    // The save cycle; pages do not replace it.
    virtual int SaveSetup();
    // Every save the window asks for goes through here: SaveSetup, and then
    // SaveTaken() tells whether the device took it (or there was nothing to
    // send), whatever SaveSetup returned.
    int Save();
    bool SaveTaken() const { return saveTaken_; }
    // Whether the save in hand may have sent its write: false only once it is known that nothing
    // went (a save given up before its write stored nothing).
    bool SaveWriteSent() const { return !stoppedBeforeWrite_; }
    virtual int CheckSetup(int n) { return 1; }
    // Builds the query and hands it to the host callback (code 1); sends nothing.
    virtual int ApplyAllSetup();
    virtual void OnSaveFailed(int res) {}
    // A page that reads the device once per showing reads it again at its next Load: a save that kept
    // another client's values then shows what the device holds.
    virtual void ReadAgainAtNextLoad() {}
    // The device took the page's save: what the page shows is what it holds now (a value the page
    // derives from another control is judged against these from now on).
    virtual void OnSaveTaken() {}

    // The lists that pick which entry the page shows and read the device for it (DeclareReadingSelector).
    std::vector<QComboBox*> ReadingSelectors() const;
    // The controls a conflict marked (until the next load or save the device takes).
    std::vector<QWidget*> MarkedControls() const;
    // The rows of report lists a conflict marked, each as its list and row.
    std::vector<std::pair<QWidget*, int>> MarkedRows() const;
    // The groups and clocks the page declared: each one's keys and the controls that show it.
    const std::vector<std::pair<QStringList, std::vector<int>>>& Units() const { return unitControls_; }
    // The groups the page declared (a one-key group is a key of its own), with their labels.
    const std::vector<KeptGroup>& Groups() const { return groups_; }
    // The clocks and the lists written whole the page declared (kept_values.h).
    const std::vector<KeptClock>& Clocks() const { return clocks_; }
    const std::vector<KeptList>& Lists() const { return lists_; }
    // The keys whose value is a grid or switches as bits (KeepCells).
    const std::vector<KeptCells>& Cells() const { return cells_; }
    // The keys whose value is a list of named lines, and the controls that show the line named name.
    const std::vector<KeptNamedLines>& LineLists() const { return lineLists_; }
    std::vector<int> LineControls(const QString& key, const QString& name) const;

    // When the page was last loaded from the device, in whole seconds (0: never).
    void SetLastLoadTime(std::int64_t seconds) { lastLoadTime_ = seconds; }
    std::int64_t LastLoadTime() const { return lastLoadTime_; }

    // Ticks check box id for a device switch that is not 0 and keeps the
    // device's text (when there is one), so that a switch the user leaves as
    // shown goes back as loaded (a 3 stays 3, not 1).
    void ShowCheck(int id, const QString& deviceValue);
    // The kept device text while box id is as ShowCheck left it; else "1"
    // while it is ticked and "0" while not: its value in a query.
    QString CheckText(int id) const;
    // Number edit id's text as the device sent it while the user has not
    // edited it (a "2.5" or " 30" goes back as it came); else, or while it is
    // empty, its leading integer.
    QString NumberEditText(int id) const;

protected:
    // Posts "app=get" (or query) to the CGI path and parses the reply; false
    // when the request failed or "res" is not 200.
    bool LoadReply(SetupReply& reply);
    bool LoadReply(SetupReply& reply, const QString& query);
    // Places the page on rect, on top of its siblings, and shows it; loads nothing.
    int Place(const QRect& rect);
    // For a page whose save sends every control it has: its load marks success,
    // and its query starts with RefusedBeforeLoad(), true (the user told why)
    // while no load has succeeded, so blank or default controls never go out.
    void MarkLoaded() { loaded_ = true; }
    bool RefusedBeforeLoad();
    // A page with a save of its own marks the save the device took.
    void TakeSave() { saveTaken_ = true; }
    // A page with a save of its own notes a save that ended before its write went.
    void NoteStoppedBeforeWrite() { stoppedBeforeWrite_ = true; }
    // For a page whose device may leave keys out of its reply: its load ends
    // with KeepLoadedPairs (the reply, and the pairs its controls then give),
    // and its query sends SentPairs: a key the reply lacked goes out only once
    // the user has changed its value, so a blank or default control never
    // writes a setting the device did not report. A save the device took
    // makes the pairs it sent the loaded ones.
    void KeepLoadedPairs(const SetupReply& reply, const QueryPairs& shown);
    QueryPairs SentPairs(const QueryPairs& pairs);
    // value differs from key's value when the page was loaded (or the page was never loaded).
    bool ChangedSinceLoad(const QString& key, const QString& value) const;
    // For a page that judges only what the user changed: value (key's in the query) is not what the
    // controls rendered as the device's values were shown; never while that rendering is taken.
    bool EditedSinceLoad(const QString& key, const QString& value) const;
    // Fills the controls from a reply read after the load (another tour or preset picked): show reads
    // it. The keys show looks up are loaded anew: a save that leaves them untouched sends this reply's
    // texts; the keys it does not look up keep their load's. Within a load (a reply read through a
    // client of the page's own) the reply is part of that load.
    // The save reads it again before it writes (kept_values.h): by default with the owner's last
    // request when reply is its reply; a page that read through a client of its own says how (again).
    void ShowLaterRead(const SetupReply& reply, const std::function<void(const SetupReply&)>& show,
                       std::function<std::optional<QString>()> again = {});
    // The page's units (kept_values.h), each with the controls that show it (marked when the device
    // changed it meanwhile too): a list the page writes whole in one request, a key whose value is a
    // list of named lines, keys that go together, a clock. A save writes the user's units onto the
    // device's as they are just before it; one both changed stops the save and is told.
    // rows: the report list that shows its rows in the order the page writes them (0: none).
    void KeepList(const KeptList& list, int rows = 0);
    void KeepNamedLines(const KeptNamedLines& lines,
                        std::function<std::vector<int>(const QString& name)> controls = {});
    void KeepGroup(const KeptGroup& group, const std::vector<int>& controls = {});
    void KeepClock(const KeptClock& clock, const std::vector<int>& controls = {});
    // A page's groups as a table: each row's keys go together (one key: a key of its own), named
    // to the user by its label and shown by its controls.
    struct UnitRow {
        QStringList keys;
        QString label;
        std::vector<int> controls;
    };
    void KeepGroups(const std::vector<UnitRow>& rows);
    // A grid or switches kept as the bits of one key: merged cell by cell.
    void KeepCells(const KeptCells& cells);
    // Marks the controls ids (and row of report list listId) as showing a unit another client changed
    // meanwhile beside the user's edit; the marks go with ClearMarks. A page whose units these
    // declarations do not cover marks them itself, and clears them when it reads the device again.
    void MarkConflicting(const std::vector<int>& ids);
    void MarkConflictingRow(int listId, int row);
    void ClearMarks();

    // The page now shows an entry it has no read of (the auto pan): a save makes no later read again,
    // so its keys go as last read or sent.
    void ShowUnreadEntry();
    // A list that picks which entry the page shows and reads the device for it (another tour, auto
    // scan, preset, media profile). The page shows one entry's values at a time: the one the list held
    // when a load ended, or the last one a pick showed (NoteShownEntry). A pick whose read failed goes
    // back to it (TakeBackPick), so a save never writes one entry's values under another's number.
    void DeclareReadingSelector(QComboBox* list);
    // The entry list now chooses shows its values (its read was shown, or it reads nothing): a new
    // load, not an edit.
    void NoteShownEntry(QComboBox* list);
    // The read for list's pick failed: the list chooses again the entry whose values are shown (none
    // when it is gone) and, unless the page has told it already, the user is told. Returns that row.
    int TakeBackPick(QComboBox* list, bool told = false);
    // A pick of list and its read: a reply (the read was accepted) is shown through ShowLaterRead and
    // its entry noted; none takes the pick back. True when shown.
    bool ShowPickedRead(QComboBox* list, const std::optional<SetupReply>& reply,
                        const std::function<void(const SetupReply&)>& show);
    // A port the user changed (sent, its value in the query, is not key's
    // loaded one) must be a number from 1 to 65535 in edit id; else the user
    // is told which (label) and the edit takes the focus. A port as the device
    // reported it goes back as it came, whatever it is.
    bool PortAccepted(const QString& key, const QString& sent, int id, const QString& label);
    // Keys whose value the page works out anew at every save (a clock that runs
    // on): a save sends them as rendered, never as the device wrote them at the load.
    void SendAsRendered(const QStringList& keys) { renderedKeys_ = keys; }
    int MessageBox(const QString& title, const QString& mainInstruction, const QString& content,
                   unsigned type) {
        return ShowMessageBox(this, title, mainInstruction, content, type);
    }

    bool OnInitDialog() override;
    // Enter never closes a page, Escape is swallowed.
    void OnOK() override {}
    void OnCancel() override {}
    bool PreTranslateKey(QKeyEvent* event) override;

private:
    // MakeSetupQuery with every box answered unseen: what the controls render now.
    bool RenderUntouched(QString& query);
    // How a save makes a read of the owner's again.
    std::function<std::optional<QString>()> OwnerReadAgain(const QString& path, const QString& query);

    CMainDialog* owner_;
    int pageId_;
    QString cgiPath_;
    std::int64_t lastLoadTime_ = 0;
    bool loaded_ = false;
    // The pairs as loaded, each with whether the device's reply had its key.
    struct LoadedPair {
        QString value;
        bool sentByDevice = true;
    };
    std::vector<std::pair<QString, LoadedPair>> loadedPairs_;
    QueryPairs lastSent_;  // SentPairs' last result
    std::unique_ptr<KeptValues> kept_;
    QStringList renderedKeys_;                           // SendAsRendered
    std::vector<KeptList> lists_;                        // KeepList
    std::vector<std::pair<QString, int>> listControls_;  // each list's prefix and report list
    std::vector<KeptNamedLines> lineLists_;
    std::vector<KeptGroup> groups_;
    std::vector<KeptClock> clocks_;
    std::vector<KeptCells> cells_;
    // The controls of each unit's keys, and of a named line by its name.
    std::vector<std::pair<QStringList, std::vector<int>>> unitControls_;
    std::vector<std::pair<QString, std::function<std::vector<int>(const QString&)>>> lineControls_;
    std::vector<QPointer<QWidget>> marked_;
    std::vector<std::pair<QPointer<QWidget>, QPersistentModelIndex>> markedRows_;
    // A query holding marks for bytes in no encoding stops the save: the user never typed them, and
    // they would replace the device's bytes. The text's box is marked and the user told; true then.
    bool RefusedMarks(const QString& query);
    // A conflict stops the save: the user is told, the units marked and rebased on the device's.
    // False when, shown again, the page showed no change of the device's in a control the user can
    // change: those keys are only shown (shownOnly_), and the save is made again.
    bool TakeConflicts(const std::vector<KeptConflict>& conflicts, const QString& rendered);
    QStringList shownOnly_;  // keys rendered from no control the user can change
    // The controls' values as the last load, pick or taken save left them: what the user has not edited.
    std::optional<ControlValues> shownControls_;
    int loads_ = 0;  // Load() calls that kept a reply
    QStringList laterReadKeys_;
    // DeclareReadingSelector: each list and the entry (text and row data) whose values are shown.
    struct ShownEntry {
        QPointer<QComboBox> list;
        std::optional<std::pair<QString, QVariant>> entry;
        int row = -1;   // its row then
        int count = 0;  // and the list's rows
        void TakeChosen();
    };
    std::vector<ShownEntry> selectors_;
    KeptValues* reading_ = nullptr;  // what the running load reads

    bool renderingUntouched_ = false;  // RenderUntouched runs
    bool replyRefused_ = false;        // a reply of the running load failed
    bool loadFailed_ = false;          // the last load failed
    bool saveTaken_ = false;           // the save in hand (Save) was taken
    bool stoppedBeforeWrite_ = false;  // the save in hand ended before it sent its write
};

// Makes a page of class Page with its window, as the page factory wants it.
template <class Page>
CSetupInterface* MakePage(int pageId, CMainDialog* owner) {
    auto* page = new Page(pageId, owner);
    page->Create();
    return page;
}

// An empty child that hides a group of controls that does not apply to the device.
class CSetupHideCover : public ui::Dialog {
    Q_OBJECT
public:
    explicit CSetupHideCover(QWidget* page);
    // Disables the cover and lays it over frame (a little larger on every side).
    void Cover(const QWidget* frame);
};

}  // namespace setup
