/*
 * Adds up elapsed time and pays it out in whole intervals, carrying the remainder to the next
 * call; the first call after a reset only sets the starting point and grants one frame.
 */
#include "engine/platform/Platform.h"

namespace eng {

int FrameClock::framesDue(double now) {
    if (!started_) {
        started_ = true;
        last_ = now;
        accumulator_ = 0;
        return 1;
    }
    double passed = now - last_;
    last_ = now;
    // A clock that steps back counts as no time passed.
    if (passed < 0) passed = 0;
    accumulator_ += passed;
    int frames = static_cast<int>(accumulator_ / interval_);
    accumulator_ -= frames * interval_;
    if (frames > maxCatchUp_) {                             // a stall: drop the time, do not fast-forward
        frames = maxCatchUp_;
        accumulator_ = 0;
    }
    return frames;
}

double FrameClock::secondsUntilDue(double now) const {
    if (!started_) return 0;
    const double passed = now - last_ > 0 ? now - last_ : 0;
    const double left = interval_ - (accumulator_ + passed);
    return left > 0 ? left : 0;
}

}  // namespace eng
