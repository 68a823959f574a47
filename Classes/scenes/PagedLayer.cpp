/*
 * Keeps the current page in pageIndex and derives from it both the page node's x, -pageIndex *
 * pageWidth, and the place of the marker dot. loadPages has to run before addPageDots and
 * swipePage, because it loads the layout and sets the width and index they use.
 */
#include "PagedLayer.h"

#include <algorithm>

#include "GameData.h"
#include "NodeUtil.h"

namespace {
constexpr float kDotCentre = 512, kDotStep = 30, kDotY = 240;
}  // namespace

// Centres the row on 512: three pages give 482, 512 and 542, two give 497 and 527.
float PagedLayer::dotX(int page) const { return kDotCentre - kDotStep * (pageCount_ - 1) / 2 + kDotStep * page; }

void PagedLayer::loadPages(const std::string& layout, int page) {
    pageWidth = static_cast<int>(GameData::getInstance()->screenSize.width);
    bTouchPage = false;
    bPageMove = false;
    pressIndex = -1;
    pageIndex = std::clamp(page, 0, pageCount_ - 1);
    loadRoot(layout);
    if (eng::Node* pages = findInRoot("ndPage"))
        pages->setPosition(static_cast<float>(-pageIndex * pageWidth), pages->getPositionY());
}

void PagedLayer::addPageDots() {
    for (int j = 0; j < pageCount_; ++j) addFrameSprite(rootNode, "img/pt1.png", eng::Vec2{dotX(j), kDotY}, 1);
    addFrameSprite(rootNode, "img/pt.png", eng::Vec2{dotX(pageIndex), kDotY}, 1, "pt");
}

PageSwipe::Result PagedLayer::swipePage(float x) {
    const int before = pageIndex;
    // bPageMove stays set until the slide ends and calls pageMoveFinish, so a second swipe in
    // between bounces.
    const auto result = PageSwipe::swipe(findInRoot("ndPage"), touchStartX - x, pageCount_, pageWidth, pageIndex,
                                         bPageMove, [this] { pageMoveFinish(); });
    if (result == PageSwipe::Result::Moved && before != pageIndex) pagePtColor();
    return result;
}

void PagedLayer::pagePtColor() {
    if (eng::Node* pt = findInRoot("pt")) pt->setPosition(dotX(pageIndex), kDotY);
}

void PagedLayer::pageMoveFinish() { bPageMove = false; }
