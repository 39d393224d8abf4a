#pragma once
// A record whose fields belong together (an account, a network share) merged
// as one unit: the fields are named once per record type, as a tuple of
// member pointers, and the same two questions are asked of every such record.

#include <tuple>

namespace nvr {

// The fields mine changed from base, put over theirs.
template <class T, class... Fields>
T FieldEditsOver(const T& mine, const T& base, const T& theirs, const std::tuple<Fields T::*...>& fields) {
    T merged = theirs;
    std::apply(
        [&](auto... field) {
            ((mine.*field != base.*field ? void(merged.*field = mine.*field) : void()), ...);
        },
        fields);
    return merged;
}

// Another writer changed a field that mine left as base: the record cannot take both writes.
template <class T, class... Fields>
bool FieldChangedBeside(const T& mine, const T& base, const T& theirs,
                        const std::tuple<Fields T::*...>& fields) {
    return std::apply(
        [&](auto... field) { return ((mine.*field == base.*field && theirs.*field != base.*field) || ...); },
        fields);
}

// Any of the fields differs between a and b.
template <class T, class... Fields>
bool FieldsDiffer(const T& a, const T& b, const std::tuple<Fields T::*...>& fields) {
    return std::apply([&](auto... field) { return ((a.*field != b.*field) || ...); }, fields);
}

}  // namespace nvr
