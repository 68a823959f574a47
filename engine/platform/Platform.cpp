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

}  // namespace eng
