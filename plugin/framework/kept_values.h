#pragma once
// What the device sent a page, kept from its load to its save, so that a save
// changes only what the user changed.
//
// A load keeps the texts of each reply the page read and the keys the page
// looked up in them. Once the page has filled its controls, the query it
// would send then is its baseline. At the save, a pair that still renders as
// in the baseline was not edited: it goes back as the device wrote it, byte
// for byte, or, when the page looked for the key and the device left it out,
// not at all. A pair that renders otherwise was edited and goes as rendered,
// as do the pairs the page never looked up (the request's own keys: app, ch,
// method, ...). So no control loses a value by the way it shows it: a radio's
// number, a float, a trimmed text, a rebuilt list, a default for a missing key.
//
// A page's own later read (another tour or preset picked) is a new load for
// the keys it looks up: their texts and baseline become that reply's and what
// the controls render after it; the other keys keep their load's.
//
// Just before a save the page's reads are made again (ReadAgainNow): what the
// device holds then, not at the load, is what an untouched pair goes back as.
// The merge goes by unit, three ways (base: the texts the baseline was
// rendered from; mine: the rendering; theirs: the read again). Only the user
// changed a unit: mine; only the device: theirs; both, to the same: mine; both
// otherwise (one key both changed too): a conflict, and nothing of the page is
// written. Every key the page renders from a read that no declared unit holds
// belongs to one unit, the rest of the page. A page declares:
// - a group (KeptGroup): keys that only make sense together (an address range
//   with its policy); a group of one key is a key of its own.
// - cells of one key (KeptCells): a grid or switches kept as the bits of one
//   number; merged bit by bit, so it never conflicts.
// - a clock (KeptClock): a group whose date and time run on. Untouched, it is
//   not sent or goes as the device's clock run on since the read; the device
//   setting it meanwhile is a change, its running on is not.
// - a list the page writes whole (KeptList): rows matched by the device's id
//   exactly, or by place; a row's fields merge one by one. A row one side
//   deleted that the other changed is a conflict.
// - named lines (KeptNamedLines): a value of one row a line, matched by the
//   text that names a line and its occurrence, never by place. A line one side
//   deleted, renamed or replaced that the other changed is a conflict.

#include "plugin/framework/indexed_pairs.h"
#include "plugin/framework/setup_interface.h"

#include <QHash>
#include <QSet>

#include <QString>
#include <QStringList>

#include <cstdint>

#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

