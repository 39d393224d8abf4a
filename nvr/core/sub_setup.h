#pragma once
// Base of every NVR setup page: the page's copy of the recorder's values as
// two key=value tables (as loaded, and as edited) and the common cycle: load
// (the page's LoadSetup), check and copy the controls into the edited table
// (ApplyControls), compare (IsModified) and save (SaveSetup, one POST of the
// edited table). A page sends only keys the recorder sent it.
//
// What the user did not edit goes back as the recorder wrote it: right after
// a load (and after a save) the base notes what ApplyControls would write for
// each key and what each checked control shows; later, a key whose control
// still gives that same text gets the loaded text back byte for byte (a
// switch "01", a float, a padded name, a list with other line ends), and a
// check passes a value the user did not edit.
//
// A save writes the user's edits over the recorder's values as they are just
// before it: the page's read is made again, and every key the user did not
// edit goes with that read's text (another client may have changed it since
// the load). When that read fails nothing is written.
//
// The merge works by unit: a page declares what can change apart from the
// rest of it (Units); every key it renders that no declared unit holds
// belongs to one unit, the rest of the page. A unit both the user and the
// recorder changed, unless to the same values, is a conflict: nothing is
// written, the recorder's values become the base, the page shows them where
// the user did not edit and keeps the user's edits over them, and the save
// says what the recorder holds now (Conflicts).

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "nvr/core/tokens.h"
#include "platform/ui/dialog.h"

namespace nvr {

class CBaseMainDlg;

// Enter or Esc: keys that neither the pages nor the main windows hand to the
// dialog's own key handling, so neither presses a button nor closes anything.
bool IsEnterOrEscape(const QKeyEvent* event);

// A save that found the user's edits colliding with another client's: nothing was written.
constexpr int kSaveConflict = -2;

// What a page declares can change apart from the rest of it. In a key pattern
// (any case) '#' stands for a run of digits and a final '*' for any rest; the
// unit's name takes the key's first run of digits for its own '#'.
struct UnitDecl {
    std::string name;               // "address", "ch#"; ignored for units of one key each
    std::vector<std::string> keys;  // patterns
    bool each = false;              // every matching key is a unit of its own
};
// Units of one key each, for settings that change apart.
UnitDecl EachKey(std::vector<std::string> keys);
// The unit of every rendered key that no declared unit holds.
inline constexpr char kRestOfPage[] = "the rest of the page";
// The unit key falls in by the declarations ("" for none).
std::string DeclaredUnitOf(const std::vector<UnitDecl>& units, const std::string& key);

// The lead of a conflict's text: the next Apply writes what the page shows; a row the recorder
// deleted meanwhile; no Apply can write until the user makes room (no free slot) or changes the row
// (its id taken).
constexpr int kConflictString = 495;
constexpr int kDeletedMeanwhileString = 538;
constexpr int kNoFreeSlotString = 539;
constexpr int kIdTakenString = 540;

// Language string shown for a dwell time outside 3..180.
constexpr int kDwellValueString = 102;

class CSubSetup : public ui::Dialog {
    Q_OBJECT
public:
    // A hidden child page made from tpl; tables absent, write code 0, reply
    // check off, not busy.
    explicit CSubSetup(ui::DialogTemplate tpl);
    ~CSubSetup() override;

    // Keeps main as the page's main dialog and makes the page inside it.
    void Create(CBaseMainDlg* main);
    void SetMainDialog(CBaseMainDlg* main) { main_ = main; }
    CBaseMainDlg* MainDialog() const { return main_; }

    // Reads the page's code(s) and fills the controls: 1, or 0 when a read failed.
    virtual int LoadSetup() = 0;
    // LoadSetup, remembering whether it failed: a page the recorder did not
    // let the window read holds no values of the recorder's to write back,
    // not even those of an earlier load (the current table goes).
    int Load();
    bool ReadFailed() const { return readFailed_; }
    // The last read was refused for the credential (status 401 or "res=401").
    bool ReadRefused() const { return readRefused_; }
    // 200 when saved (or when the page has no write code: nothing is sent),
    // the recorder's refusal code (401 for a refused credential, also where
    // the reply check is off), -1 when no answer came (with the reply
    // check off an unanswered write counts as saved), or kSaveConflict.
    virtual int SaveSetup();
    // Checks the controls (a message and 0 on the first bad value), else
    // copies them into the current table with SetValue and returns 1.
    virtual int ApplyControls() = 0;
    // 1 when a current value differs from the loaded one at the same index,
    // without regard to case; 0 while either table is absent.
    virtual int IsModified();
    // The same, leaving out the values of those keys (any case).
    int IsModifiedExcept(std::initializer_list<const char*> ignoredKeys) const;
    // The current value of key differs from the loaded one, without regard to case.
    bool ValueChanged(const std::string& key) const;
    // "setup_code=<write code>" and "&key=<URL-encoded value>" for every
    // token of the current table but the first.
    virtual void BuildQuery(std::string& query);

