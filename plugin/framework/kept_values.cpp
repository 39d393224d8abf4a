#include "plugin/framework/kept_values.h"

#include <QUrl>

#include <algorithm>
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

const QString* KeptValues::BaselineValue(const QString& key) const {
    if (!baseline_) return nullptr;
    for (const auto& [k, v] : *baseline_)
        if (k == key) return &v;
    return nullptr;
}

void KeptValues::TakeLaterRead(const KeptValues& later, const std::optional<QString>& rendered) {
    const QStringList& covered = later.read_;
    for (const QString& key : covered) {
        const auto at =
            std::find_if(device_.begin(), device_.end(), [&](const auto& p) { return p.first == key; });
        if (const QString* text = later.Find(key)) {
            if (at != device_.end())
                at->second = *text;
            else
                device_.emplace_back(key, *text);
        } else if (at != device_.end()) {
            device_.erase(at);  // this reply left it out
        }
        if (!read_.contains(key)) read_.push_back(key);
    }
    replied_ = true;
    // A key's values, in order: the later rendering's for a covered key, else the earlier baseline's.
    std::map<QString, QStringList> values;
    const QueryPairs now = rendered ? SplitQuery(*rendered) : QueryPairs();
    for (const auto& [key, value] : now)
        if (covered.contains(key) || !baseline_) values[key].push_back(value);
    if (baseline_)
        for (const auto& [key, value] : *baseline_)
            if (!covered.contains(key)) values[key].push_back(value);
    QueryPairs merged;
    if (rendered) {
        std::map<QString, int> seen;
        for (const auto& pair : now) {
            const QStringList& of = values[pair.first];
            const int n = seen[pair.first]++;
            if (n < of.size()) merged.emplace_back(pair.first, of[n]);
        }
    } else if (baseline_) {
        // The page refused: a covered key has no untouched rendering, so it goes as rendered.
        for (const auto& pair : *baseline_)
            if (!covered.contains(pair.first)) merged.push_back(pair);
    }
    if (rendered || baseline_) baseline_ = std::move(merged);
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
