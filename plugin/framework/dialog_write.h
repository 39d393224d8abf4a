#pragma once
// A dialog's write through the read. A dialog, or an editor's action on one row the device holds (an
// account, a region, a rule, a preset), writes only after reading the row again just before: the fields
// the user left go as the device holds them then, the fields the user changed as the user left them.
// A field both changed (to different values), a row the user edits that the device deleted, and a row
// the user deletes that the device changed are conflicts: nothing is written, the user is told what the
// device holds now, and the next try is judged against that. A read that fails writes nothing either.
// The fields merge as a page's keys do (kept_values.h): the device's texts byte for byte, a key it left
// out unsent.

#include "plugin/framework/kept_values.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace setup {

class CMainDialog;

// What a read made just before a write found of the dialog's row.
struct DialogRead {
    enum class Kind { Failed, Gone, Held };
    Kind kind = Kind::Failed;
    QString pairs;  // Held: the row's fields as the device wrote them, "key=value&..."
};
using DialogReadAgain = std::function<DialogRead()>;

// A field of the row as the dialog shows it: its key, its label, and the controls that show it (the
// device's value is told as they would show it), or else how a list shows it (none: as written).
struct DialogField {
    QString key;
    QString label;
    std::vector<QWidget*> controls;
    std::function<QString(const QString&)> text;
};

class DialogWrite {
public:
    enum class Outcome { Write, Conflict, Gone, ReadFailed };
    struct Result {
        Outcome outcome = Outcome::ReadFailed;
        QString query;        // Write, for an edit: what to send
        QStringList changed;  // the fields the device changed since the dialog's base
        QStringList edited;   // an edit: the fields the user changed
        QueryPairs held;      // the row on the device now
    };

    // held: the row as the dialog showed it (the device's texts); rendered: the query the dialog renders
    // while the user has changed nothing; again: reads the row now; looked: the keys the dialog looked
    // up in held (a key it looked up that the device left out goes unsent while untouched), by
    // default every key of held.
    void Open(const QString& held, const QString& rendered, DialogReadAgain again, QStringList looked = {});
    // Keys that are one field (a rectangle's coordinates): an edit of one is an edit of all of them,
    // written as the user left them, and a change of the device's to any is a change of the field.
    void Together(const QStringList& keys) { groups_.push_back(keys); }
    // The row read now, rendered merged onto it.
    Result Edit(const QString& rendered);
    // The row read now: Write when it is as the dialog showed it.
    Result Delete();
    // After a conflict the device's row is the base: rendered is what the dialog renders now that it
    // shows the device's values in every field but the user's edits.
    void Rebase(const Result& conflict, const QString& rendered);

private:
    // Reads the row now; none when the read failed.
    std::optional<DialogRead> ReadNow();

    KeptValues kept_;
    DialogReadAgain again_;
    QueryPairs shown_;  // the row's texts the base was rendered from
    QStringList looked_;
    std::vector<QStringList> groups_;
    QueryPairs baseline_;
    std::optional<DialogRead> last_;
};

// Tells the user why a dialog's write did not go, in the dialog's words: row names the row as the user
// knows it ("the account operator"), confirm the button that writes ("OK"). A conflict lists each field
// the device changed and its value now. Nothing is told for a Write, nor for a delete of a row the
// device no longer holds. again, when given, says what the user can do after an edit's conflict or an
// edit of a row the device deleted, where the dialog's own way (its button) does not apply.
void TellDialogOutcome(QWidget* dialog, const CMainDialog& owner, const QString& row, const QString& confirm,
                       const std::vector<DialogField>& fields, const DialogWrite::Result& result,
                       bool deleting = false, const QString& again = {});

// Reads path with query through owner's client (CMainDialog::ReadAgain, judged as every read) and finds
// the dialog's row in the reply: row gives its fields, or none when the device no longer holds it.
DialogReadAgain OwnerRowRead(CMainDialog& owner, const QString& path, const QString& query,
                             std::function<std::optional<QString>(const QString& reply)> row);

// The fields of the row whose id is id in a reply's numbered list (count "<prefix>_count", rows
// "<prefix><n>_id", ...), named as a request on that row names them ("<prefix>_name"), each of suffixes
// the row has; none when no counted row has that id.
std::optional<QString> NumberedRowFields(const QString& reply, const QString& prefix, const QString& id,
                                         const QStringList& suffixes);

// The value of key in pairs; none when absent.
const QString* DialogValue(const QueryPairs& pairs, const QString& key);

}  // namespace setup
