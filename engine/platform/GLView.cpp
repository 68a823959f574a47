/*
 * Relates three sizes: the window in points, the framebuffer in pixels and the visible area in
 * design units. Setting the design resolution freezes the visible area from the frame's shape at
 * that moment, so the frame size has to be set first. The viewport fits that area into the current
 * framebuffer, and touch conversion inverts the same viewport, so input matches the picture.
 */
#include "engine/platform/GLView.h"

#include <algorithm>

namespace eng {

std::function<GLView*(const std::string&, const Rect&, float)> GLView::factory;

GLView* GLView::create(const Size& frameSize) {
    auto* v = new GLView();
    v->setFrameSize(frameSize);
    v->setFramebufferSize(frameSize);
    v->autorelease();
    return v;
}

GLView* GLView::createWithRect(const std::string& title, const Rect& rect, float frameZoom) {
    if (factory) return factory(title, rect, frameZoom);
    const float zoom = frameZoom > 0 ? frameZoom : 1;
    GLView* v = create(Size(rect.size.width * zoom, rect.size.height * zoom));
    v->title_ = title;
    return v;
}

void GLView::setFrameSize(const Size& points) {
    // A size that is not positive is ignored and the old one stays, because both dimensions are
    // divisors below.
    if (points.width > 0 && points.height > 0) frame_ = points;
}

void GLView::setFramebufferSize(const Size& pixels) {
    if (pixels.width > 0 && pixels.height > 0) framebuffer_ = pixels;
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    if (width <= 0 || height <= 0) return;
    design_ = Size(width, height);
    // fixed width: the design width spans the frame, the height follows the frame's shape
    visible_ = Size(width, width * frame_.height / frame_.width);
    designSet_ = true;
}

Size GLView::getVisibleSize() const {
    if (designSet_) return visible_;
    return Size(design_.width, design_.width * frame_.height / frame_.width);
}

Rect GLView::getViewportInPixels() const {
    const Size vis = getVisibleSize();
    const float fw = framebuffer_.width, fh = framebuffer_.height;
    // The smaller ratio fits both axes: 1024 x 576 visible in a 1024 x 768 framebuffer gives scale
    // 1 and bars of 96 pixels.
    const float scale = std::min(fw / vis.width, fh / vis.height);
    const float w = vis.width * scale, h = vis.height * scale;
    return Rect((fw - w) * 0.5f, (fh - h) * 0.5f, w, h);
}

Vec2 GLView::frameToDesign(const Vec2& p) const {
    // frame points -> framebuffer pixels (y up) -> the letterboxed viewport -> design units
    const float px = p.x * framebuffer_.width / frame_.width;
    const float py = (frame_.height - p.y) * framebuffer_.height / frame_.height;
    const Rect vp = getViewportInPixels();
    const Size vis = getVisibleSize();
    // Nothing is clamped: a point over the bars comes out below 0 or beyond the visible size.
    return Vec2((px - vp.origin.x) * vis.width / vp.size.width, (py - vp.origin.y) * vis.height / vp.size.height);
}

}  // namespace eng