namespace setup {

// The pairs of a query or reply, split at "&" and the first "="; nothing decoded.
QueryPairs SplitQuery(const QString& query);

// A reply's text that is no list of pairs, though it came whole: a piece without "=", a key with a
// blank inside it (devices do end some keys with one), a control or bytes no encoding gives (decoded
// as U+FFFD), or a control character other than a line end or a tab. Such a read is a failed read.
// A value in bytes no encoding gives is the device's own text: the read stands, and that key goes
// unsent unless the user changed it (it could not go back as the device holds it).
bool ReplyGarbled(const QString& text);

// Reads the device again as a read of a load did: the reply's text, or none when it failed.
using ReadAgain = std::function<std::optional<QString>()>;

// A list a page writes whole in one request: row n's keys are prefix, n (from 1) and a suffix
// ("masking3_name"); countKey (if any) holds the number of rows.
struct KeptList {
    QString countKey;
    QString prefix;
    // The suffix of the device's own id of a row; empty: rows are matched by their place.
    QString idSuffix;
    // The suffixes a row is written with, in order (for a row added meanwhile).
    QStringList suffixes;
    // The page gives a row it adds its id; else the device does (the region editor's create), and a row
    // the page added under an id the device holds is that row.
    bool idsFromPage = false;
    // Suffixes that are one field (a rectangle's coordinates): a change of any is a change of all.
    std::vector<QStringList> together = {};
    // How the page names a row to the user (its pairs by suffix); none: "<prefix> <id>".
    std::function<QString(const QueryPairs& row)> name = {};
    // The most rows the page shows: the device's rows past them are not read, at the load or after.
    int maxRows = 256;
};

// Keys that go together: all as the user left them or all as the device holds them.
struct KeptGroup {
    QStringList keys;
    QString label;  // names it to the user
};

// A grid or a set of switches kept as the bits of one number ("0x..", or decimal).
struct KeptCells {
    QString key;
    QString label;
};
// The cells the user changed (mine against base) onto theirs; none when a text is no number. The
// text is mine's when it holds the result, else theirs' when that does, else written as mine is
// ("0x" and as many hex digits, or decimal).
std::optional<QString> MergeCells(const QString& base, const QString& mine, const QString& theirs);

// A clock: its mode, date and time (and the keys of its modes) as one group.
struct KeptClock {
    QString modeKey, dateKey, timeKey;  // date "%d-%d-%d", time "%d:%d:%d"
    QStringList keys;                   // every key of the unit, the three above too
    QString manualMode;                 // the mode whose date and time the device keeps
    QString computerMode;               // the mode whose date and time are this computer's now
    bool untouchedUnsent = false;       // the request may leave the clock out
    QString label;
};

// A value of one row a line (the line ends kept), its lines named by name(line).
struct KeptNamedLines {
    QString key;
    std::function<QString(const QString& line)> name;
    QString label;  // "<label> <name>" names a line to the user
};

// A unit both the user and the device changed: what it is and what the device holds now.
struct KeptConflict {
    QString label;     // empty: the rest of the page
    QStringList keys;  // its keys (a named line: the list's key)
    QString line;      // a named line: its name
    QString shownAs;   // a named line the user renamed: the name the page shows it under
    QString now;
    QueryPairs held;  // a group or clock: its keys' texts on the device now
    // A keyed row: its list's prefix, its id (line) and its place on the page (-1: not shown).
    QString rowOf = {};
    int row = -1;
    // A keyed row: the fields both changed (none: the whole row). A named line: the device's line
    // that stands in its place (none: the device deleted it).
    QStringList fields = {};
    std::optional<QString> theirs = {};
};

// How far a device's clock may stray from its run on between two reads (a read's second, a
// time server's step) before it counts as set meanwhile.
inline constexpr int kClockSlackSeconds = 30;

// One row of a list: its id (empty: matched by place) and its pairs, suffix and value.
struct KeptRow {
    QString id;
    QueryPairs values;
    bool operator==(const KeptRow&) const = default;
};
// A list's rows on each side of a merge: base and mine as the page renders them untouched and now,
// was and theirs as the device held them at the base and holds them now.
struct KeptRowSides {
    std::vector<KeptRow> base, mine, was, theirs;
};
// A row both changed: its id, its place in mine (-1: the user deleted it), the fields both changed
// otherwise (none: the row as a whole, deleted by one side and changed by the other, or added by the
// user under an id the device holds otherwise), and the device's row (none: it deleted it).
struct KeptRowConflict {
    QString id;
    int mine = -1;
    QStringList fields = {};
    std::optional<KeptRow> theirs;
};
// The rows to write: mine onto theirs, rows matched by their id exactly (by place without one). A
// row the user left goes as theirs; a field (list.together: suffixes that are one) the user edited as
// mine, unless the device changed it otherwise; rows added meanwhile go after the page's, rows
// deleted meanwhile and left by the user do not, nor do rows the user deleted that the device left.
// A row deleted by one side and changed by the other, and one the page gave an id (idsFromPage) the
// device now holds otherwise, is a conflict.
std::vector<KeptRow> MergeRows(const KeptRowSides& sides, const KeptList& list,
                               std::vector<KeptRowConflict>* conflicts);
// A line both changed: its name in base (the user's added line: its own), the name it shows under on
// the page (none: the user deleted it), and the device's line in its place (none: deleted there).
struct KeptLineConflict {
    QString name;
    QString shownAs;
    std::optional<QString> theirs = {};
};
// A value of named lines: mine's lines onto theirs', matched by name and occurrence. A line the user
// changed goes as mine, one the user deleted does not, one the user left as theirs; lines added by
// either go (the user's after the line before them in mine). A line one side deleted, renamed or
// replaced that the other changed, and a line the user added under a name the device now holds
// otherwise, is a conflict.
QString MergeNamedLines(const QString& base, const QString& mine, const QString& theirs,
                        const std::function<QString(const QString&)>& name,
                        std::vector<KeptLineConflict>* conflicts);
// A text cut into its lines, each keeping its own end (CR LF, LF or CR; the last may have none).
QStringList SplitLines(const QString& text);

class KeptValues {
public:
    // Forgets every reply and the baseline; reads are noted until EndLoad.
    void BeginLoad();
    void EndLoad() { recording_ = false; }
    bool Recording() const { return recording_; }
    // Keeps a reply's texts (an earlier reply of the same load keeps its own); again reads it anew.
    void TakeReply(const QString& text, ReadAgain again = {});
    // The page looked key up in a reply of its load.
    void NoteRead(const QString& key);
    // Nothing kept: a save sends what the page renders.
    void Forget();
    // Keys a save sends as rendered even when untouched (the page works them out anew).
    void SendAsRendered(const QStringList& keys) { rendered_ = QSet<QString>(keys.begin(), keys.end()); }
    // Keys the page renders but shows in no control the user can change: untouched, they go as theirs
    // and never make the rest of the page conflict.
    void ShownOnly(const QStringList& keys) { shownOnly_ = QSet<QString>(keys.begin(), keys.end()); }
    // The page's units: lists it writes whole, keys whose value is a list of named lines, groups, clocks.
    void KeepLists(const std::vector<KeptList>& lists, const std::vector<KeptNamedLines>& lineLists) {
        lists_ = lists;
        lineLists_ = lineLists;
    }
    void KeepGroups(const std::vector<KeptGroup>& groups, const std::vector<KeptClock>& clocks,
                    const std::vector<KeptCells>& cells = {}) {
        groups_ = groups;
        clocks_ = clocks;
        cells_ = cells;
    }
    // Makes again the reads the keys of rendered came from (the load's, the last later read's);
    // their texts become what the device holds. False when one failed or came garbled
    // (ReplyGarbled): nothing is changed then.
    // A read the page gave no way to make again keeps its texts.
    bool ReadAgainNow(const QString& rendered);
    // The page shows an entry it did not read (the auto pan): no later read is made again.
    void DropLaterRead() { laterAgain_ = {}; }

