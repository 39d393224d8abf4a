/*
 * Merges a dialog's edits onto a row the device may have changed meanwhile, and tells the user
 * when the write cannot go. Open records the row twice, as the device's texts and as the dialog
 * renders them; Edit and Delete read the row again through the stored callback and compare with
 * these. Edit leaves the field merge to kept_, which takes its text from last_, so ReadNow has to
 * run first. After a conflict, Rebase makes the device's present row the base for the next try.
 * OwnerRowRead builds such a callback, and NumberedRowFields can pick its row out of a numbered
 * reply.
 */
#include "plugin/framework/dialog_write.h"

#include "platform/ui/prompts.h"
#include "plugin/framework/main_dialog.h"
#include "plugin/framework/unit_text.h"

#include <QCheckBox>
#include <QHash>

#include <algorithm>

namespace setup {

namespace {

// Puts split pairs back into one text for Rebase, in their order and without encoding anything, so
// the device's texts stay as they were.
QString DialogPairsText(const QueryPairs& pairs) {
    QStringList pieces;
    for (const auto& [key, value] : pairs)
        pieces.push_back(key + u'=' + value);
    return pieces.join(u'&');
}

// The keys whose texts differ between two reads of the row (one left out counts).
QStringList DialogChangedKeys(const QueryPairs& was, const QueryPairs& now) {
    QStringList keys;
    // The first pass finds changed and missing keys, the second the new ones: from "a=1&b=2" to
    // "a=1&c=3" the result is b, then c.
    for (const auto& [key, value] : was) {
        const QString* held = DialogValue(now, key);
        if (!held || *held != value) keys.push_back(key);
    }
    for (const auto& [key, value] : now)
        if (!DialogValue(was, key) && !keys.contains(key)) keys.push_back(key);
    return keys;
}

}  // namespace

// The first pair with the key wins. The result points into pairs, so it must not be used after
// pairs is changed or destroyed.
const QString* DialogValue(const QueryPairs& pairs, const QString& key) {
    for (const auto& [k, v] : pairs)
        if (k == key) return &v;
    return nullptr;
}

void DialogWrite::Open(const QString& held, const QString& rendered, DialogReadAgain again,
                       QStringList looked) {
    again_ = std::move(again);
    // Two bases are kept because a dialog may render a value differently from the device. If the
    // device wrote "n=08" and the dialog renders "n=8", comparing the rendering with shown_ would
    // take an untouched field for an edit. So shown_ serves to find the device's changes and
    // baseline_ the user's.
    shown_ = SplitQuery(held);
    baseline_ = SplitQuery(rendered);
    if (looked.isEmpty())
        for (const auto& pair : shown_)
            looked.push_back(pair.first);
    looked_ = std::move(looked);
    kept_.BeginLoad();
    // The read is made by ReadNow; the merge takes its text from there.
    kept_.TakeReply(held, [this]() -> std::optional<QString> {
        // The callback uses this object's last_, so the object must stay in place for as long as
        // kept_ may call it.
        if (!last_ || last_->kind == DialogRead::Kind::Failed) return std::nullopt;
        return last_->pairs;
    });
    for (const QString& key : looked_)
        kept_.NoteRead(key);
    kept_.EndLoad();
    kept_.SetBaseline(rendered);
}

// Stores the read in last_ for the merge and also returns it. Without a callback, or with a
// garbled text, the result is none, as for a failed read; a row that is gone is a valid result and
// is passed on.
std::optional<DialogRead> DialogWrite::ReadNow() {
    last_ = again_ ? again_() : DialogRead{};
    if (last_->kind == DialogRead::Kind::Failed) return std::nullopt;
    if (last_->kind == DialogRead::Kind::Held && ReplyGarbled(last_->pairs)) return std::nullopt;
    return last_;
}

// The outcome starts as ReadFailed, so each early return that sets nothing else reports that.
// Example: the row was "a=1&b=2", the user sets a to 5 and the device meanwhile holds b=7. Then
// edited is {a}, changed is {b}, there is no conflict, and the query carries a=5 and b=7.
DialogWrite::Result DialogWrite::Edit(const QString& rendered) {
    Result result;
    const std::optional<DialogRead> read = ReadNow();
    if (!read) return result;
    result.held = SplitQuery(read->pairs);
    result.changed = DialogChangedKeys(shown_, result.held);
    for (const auto& [key, value] : SplitQuery(rendered)) {
        // A key counts as edited only if the dialog looked it up and its first rendering had it;
        // without a base there is nothing to compare with.
        const QString* base = DialogValue(baseline_, key);
        if (looked_.contains(key) && base && *base != value) result.edited.push_back(key);
    }
    // Widens an edit to the whole group. If x and y belong together, the user changed x and the
    // device changed y, both keys end up in both lists, so the two changes are seen to meet.
    // Groups the user did not touch stay as they are, and the device's change to them is simply
    // taken over.
    for (const QStringList& group : groups_) {
        const auto any = [&group](const QStringList& keys) {
            return std::any_of(group.begin(), group.end(),
                               [&keys](const QString& key) { return keys.contains(key); });
        };
        if (!any(result.edited)) continue;
        for (const QString& key : group) {
            if (!result.edited.contains(key)) result.edited.push_back(key);
            if (any(result.changed) && !result.changed.contains(key)) result.changed.push_back(key);
        }
    }
    // Checked after the lists are filled, so a Gone result still carries the edited keys.
    if (read->kind == DialogRead::Kind::Gone) {
        result.outcome = Outcome::Gone;
        return result;
    }
    // A row merges field by field: each field the dialog looked up is a unit of its own, keys that are
    // one field one unit.
    std::vector<KeptGroup> fields;
    for (const QStringList& group : groups_)
        fields.push_back({group, {}});
    for (const QString& key : looked_)
        if (std::none_of(groups_.begin(), groups_.end(),
                         [&key](const QStringList& group) { return group.contains(key); }))
            fields.push_back({{key}, {}});
    kept_.KeepGroups(fields, {});
    // The outcome is still ReadFailed here, so a merge that cannot take the reply is reported like
    // a failed read.
    if (!kept_.ReadAgainNow(rendered)) return result;
    std::vector<KeptConflict> conflicts;
    result.query = kept_.Untouched(rendered, &conflicts);
    // A field both changed, to anything but the same value.
    const bool conflict = !conflicts.empty();
    result.outcome = conflict ? Outcome::Conflict : Outcome::Write;
    if (conflict) {
        // A conflict carries no query, so a caller cannot send a half-decided merge by mistake.
        result.query.clear();
        return result;
    }
    // A field of keys together goes whole as the user left it.
    QStringList pieces = result.query.split(u'&');
    const QueryPairs mine = SplitQuery(rendered);
    // The merge may have kept the device's text for a group member the user did not change. If the
    // user moved x from 10 to 30 and left y, the y piece is replaced by the dialog's own y as
    // well. Keys the merge left out are not added here.
    for (QString& piece : pieces) {
        const QString key = piece.section(u'=', 0, 0);
        if (!result.edited.contains(key)) continue;
        if (const QString* value = DialogValue(mine, key)) piece = key + u'=' + *value;
    }
    result.query = pieces.join(u'&');
    return result;
}

// A delete has no fields to merge, so one changed key is enough for a conflict. The query stays
// empty in every outcome.
DialogWrite::Result DialogWrite::Delete() {
    Result result;
    const std::optional<DialogRead> read = ReadNow();
    if (!read) return result;
    result.held = SplitQuery(read->pairs);
    if (read->kind == DialogRead::Kind::Gone) {
        result.outcome = Outcome::Gone;
        return result;
    }
    result.changed = DialogChangedKeys(shown_, result.held);
    result.outcome = result.changed.isEmpty() ? Outcome::Write : Outcome::Conflict;
    return result;
}

// Example: the user typed B and the device now holds C. The base gets C, so the B still in the
// dialog counts as an edit next time, while C no longer counts as a change by the device. The next
// Edit then writes B unless the device changes the field again.
void DialogWrite::Rebase(const Result& conflict, const QString& rendered) {
    // The user's edits stay edits of the device's values; the rest renders the device's values now.
    QueryPairs base = SplitQuery(rendered);
    for (auto& [key, value] : base)
        if (conflict.edited.contains(key))
            if (const QString* held = DialogValue(conflict.held, key)) value = *held;
    // Open takes the callback and the keys by value, so both are copied before it assigns to the
    // members. It leaves groups_ alone, so groups declared with Together stay in force.
    Open(DialogPairsText(conflict.held), DialogPairsText(base), again_, looked_);
}

DialogReadAgain OwnerRowRead(CMainDialog& owner, const QString& path, const QString& query,
                             std::function<std::optional<QString>(const QString& reply)> row) {
    // Owner is held by reference and must outlive the returned callback; path and query are
    // copied. A failed request, a refused reply and a garbled text all give Failed. Gone is
    // concluded only from a reply that passed these checks, since otherwise a bad connection would
    // look like a deleted row.
    return [&owner, path, query, row = std::move(row)]() -> DialogRead {
        if (!owner.ReadAgain(path, query)) return {};
        const QString text = QString::fromWCharArray(owner.ReplyText());
        if (!owner.ReplyAccepted(SetupReply(owner.ReplyText()))) return {};
        if (ReplyGarbled(text)) return {};
        const std::optional<QString> fields = row(text);
        if (!fields) return {DialogRead::Kind::Gone, {}};
        return {DialogRead::Kind::Held, *fields};
    };
}

std::optional<QString> NumberedRowFields(const QString& reply, const QString& prefix, const QString& id,
                                         const QStringList& suffixes) {
    // Indexed once: a long list costs one pass, not one per row.
    QHash<QString, QString> pairs;
    for (auto& [key, text] : SplitQuery(reply))
        if (!pairs.contains(key)) pairs.insert(key, text);  // the first occurrence is the device's
    const auto value = [&](const QString& key) -> std::optional<QString> {
        const auto at = pairs.constFind(key);
        if (at == pairs.constEnd()) return std::nullopt;
        return *at;
    };
    // A missing count is read from an empty text. Rows are numbered from 1, and rows beyond the
    // count are ignored even if the reply has them.
    const int rows = TextToInt(value(prefix + QStringLiteral("_count")).value_or(QString()));
    for (int n = 1; n <= rows; ++n) {
        const QString row = prefix + QString::number(n);
        // A row without an id key gives none here, which differs from any id, even an empty one.
        if (value(row + QStringLiteral("_id")) != id) continue;
        // The row number is dropped from the names: with prefix "user", id "7" and suffix "_name",
        // "user2_id=7&user2_name=x" gives "user_name=x". A row that has none of the suffixes gives
        // an empty text, not none, so it still counts as present.
        QStringList fields;
        for (const QString& suffix : suffixes)
            if (const std::optional<QString> text = value(row + suffix))
                fields.push_back(prefix + suffix + u'=' + *text);
        return fields.join(u'&');
    }
    return std::nullopt;
}

void TellDialogOutcome(QWidget* dialog, const CMainDialog& owner, const QString& row, const QString& confirm,
                       const std::vector<DialogField>& fields, const DialogWrite::Result& result,
                       bool deleting, const QString& again) {
    using Outcome = DialogWrite::Outcome;
    const QString title = QStringLiteral("Message");
    constexpr unsigned kWarning = ui::kMbOk | ui::kMbIconWarning;
    switch (result.outcome) {
        case Outcome::Write:
            return;
        case Outcome::ReadFailed:
            ShowMessageBox(dialog, title, owner.SaveFailedText(),
                           QStringLiteral("The device's settings could not be read before the write. "
                                          "Nothing was sent."),
                           kWarning);
            return;
        case Outcome::Gone:
            // The row the user wanted deleted is already gone, so there is nothing to tell.
            if (deleting) return;
            ShowMessageBox(
                dialog, title,
                QStringLiteral("Another client deleted %1 on the device meanwhile. Nothing was saved.")
                    .arg(row),
                !again.isEmpty() ? again
                                 : QStringLiteral("Your entries stay in the dialog, but %1 can no longer be "
                                                  "changed. Cancel the dialog to see the device's list; to "
                                                  "keep your entries, add it again.")
                                       .arg(row),
                kWarning);
            return;
        case Outcome::Conflict:
            break;
    }
    QStringList told;
    for (const DialogField& field : fields) {
        // The user's edits the device holds otherwise are marked until the next conflict or the close.
        const bool both =
            !deleting && result.edited.contains(field.key) && result.changed.contains(field.key);
        // Runs before unchanged fields are skipped, because passing false also takes away a mark
        // left by an earlier conflict.
        for (QWidget* control : field.controls)
            ShowConflictMark(control, both);
        if (!result.changed.contains(field.key)) continue;
        const QString* held = DialogValue(result.held, field.key);
        // A box says its own caption: the line says only whether it is ticked.
        const bool box = field.controls.size() == 1 && qobject_cast<const QCheckBox*>(field.controls.front());
        // The order matters: a key the device no longer has is "none" before anything is
        // converted, a lone check box reads as on or off, other controls give their own wording,
        // and only a field without controls uses its text function or the raw text.
        const QString now = !held ? QStringLiteral("none")
                            : box ? (TextToInt(*held) != 0 ? QStringLiteral("on") : QStringLiteral("off"))
                            : !field.controls.empty()
                                ? UnitShownText(field.controls, {field.key}, result.held)
                            : field.text ? field.text(*held)
                                         : *held;
        told.push_back(field.label + QStringLiteral(": now ") + now);
    }
    if (deleting) {
        ShowMessageBox(
            dialog, title,
            QStringLiteral("Another client changed %1 on the device meanwhile. Nothing was deleted.")
                .arg(row),
            told.join(u'\n') + QStringLiteral("\n\nDelete it again to delete it as the device holds it now."),
            kWarning);
        return;
    }
    ShowMessageBox(
        dialog, title,
        QStringLiteral("Another client changed %1 on the device meanwhile. Nothing was saved.").arg(row),
        told.join(u'\n') + QStringLiteral("\n\n") +
            (!again.isEmpty() ? again
                              : QStringLiteral("Your entries stay in the dialog; the other fields show the "
                                               "device's values now. Press %1 again to write your entries "
                                               "over the device's.")
                                    .arg(confirm)),
        kWarning);
}

}  // namespace setup
