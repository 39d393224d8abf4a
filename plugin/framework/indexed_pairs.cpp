#include "plugin/framework/indexed_pairs.h"

namespace setup {

IndexedPairs::IndexedPairs(QueryPairs pairs) : data_(std::make_shared<Data>()) {
    data_->pairs = std::move(pairs);
    data_->at.reserve(static_cast<qsizetype>(data_->pairs.size()));
    // From the last: a key's first pair is the one it keeps.
    for (size_t i = data_->pairs.size(); i-- > 0;)
        data_->at.insert(data_->pairs[i].first, i);
}

const QString* IndexedPairs::Find(const QString& key) const {
    if (!data_) return nullptr;
    const auto at = data_->at.constFind(key);
    return at == data_->at.cend() ? nullptr : &data_->pairs[*at].second;
}

const QueryPairs& IndexedPairs::Pairs() const {
    static const QueryPairs none;
    return data_ ? data_->pairs : none;
}

IndexedPairs::Data& IndexedPairs::Own() {
    if (!data_)
        data_ = std::make_shared<Data>();
    else if (data_.use_count() > 1)
        data_ = std::make_shared<Data>(*data_);
    return *data_;
}

void IndexedPairs::Add(QString key, QString value) {
    Data& data = Own();
    if (!data.at.contains(key)) data.at.insert(key, data.pairs.size());
    data.pairs.emplace_back(std::move(key), std::move(value));
}

void IndexedPairs::Put(const QString& key, const QString* value) {
    const auto at = data_ ? data_->at.constFind(key) : decltype(data_->at)::const_iterator();
    if (!data_ || at == data_->at.cend()) {
        if (value) Add(key, *value);
        return;
    }
    const size_t place = *at;
    Data& data = Own();
    if (value) {
        data.pairs[place].second = *value;
        return;
    }
    // Removed: the places after it move up, and a later pair of that key becomes its first.
    data.pairs.erase(data.pairs.begin() + static_cast<std::ptrdiff_t>(place));
    *this = IndexedPairs(std::move(data.pairs));
}

}  // namespace setup
