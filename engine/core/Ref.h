#pragma once
// Ownership by intrusive reference count. An object starts with a count of 1 held by whoever made
// it; create() hands that count to the autorelease pool, which drops it at the end of the frame, so
// an object nobody retained by then is deleted. Parents retain their children, containers what they
// hold, and RefPtr whatever it points at.
#include <cstddef>
#include <utility>
#include <vector>

namespace eng {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();                                         // deletes the object when the count reaches 0
    Ref* autorelease();                                     // one release at the next pool drain
    unsigned getReferenceCount() const { return refCount_; }

    static size_t liveObjectCount();                        // every Ref not yet deleted (leak checks)

protected:
    Ref();

private:
    unsigned refCount_ = 1;
};

class AutoreleasePool {
public:
    static AutoreleasePool* getInstance();
    void addObject(Ref* object);
    void clear();                                           // releases everything added so far
    size_t size() const { return objects_.size(); }
    bool contains(const Ref* object) const;

private:
    std::vector<Ref*> objects_;
};

// A retaining pointer: copies retain, the destructor releases.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }         // NOLINT: implicit on purpose
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~RefPtr() { if (p_) p_->release(); }
    RefPtr& operator=(const RefPtr& o) { reset(o.p_); return *this; }
    RefPtr& operator=(RefPtr&& o) noexcept { if (this != &o) { if (p_) p_->release(); p_ = o.p_; o.p_ = nullptr; } return *this; }
    RefPtr& operator=(T* p) { reset(p); return *this; }

    void reset(T* p = nullptr) {
        if (p) p->retain();
        if (p_) p_->release();
        p_ = p;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    operator T*() const { return p_; }                     // NOLINT: reads like a plain pointer

private:
    T* p_ = nullptr;
};

}  // namespace eng