    void SetBaseline(const QString& query) { SetBaselinePairs(SplitQuery(query)); }
    // key's first value in the baseline; null without one.
    const QString* BaselineValue(const QString& key) const;
    // later, a load of its own made of one later reply, now covers the keys it read; rendered is
    // what the page's query renders after it (none: the page refused, so those keys have no baseline).
    void TakeLaterRead(const KeptValues& later, const std::optional<QString>& rendered);
    bool Active() const { return baseline_.has_value() && replied_; }
    // A reply of the load was kept.
    bool Replied() const { return replied_; }
    // The query to send for the rendered one; a unit both changed goes into conflicts (when given).
    QString Untouched(const QString& rendered, std::vector<KeptConflict>* conflicts = nullptr) const;
    // The conflicting units take what the device holds now as their base: a save then writes the
    // user's edits of them (what rendered, the page's query now, changed) over it.
    void TakeTheirs(const std::vector<KeptConflict>& conflicts, const QString& rendered);
    // The last ReadAgainNow found a key the page read that the device changed since the base (a clock's
    // running on aside), and sent (made of rendered) kept some of it: the page no longer shows what the
    // device holds.
    bool KeptTheirs(const QString& rendered, const QString& sent) const;
    // The device took sent (made of rendered): it now holds those texts.
    void TakeSent(const QString& rendered, const QString& sent);

    // The keys the page looked up during its last load, in order.
    const QStringList& ReadKeys() const { return read_; }
    bool Reported(const QString& key) const { return Find(key) != nullptr; }
    // The device's text key's base was rendered from; null when none.
    const QString* ShownText(const QString& key) const { return Shown(key); }

private:
    const QString* Find(const QString& key) const;
    const QString* Shown(const QString& key) const;
    // The rows of list in pairs (a query, or the device's texts).
    std::vector<KeptRow> Rows(const KeptList& list, const QueryPairs& pairs, bool device) const;
    bool InList(const QString& key) const;
    const KeptNamedLines* LineList(const QString& key) const;
    // A clock unit's outcome: the pairs to send for its keys (a key left out: not sent), or a conflict.
    std::optional<QueryPairs> MergeClock(const KeptClock& clock, const QueryPairs& rendered,
                                         std::vector<KeptConflict>* conflicts) const;
    // The device's clock was set since the base (its running on aside).
    bool ClockSetMeanwhile(const KeptClock& clock) const;
    // A unit (keys, named label) both changed otherwise, else none.
    std::optional<KeptConflict> UnitConflict(const QStringList& keys, const QString& label,
                                             const IndexedPairs& rendered) const;
    // The keys of rendered the page read that no declared unit holds: the rest of the page.
    QStringList RestOfPage(const QueryPairs& rendered) const;
    // The baseline becomes pairs, each key's first indexed; after a change in place, IndexBaseline.
    void SetBaselinePairs(QueryPairs pairs);
    void IndexBaseline();
    // What key's text was when the page rendered its base: the baseline's, else (a key the page
    // rendered only later, a server shown only in its mode) the device's text it showed.
    const QString* BaseText(const QString& key) const;
    // One conflicting unit takes what the device holds now as its base (the baseline left unindexed).
    void TakeTheirsOf(const KeptConflict& conflict, const IndexedPairs& mine);
    // A row of list both changed takes the device's row (or its fields both changed) as its base.
    void TakeTheirRow(const KeptList& list, const KeptConflict& conflict);
    // key came from source, unless it came from another before.
    void NoteOrigin(const QString& key, size_t source);
    // The time the base (shown_) or theirs (device_) text of key was read.
    std::int64_t ReadMs(const QString& key, bool theirs) const;

    bool recording_ = false;
    bool replied_ = false;
    IndexedPairs device_;  // first occurrence of each key: what the device holds
    IndexedPairs shown_;   // the texts the baseline was rendered from
    QStringList read_;
    QSet<QString> readSet_;  // read_'s keys
    QSet<QString> rendered_;
    QSet<QString> shownOnly_;
    std::optional<QueryPairs> baseline_;
    QHash<QString, size_t> baselineAt_;  // each key's first place in baseline_, from 1
    std::vector<KeptList> lists_;
    std::vector<KeptNamedLines> lineLists_;
    std::vector<KeptGroup> groups_;
    std::vector<KeptClock> clocks_;
    std::vector<KeptCells> cells_;
    bool changedMeanwhile_ = false;
    // How to make each reply of the load again, and for each key the reply it came from (the one
    // that held it first, else the one read last when the page looked it up).
    std::vector<ReadAgain> sources_;
    QHash<QString, size_t> origin_;
    // When each source's texts were read: the base's and the device's now (SteadyMs).
    std::vector<std::int64_t> shownMs_, deviceMs_;
    // The last later read: how to make it again and every key a later read covered.
    ReadAgain laterAgain_;
    QStringList laterKeys_;
    QSet<QString> laterSet_;  // laterKeys_'s keys
};

}  // namespace setup