    // Splits a reply that must not replace the page's tables: 1 with list
    // and table filled, or 0 with table null unless the first value is "200"
    // and the reply has at most kMaxReplyPieces pieces.
    int SplitReply(const std::string& reply, CStrListA& list, std::unique_ptr<TokenTable>& table);
    // Replaces the tables from a read reply: 1 with both tables; 0 when the
    // first value is not "200" (the loaded table replaced, the current one
    // absent), when the reply has more than kMaxReplyPieces pieces (both
    // absent: the read failed) or when it has no piece (both kept).
    int ParseReply(const std::string& reply);

    const std::string& GetLoadedValue(const std::string& key) const;
    const std::string& GetValue(const std::wstring& key) const;
    const std::string& GetValue(const std::string& key) const;
    // Replaces an existing key's value in the current table: 1, or 0 (nothing
    // changed) when the key or the table is absent.
    int SetValue(const std::wstring& key, const std::wstring& value);
    int SetValue(const std::wstring& key, const std::string& value);
    int SetValue(const std::string& key, const std::wstring& value);
    int SetValue(const std::string& key, const std::string& value);
    // SetValue for a value the page works out itself rather than shows as
    // the recorder wrote it (a clock, a decoded password): it goes as given.
    int SetOwnValue(const std::string& key, const std::string& value);
    int ReplyCode(const std::string& reply) const;

    bool ActionCodesToText(const std::string& wire, std::string& text) const;
    bool ChannelListToText(const std::string& wire, std::string& text) const;
    void ActionTextToCodes(const std::string& text, std::string& wire) const;
    void ChannelTextToList(const std::string& text, std::string& wire) const;
    // 1 for 3..180 or for the text the key's control showed at load, else
    // language string 102 in a message box and 0.
    int CheckDwellValue(const std::string& key, const std::string& text);
    // A page's check of the value its control for key shows: true when valid,
    // or when the control shows what it showed at load (the user did not edit
    // it: the recorder's value goes back as it was, whatever it is); else
    // language string stringId in a message box and false.
    bool CheckShown(const std::string& key, const std::string& shown, bool valid, int stringId);
    bool CheckShownText(const std::string& key, const std::string& shown, bool valid,
                        const std::wstring& text);
    // While the base notes what the controls show (right after a load or a
    // save), ApplyControls runs with nothing told and must change nothing but
    // through SetValue and the checks.
    bool NotingShownValues() const { return noting_; }
    // The last save took values the recorder changed since the load: the
    // page no longer shows all it holds.
    bool TookNewerValues() const { return tookNewer_; }
    // What the recorder holds now of each unit the last save found in
    // conflict, one line each.
    const std::vector<std::wstring>& Conflicts() const { return conflicts_; }
    // The language string that leads them: what the user can do next.
    int ConflictLead() const { return conflictLead_; }
    // The units the page declares (the rest of the page is every other key it renders).
    virtual std::vector<UnitDecl> Units() const { return {}; }
    // The unit a key belongs to: a declared one, else the rest of the page
    // for a key the page renders, else "" (a key the page neither shows nor
    // edits goes as the recorder holds it).
    std::string MergeUnitOf(const std::string& key) const;

    int WriteCode() const { return writeCode_; }
    void SetWriteCode(int code) { writeCode_ = code; }
    int ReplyCheck() const { return replyCheck_; }
    void SetReplyCheck(int on) { replyCheck_ = on; }
    // Where the recorder answers once this page's current values are stored,
    // when they move it (a new address or port): true with host and port.
    virtual bool MovesRecorder(std::string& host, int& port) const;
    // While set, the page shows the wait cursor.
    void SetBusy(int busy);
    int Busy() const { return busy_; }

    const TokenTable* LoadedTable() const { return loaded_.get(); }
    const TokenTable* CurrentTable() const { return current_.get(); }

