#pragma once
// A reply's pairs with each key's first place indexed, so that a lookup costs
// the same in a reply of ten keys or of the largest a device may send. Copies
// share the pairs until one of them changes.

#include "plugin/framework/setup_interface.h"

#include <QHash>
#include <QString>

#include <memory>

namespace setup {

class IndexedPairs {
public:
    IndexedPairs() = default;
    // Every pair of pairs, in order; a key's first occurrence is the one found.
    explicit IndexedPairs(QueryPairs pairs);

    // key's first value; null without one.
    const QString* Find(const QString& key) const;
    bool Contains(const QString& key) const { return data_ && data_->at.contains(key); }
    // Adds a pair; a key held already keeps its first value.
    void Add(QString key, QString value);
    // Sets key's first value, adds it, or (value null) removes its first pair.
    void Put(const QString& key, const QString* value);
    const QueryPairs& Pairs() const;
    void Clear() { data_.reset(); }

private:
    struct Data {
        QueryPairs pairs;
        QHash<QString, size_t> at;
    };
    // The pairs to change: this copy's own.
    Data& Own();

    std::shared_ptr<Data> data_;
};

}  // namespace setup
