// What the round and the stage selections share: pages of buttons side by side in the layout's
// "ndPage", one screen width apart and swiped a page at a time (PageSwipe), and a row of dots under
// them, the current page's dot drawn over its own.
#pragma once

#include <string>

#include "NuvLayer.h"
#include "PageSwipe.h"

class PagedLayer : public NuvLayer {
public:
    void pagePtColor();      // moves the current page's dot to pageIndex
    void pageMoveFinish();

    bool bTouchPage = false;
    bool bPageMove = false;
    float touchStartX = 0;
    int pageIndex = 0;
    int pressIndex = -1;
    int curRound = 0;
    int pageWidth = 1024;

protected:
    explicit PagedLayer(int pages) : pageCount_(pages) {}
    // Loads the layout and shows the given page (held to the pages there are), nothing pressed.
    void loadPages(const std::string& layout, int page);
    void addPageDots();      // in onEnter, over the scene's layout
    // A release at x of the press that began at touchStartX: Tap, or the page changed or bounced.
    PageSwipe::Result swipePage(float x);

private:
    int pageCount_;
    float dotX(int page) const;
};
