#pragma once
// A reply's pairs, a key's first only, each key's place indexed, so that a
// lookup costs the same in a reply of ten keys or of the largest a device may
// send. Copies share the pairs until one of them changes.

#include "plugin/framework/setup_interface.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>

namespace setup {

class IndexedPairs {
public:
    IndexedPairs() = default;
    // The first pair of each key of pairs, in order.
    explicit IndexedPairs(QueryPairs pairs);

    // key's value; null without one.
    const QString* Find(const QString& key) const;
    bool Contains(const QString& key) const { return data_ && data_->at.contains(key); }
    // Adds a pair unless its key is held: whether it did.
    bool Add(QString key, QString value);
    // Room for count more pairs.
    void Reserve(size_t count);
    // Sets key's value, adds it, or (value null) removes it.
    void Put(const QString& key, const QString* value);
    // Removes keys' pairs, in one pass however many.
    void Remove(const QSet<QString>& keys);
    const QueryPairs& Pairs() const;
    void Clear() { data_.reset(); }

private:
    struct Data {
        QueryPairs pairs;
        QHash<QString, size_t> at;  // a key's place in pairs, from 1
    };
    // The pairs to change: this copy's own.
    Data& Own();

    std::shared_ptr<Data> data_;
};

}  // namespace setup
