#pragma once
// The window (or canvas) as the game sees it. With the fixed-width policy the visible area is the
// design width (1024) wide and design width x frame height / frame width high, origin (0, 0), fixed
// when the design resolution is set: a later resize letterboxes the same area into the framebuffer.
#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace eng {

enum class ResolutionPolicy { FIXED_WIDTH = 4 };

class GLView : public Ref {
public:
    // Asks the running backend for a view; without one (headless) a view of that frame size.
    static GLView* createWithRect(const std::string& title, const Rect& rect, float frameZoom = 1);
    static GLView* create(const Size& frameSize);           // a plain view (headless, tests)
    // Installed by a backend so that createWithRect makes its window.
    static std::function<GLView*(const std::string& title, const Rect& rect, float frameZoom)> factory;

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return design_; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const { return Vec2::ZERO; }
    void setFrameSize(const Size& points);                  // the window in points
    Size getFrameSize() const { return frame_; }
    void setFramebufferSize(const Size& pixels);            // high-DPI: more pixels than points
    Size getFramebufferSize() const { return framebuffer_; }
    float getContentScaleFactor() const { return 1; }
    const std::string& getTitle() const { return title_; }

    // Where the visible area lands in the framebuffer (pixels, origin bottom-left), centred with bars
    // on the two sides that are too long.
    Rect getViewportInPixels() const;
    // A point of the window (points, origin top-left, y down) in design units of the visible area.
    Vec2 frameToDesign(const Vec2& framePoint) const;

    virtual void swapBuffers() {}
    virtual bool isOpen() const { return true; }

protected:
    GLView() = default;
    std::string title_;

private:
    Size frame_{1024, 576};
    Size framebuffer_{1024, 576};
    Size design_{1024, 768};
    Size visible_;                                          // fixed by setDesignResolutionSize
    bool designSet_ = false;
};

}  // namespace eng
