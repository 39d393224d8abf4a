#include "plugin/framework/kept_values.h"

#include <QUrl>

#include <map>
#include <vector>

namespace setup {

QueryPairs SplitQuery(const QString& query) {
    QueryPairs pairs;
    for (const QString& piece : query.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype at = piece.indexOf(u'=');
        if (at < 0)
            pairs.emplace_back(piece, QString());
        else
            pairs.emplace_back(piece.left(at), piece.mid(at + 1));
    }
    return pairs;
}

void KeptValues::BeginLoad() {
    Forget();
    recording_ = true;
}

void KeptValues::Forget() {
    recording_ = false;
    replied_ = false;
    device_.clear();
    read_.clear();
    baseline_.reset();
}

void KeptValues::TakeReply(const QString& text) {
    replied_ = true;
    for (auto& pair : SplitQuery(text))
        if (!Find(pair.first)) device_.push_back(std::move(pair));
}

void KeptValues::NoteRead(const QString& key) {
    if (recording_ && !read_.contains(key)) read_.push_back(key);
}

const QString* KeptValues::Find(const QString& key) const {
    for (const auto& [k, v] : device_)
        if (k == key) return &v;
    return nullptr;
}

QString KeptValues::Untouched(const QString& rendered) const {
    if (!Active()) return rendered;
    // Only the pairs that change are rewritten: the rest of the query (empty
    // pieces, a closing "&") stays as the page wrote it.
    std::map<QString, int> seen;
    QStringList pieces = rendered.split(u'&');
    std::vector<bool> dropped(static_cast<size_t>(pieces.size()), false);
    bool changed = false;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const qsizetype at = pieces[i].indexOf(u'=');
        if (pieces[i].isEmpty() || at < 0) continue;
        const QString key = pieces[i].left(at);
        const QString value = pieces[i].mid(at + 1);
        // The n-th pair of a key is matched with the baseline's n-th of that key.
        const int n = seen[key]++;
        const QString* base = nullptr;
        int m = 0;
        for (const auto& pair : *baseline_)
            if (pair.first == key && m++ == n) {
                base = &pair.second;
                break;
            }
        // Edited, not the device's, or worked out anew at every save.
        if (!base || *base != value || !read_.contains(key) || rendered_.contains(key)) continue;
        const QString* device = Find(key);
        if (!device) {
            // Looked for, not reported, not edited: the page has no value of the device's to send.
            dropped[static_cast<size_t>(i)] = true;
            changed = true;
            continue;
        }
        // A page that sends a text percent-encoded sends the device's text that way.
        const bool encoded = QUrl::fromPercentEncoding(value.toUtf8()) == *device;
        if (n == 0 && !encoded && value != *device) {
            pieces[i] = key + u'=' + *device;
            changed = true;
        }
    }
    if (!changed) return rendered;
    QStringList kept;
    for (qsizetype i = 0; i < pieces.size(); ++i)
        if (!dropped[static_cast<size_t>(i)]) kept.push_back(pieces[i]);
    return kept.join(u'&');
}

void KeptValues::TakeSent(const QString& rendered, const QString& sent) {
    if (!Active()) return;
    baseline_ = SplitQuery(rendered);
    for (auto& [key, value] : SplitQuery(sent)) {
        bool found = false;
        for (auto& [k, v] : device_)
            if (k == key) {
                v = value;
                found = true;
                break;
            }
        if (!found) device_.emplace_back(key, value);
    }
}

}  // namespace setup
