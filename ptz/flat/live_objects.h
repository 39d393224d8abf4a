#pragma once
// The objects of one kind that the flat functions created and have not
// released yet, under a lock, so that any other pointer is refused instead of
// used. The lock covers the lookup only: an object is used by one thread at a
// time, and calls on different objects do not wait for each other.

#include <exception>
#include <mutex>
#include <set>

namespace ptz::flat {

template <class T>
class LiveObjects {
public:
    // Adds a new object; null (and nothing kept) when out of memory.
    template <class Make>
    T* Create(Make make) {
        T* object = nullptr;
        try {
            object = make();
            if (object == nullptr) return nullptr;
            std::lock_guard<std::mutex> lock(mutex_);
            objects_.insert(object);
        } catch (const std::exception&) {  // out of memory, or no thread for the keep-alive
            delete object;
            return nullptr;
        }
        return object;
    }

    // Deletes *slot when this set holds it, and sets *slot to null.
    void Release(T** slot) {
        if (slot == nullptr || *slot == nullptr) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (objects_.erase(*slot) == 0) return;
        }
        delete *slot;
        *slot = nullptr;
    }

    bool Contains(const T* object) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return object != nullptr && objects_.count(const_cast<T*>(object)) != 0;
    }

    // call(*object) for a live object, else failure.
    template <class Result, class Call>
    Result With(T* object, Result failure, Call call) const {
        return Contains(object) ? call(*object) : failure;
    }
    template <class Call>
    void With(T* object, Call call) const {
        if (Contains(object)) call(*object);
    }

private:
    mutable std::mutex mutex_;
    std::set<T*> objects_;
};

}  // namespace ptz::flat
