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

#include "plugin/framework/setup_interface.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace setup {

// The pairs of a query or reply, split at "&" and the first "="; nothing decoded.
QueryPairs SplitQuery(const QString& query);

class KeptValues {
public:
    // Forgets every reply and the baseline; reads are noted until EndLoad.
    void BeginLoad();
    void EndLoad() { recording_ = false; }
    bool Recording() const { return recording_; }
    // Keeps a reply's texts (an earlier reply of the same load keeps its own).
    void TakeReply(const QString& text);
    // The page looked key up in a reply of its load.
    void NoteRead(const QString& key);
    // Nothing kept: a save sends what the page renders.
    void Forget();
    // Keys a save sends as rendered even when untouched (the page works them out anew).
    void SendAsRendered(const QStringList& keys) { rendered_ = keys; }

    void SetBaseline(const QString& query) { baseline_ = SplitQuery(query); }
    // key's first value in the baseline; null without one.
    const QString* BaselineValue(const QString& key) const;
    // later, a load of its own made of one later reply, now covers the keys it read; rendered is
    // what the page's query renders after it (none: the page refused, so those keys have no baseline).
    void TakeLaterRead(const KeptValues& later, const std::optional<QString>& rendered);
    bool Active() const { return baseline_.has_value() && replied_; }
    // A reply of the load was kept.
    bool Replied() const { return replied_; }
    // The query to send for the rendered one.
    QString Untouched(const QString& rendered) const;
    // The device took sent (made of rendered): it now holds those texts.
    void TakeSent(const QString& rendered, const QString& sent);

    // The keys the page looked up during its last load, in order.
    const QStringList& ReadKeys() const { return read_; }
    bool Reported(const QString& key) const { return Find(key) != nullptr; }

private:
    const QString* Find(const QString& key) const;

    bool recording_ = false;
    bool replied_ = false;
    QueryPairs device_;  // first occurrence of each key
    QStringList read_;
    QStringList rendered_;
    std::optional<QueryPairs> baseline_;
};

}  // namespace setup
