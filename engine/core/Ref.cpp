/*
 * Implements the reference count, a tally of live objects and the pool of postponed releases.
 */
#include "engine/core/Ref.h"

#include <algorithm>
#include <cassert>

namespace eng {

namespace {
size_t gLive = 0;
}

Ref::Ref() { ++gLive; }

Ref::~Ref() { --gLive; }

size_t Ref::liveObjectCount() { return gLive; }

void Ref::retain() {
    assert(refCount_ > 0 && "retain of a deleted object");
    ++refCount_;
}

void Ref::release() {
    assert(refCount_ > 0 && "release of a deleted object");
    // The object may be gone after this line, so nothing here may touch a member afterwards.
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance()->addObject(this);
    return this;
}

AutoreleasePool* AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return &pool;
}

// The pool takes no count of its own; an object added twice is released twice.
void AutoreleasePool::addObject(Ref* object) { objects_.push_back(object); }

void AutoreleasePool::clear() {
    // A destructor may autorelease more objects; they are drained in the same call.
    while (!objects_.empty()) {
        std::vector<Ref*> batch;
        // Swapping first lets destructors add to objects_ without disturbing the loop over the
        // batch.
        batch.swap(objects_);
        for (Ref* r : batch) r->release();
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace eng
