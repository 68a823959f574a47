/*
 * Settles at release whether a press was a tap or a page swipe, changes the caller's index at once
 * and then slides the page node to the matching offset.
 */
#include "PageSwipe.h"

namespace {
constexpr float kThreshold = 20.0f;
constexpr float kOvershoot = 50.0f;

void runSlide(eng::Node* page, float firstTime, float overshoot, float targetX, const std::function<void()>& done) {
    const float y = page->getPositionY();
    const eng::Vec2 target{targetX, y};
    page->runAction(eng::Sequence::create(eng::MoveTo::create(firstTime, eng::Vec2{targetX + overshoot, y}),
                                          eng::EaseSineInOut::create(eng::MoveTo::create(0.2f, target)),
                                          eng::CallFunc::create(done)));
}
}  // namespace

PageSwipe::Result PageSwipe::swipe(eng::Node* ndPage, float d, int pages, int pageWidth, int& pageIndex,
                                   bool& bPageMove, const std::function<void()>& onFinish) {
    if (d >= -kThreshold && d <= kThreshold) return Result::Tap;
    const bool previous = d < -kThreshold;   // the finger moved right
    const float dir = previous ? kOvershoot : -kOvershoot;
    const bool allowed = !bPageMove && (previous ? pageIndex > 0 : pageIndex < pages - 1);
    if (allowed) {
        bPageMove = true;
        pageIndex += previous ? -1 : 1;
    }
    // With no page node there is no slide to run onFinish at its end, so an accepted swipe calls
    // it here; otherwise the caller's bPageMove would stay set and refuse later swipes.
    if (!ndPage) {
        if (allowed) onFinish();
        return allowed ? Result::Moved : Result::Bounced;
    }
    // At a width of 1024, a forward swipe to index 2 runs to -2098 and eases back to -2048. A
    // refused swipe left the index alone, so the same formula returns to the current page.
    const float targetX = static_cast<float>(-pageIndex * pageWidth);
    runSlide(ndPage, allowed ? 0.5f : 0.2f, dir, targetX, onFinish);
    return allowed ? Result::Moved : Result::Bounced;
}
