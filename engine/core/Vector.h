/*
 * Wraps a std::vector so that each stored entry holds one reference count. Adding retains,
 * removing releases, copying retains again and moving hands the counts over unchanged. Releases
 * may run destructors that reach back into the container, so entries are taken out before they are
 * released.
 */
#pragma once
// A std::vector of Ref pointers that retains what it holds and releases what it drops.
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace eng {

template <class T>
class Vector {
public:
    using iterator = typename std::vector<T*>::iterator;
    using const_iterator = typename std::vector<T*>::const_iterator;

    Vector() = default;
    Vector(std::initializer_list<T*> items) { for (T* p : items) pushBack(p); }
    Vector(const Vector& o) : data_(o.data_) { for (T* p : data_) p->retain(); }
    Vector(Vector&& o) noexcept : data_(std::move(o.data_)) { o.data_.clear(); }
    ~Vector() { clear(); }
    Vector& operator=(const Vector& o) {
        if (this != &o) {
            // Retaining the new items before clearing keeps alive an object that is in both
            // vectors and has no other owner.
            for (T* p : o.data_) p->retain();
            clear();
            data_ = o.data_;
        }
        return *this;
    }
    Vector& operator=(Vector&& o) noexcept {
        if (this != &o) { clear(); data_ = std::move(o.data_); o.data_.clear(); }
        return *this;
    }

    // Null is ignored, so stored pointers can be used without a check.
    void pushBack(T* p) { if (p) { p->retain(); data_.push_back(p); } }
    // The index may equal size(), which appends; a larger one is not caught.
    void insert(size_t index, T* p) { if (p) { p->retain(); data_.insert(data_.begin() + index, p); } }
    void popBack() { if (!data_.empty()) { T* p = data_.back(); data_.pop_back(); p->release(); } }
    iterator erase(iterator it) {
        // The pointer is saved because the slot is gone by the time it is released.
        T* p = *it;
        it = data_.erase(it);
        p->release();
        return it;
    }
    void erase(size_t index) { erase(data_.begin() + index); }
    // Removes the first (or every) occurrence of p.
    void eraseObject(T* p, bool all = false) {
        for (auto it = data_.begin(); it != data_.end();) {
            if (*it == p) {
                // erase returns the following element, so the loop must not advance here as well.
                it = erase(it);
                if (!all) return;
            } else {
                ++it;
            }
        }
    }
    void clear() {
        std::vector<T*> old;
        // Destructors that look at this container during the loop find it already empty.
        old.swap(data_);
        for (T* p : old) p->release();
    }
    void reserve(size_t n) { data_.reserve(n); }

    // Throws std::out_of_range for a bad index, whereas operator[], front and back do not check.
    T* at(size_t i) const { return data_.at(i); }
    T* operator[](size_t i) const { return data_[i]; }
    T* front() const { return data_.front(); }
    T* back() const { return data_.back(); }
    size_t size() const { return data_.size(); }
    bool empty() const { return data_.empty(); }
    bool contains(const T* p) const { return std::find(data_.begin(), data_.end(), p) != data_.end(); }
    long getIndex(const T* p) const {
        auto it = std::find(data_.begin(), data_.end(), p);
        return it == data_.end() ? -1 : long(it - data_.begin());
    }
    // Reordering through these iterators is fine, but assigning another pointer would bypass
    // retain and release.
    iterator begin() { return data_.begin(); }
    iterator end() { return data_.end(); }
    const_iterator begin() const { return data_.begin(); }
    const_iterator end() const { return data_.end(); }
    // The pointers are borrowed: retain one that must outlive its entry here.
    const std::vector<T*>& raw() const { return data_; }

private:
    std::vector<T*> data_;
};

}  // namespace eng
