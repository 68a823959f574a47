// The swipe paging the round and stage selections share: only the release decides; a page change
// overshoots by 50 points and settles, a refused swipe nudges 50 points and springs back.
#pragma once

#include <functional>

#include "engine/eng.h"

struct PageSwipe {
    enum class Result { Tap, Moved, Bounced };

    // d = x of the press minus x of the release. Changes pageIndex and bPageMove as the swipe asks;
    // onFinish runs at the end of every animation started here. Result::Tap when |d| <= 20.
    static Result swipe(eng::Node* ndPage, float d, int pages, int pageWidth, int& pageIndex, bool& bPageMove,
                        const std::function<void()>& onFinish);
};