    // Language string id of the main dialog's table ("" when it lacks it).
    std::wstring LangString(int id) const;

protected:
    // SaveSetup of the base; once it gave 200, LoadSetup again and repaint,
    // so the page shows what the recorder made of the write.
    int SaveAndReload();
    // The current values become the loaded ones, and what the controls show
    // now is what the user has not edited since.
    void TakeCurrentAsLoaded();
    // Notes what ApplyControls writes for each key and what its checks see.
    void NoteShownValues();
    // An OK message box with language string id, or with text.
    void Tell(int stringId);
    void TellText(const std::wstring& text);
    // GET "/setup.php?setup_code=<code>" and ParseReply: 1, or 0 when the
    // recorder was not reached or refused the read.
    int ReadSetup(int readCode);
    // Whether the value at index of the current table is the user's (it goes
    // as the page has it) rather than the recorder's. By default a key is the
    // user's once its text differs from the loaded one; a page whose keys
    // belong together (an account, a camera) answers for the whole row.
    virtual bool KeyEdited(size_t index) const;
    // The recorder's values as the read just before a save has them (fresh)
    // replace what the user did not edit, in both tables; a key the recorder
    // no longer sends is not written back. A page that builds its write
    // itself takes fresh into it for its untouched rows as well. False when
    // the user's edits no longer fit what the recorder holds: nothing is written.
    // A false with Conflicts() filled is a conflict.
    virtual bool TakeFreshValues(const TokenTable& fresh);
    void NoteNewerValues() { tookNewer_ = true; }
    // The declared unit a key belongs to ("" for none).
    virtual std::string UnitOf(const std::string& key) const;
    // After a conflict the controls show the merged tables: the recorder's
    // values where the user did not edit, the user's edits elsewhere (the
    // page's load run over them, no request made). False for a page that shows
    // its rows itself.
    virtual bool ShowsMergeByLoad() const { return true; }
    // What the recorder holds of a unit, for the conflict message.
    virtual std::wstring UnitText(const std::string& unit, const TokenTable& fresh) const;
    // A setting as the page shows it, for the conflict message ("key = value" where the page names
    // none).
    virtual std::wstring SettingText(const std::string& key, const std::string& value) const;
    void NoteConflict(std::wstring line) { conflicts_.push_back(std::move(line)); }
    // A conflict no Apply can write as the page stands (kNoFreeSlotString, kIdTakenString).
    void NoteConflictLead(int stringId) { conflictLead_ = stringId; }
    // The recorder's text of key in both tables: the page takes it as its base.
    void TakeTheirValue(const std::string& key, const std::string& value);
    // A read of readCode just before a write, not replacing the page's tables: kReplyOk with table,
    // kReplyRefused for a refused credential, else kTransportFailed.
    int ReadTable(int readCode, std::unique_ptr<TokenTable>& table);
    void ClearConflicts() {
        conflicts_.clear();
        conflictLead_ = kConflictString;
    }
    // The units of the last merge that met another client's change (kept the user's whole).
    const std::vector<std::string>& ClashedUnits() const { return clashedUnits_; }
    // Enter and Esc are not the dialog's: neither presses a button nor closes.
    bool PreTranslateKey(QKeyEvent* event) override;

private:
    int PutValue(const std::string& key, const std::string& value, bool keepUntouched = true);
    // The page's read made again just before a write: kReplyOk with fresh,
    // kReplyRefused for a refused credential, else kTransportFailed.
    int ReadFresh(std::unique_ptr<TokenTable>& fresh);
    // The verdict on a save the recorder did not answer: one that moves it
    // counts only when the recorder answers at its new place.
    int JudgeUnanswered();
    // The controls show the merged tables (ShowsMergeByLoad).
    void ShowMergedValues();

    CBaseMainDlg* main_ = nullptr;
    // Keys in lower case: what ApplyControls wrote for each, and what each
    // check saw, when the values were last the recorder's.
    std::map<std::string, std::string> shownAtLoad_;
    std::map<std::string, std::string> checkedAtLoad_;
    // The page's own read answered from these tables while the controls show a merge.
    std::unique_ptr<TokenTable> replay_;
    mutable std::unique_ptr<std::vector<UnitDecl>> units_;
    // The last merge's units in conflict: what the recorder changed of each ("key = value", ...).
    std::map<std::string, std::wstring> changedInUnit_;
    bool noting_ = false;
    std::unique_ptr<TokenTable> current_;
    std::unique_ptr<TokenTable> loaded_;
    int writeCode_ = 0;
    int replyCheck_ = 0;
    int busy_ = 0;
    bool readFailed_ = false;
    bool readRefused_ = false;
    bool tookNewer_ = false;
    std::vector<std::wstring> conflicts_;
    int conflictLead_ = kConflictString;
    std::vector<std::string> clashedUnits_;
};

}  // namespace nvr
