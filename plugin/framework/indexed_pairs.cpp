/*
 * Keeps pairs in a vector for their order and a hash from key to place for lookup, both in one
 * shared block. Methods that change pairs go through Own first, which makes or separates the
 * block, so other copies keep their contents. Places count from 1, leaving 0 to mean that a key is
 * absent.
 */
#include "plugin/framework/indexed_pairs.h"

namespace setup {

IndexedPairs::IndexedPairs(QueryPairs pairs) {
    Data& data = Own();
    data.at.reserve(static_cast<qsizetype>(pairs.size()));
    data.pairs.reserve(pairs.size());
    for (auto& [key, value] : pairs)
        Add(std::move(key), std::move(value));
}

const QString* IndexedPairs::Find(const QString& key) const {
    if (!data_) return nullptr;
    const auto at = data_->at.constFind(key);
    return at == data_->at.cend() ? nullptr : &data_->pairs[*at - 1].second;
}

const QueryPairs& IndexedPairs::Pairs() const {
    static const QueryPairs none;
    return data_ ? data_->pairs : none;
}

IndexedPairs::Data& IndexedPairs::Own() {
    // Copying the block keeps each pair's place, so a place read before this call, as in Put,
    // still holds after it.
    if (!data_)
        data_ = std::make_shared<Data>();
    else if (data_.use_count() > 1)
        data_ = std::make_shared<Data>(*data_);
    return *data_;
}

void IndexedPairs::Reserve(size_t count) {
    Data& data = Own();
    data.pairs.reserve(data.pairs.size() + count);
    data.at.reserve(static_cast<qsizetype>(data.pairs.size() + count));
}

bool IndexedPairs::Add(QString key, QString value) {
    Data& data = Own();
    // One lookup: a key not held yet gets place 0, then its own.
    size_t& place = data.at[key];
    if (place) return false;
    data.pairs.emplace_back(std::move(key), std::move(value));
    // The size after appending is the place: the third pair gets 3 and sits at index 2.
    place = data.pairs.size();
    return true;
}

void IndexedPairs::Put(const QString& key, const QString* value) {
    const size_t place = data_ ? data_->at.value(key) : 0;
    if (!place) {
        if (value) Add(key, *value);
        return;
    }
    Data& data = Own();
    if (value) {
        data.pairs[place - 1].second = *value;
        return;
    }
    Remove({key});
}

void IndexedPairs::Remove(const QSet<QString>& keys) {
    if (!data_) return;
    QueryPairs kept;
    kept.reserve(data_->pairs.size());
    // Rebuilding renumbers the index: with the first of three pairs removed, places 2 and 3 become
    // 1 and 2.
    for (const auto& pair : data_->pairs)
        if (!keys.contains(pair.first)) kept.push_back(pair);
    // The places after a removed pair move up.
    *this = IndexedPairs(std::move(kept));
}

}  // namespace setup
