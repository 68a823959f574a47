/*
 * Turns SDL events given to handle into calls on three sinks, for touches, keys and scrolls; by
 * default these queue into the Director's event dispatcher. Pointer positions pass through
 * toDesign first, so the sinks receive design units. State kept between events (open mouse
 * presses, last pointer position, fingers down) lets a later motion or release carry the id its
 * press was given, and lets a loss of focus cancel mouse touches still open.
 */
#include "engine/platform/sdl/SdlInput.h"

#include <climits>

#include "engine/input/Touch.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Director.h"

namespace eng {

SdlInput::SdlInput(const GLView* view)
    : SdlInput(view,
               [](Phase phase, std::vector<Point> points) {
                   Director::getInstance()->getEventDispatcher()->queueTouches(phase, std::move(points));
               },
               [](EventKeyboard::KeyCode code, bool pressed) {
                   Director::getInstance()->getEventDispatcher()->queueKey(code, pressed);
               },
               [](const Vec2& at, float amount) { Director::getInstance()->getEventDispatcher()->queueScroll(at, amount); }) {}

SdlInput::SdlInput(const GLView* view, TouchSink touches, KeySink keys, ScrollSink scrolls)
    : view_(view), touches_(std::move(touches)), keys_(std::move(keys)), scrolls_(std::move(scrolls)) {}

Vec2 SdlInput::toDesign(float x, float y) const { return view_->frameToDesign(Vec2(x, y)); }

// Gives -1 for an unknown finger unless begin is set; a finger already in the map gets its old id
// back, even on a second down event.
int SdlInput::fingerId(SDL_FingerID finger, bool begin) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end()) return it->second;
    if (!begin) return -1;   // a finger we never saw go down (it began before the window had focus)
    auto used = [this](int id) {
        for (auto& [f, given] : fingers_)
            if (given == id) return true;
        return false;
    };
    // The range test comes before the cast because SDL_FingerID is 64 bits wide. Here 0 means no
    // id yet: finger 5 stays 5 if that is free, while finger 0 or 5000000000 goes on to the search
    // below.
    int id = finger > 0 && finger <= INT_MAX && finger != kSecondaryPointer && !used(static_cast<int>(finger))
                 ? static_cast<int>(finger)
                 : 0;
    // With ids 1 and 2 taken this stops at 3, unless that is kSecondaryPointer, which is stepped
    // over.
    if (id == 0)
        for (id = 1; used(id) || id == kSecondaryPointer; ++id) {}
    fingers_[finger] = id;
    return id;
}

EventKeyboard::KeyCode SdlInput::keyFor(SDL_Keycode key) {
    using K = EventKeyboard::KeyCode;
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
        case SDLK_AC_BACK: return K::KEY_BACK;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return K::KEY_ENTER;
        case SDLK_SPACE: return K::KEY_SPACE;
        case SDLK_LEFT: return K::KEY_LEFT_ARROW;
        case SDLK_RIGHT: return K::KEY_RIGHT_ARROW;
        case SDLK_UP: return K::KEY_UP_ARROW;
        case SDLK_DOWN: return K::KEY_DOWN_ARROW;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return K::KEY_CTRL;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return K::KEY_SHIFT;
        case SDLK_LALT:
        case SDLK_RALT: return K::KEY_ALT;
        case SDLK_TAB: return K::KEY_TAB;
        case SDLK_HOME: return K::KEY_HOME;
        case SDLK_END: return K::KEY_END;
        default: break;
    }
    // Relies on the engine's letter codes running in the same unbroken order as SDL's: SDLK_c is 2
    // past SDLK_a, so it becomes KEY_A + 2. The digits below work the same way.
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<K>(static_cast<int>(K::KEY_A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<K>(static_cast<int>(K::KEY_0) + (key - SDLK_0));
    return K::KEY_NONE;
}

// True means the event is of a kind dealt with here, even when it is dropped and no sink is
// called.
bool SdlInput::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // A mouse event SDL made from a finger is dropped, since the finger's own event
            // already gives the touch.
            if (e.button.which == SDL_TOUCH_MOUSEID) return true;
            const Vec2 at = toDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            lastMouse_ = at;
            if (e.button.button == SDL_BUTTON_RIGHT || e.button.button == SDL_BUTTON_MIDDLE) {
                // The button that opened the drag owns it: with right held, a middle press is
                // ignored and a middle release does not match, so only the right release sends
                // Ended.
                if (e.type == SDL_MOUSEBUTTONDOWN && secondaryButton_ == 0) {
                    secondaryButton_ = e.button.button;
                    touches_(Phase::Began, {{kSecondaryPointer, at}});
                } else if (e.type == SDL_MOUSEBUTTONUP && secondaryButton_ == e.button.button) {
                    secondaryButton_ = 0;
                    touches_(Phase::Ended, {{kSecondaryPointer, at}});
                }
                return true;
            }
            if (e.button.button != SDL_BUTTON_LEFT) return true;
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                // A second press without a release must not send another Began for touch 0.
                if (mouseDown_) return true;
                mouseDown_ = true;
                touches_(Phase::Began, {{0, at}});
            } else if (mouseDown_) {
                mouseDown_ = false;
                touches_(Phase::Ended, {{0, at}});
            }
            return true;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            // Kept up to date with no button down too, because the focus event that cancels a
            // touch carries no position.
            lastMouse_ = toDesign(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            if (mouseDown_) touches_(Phase::Moved, {{0, lastMouse_}});
            if (secondaryButton_ != 0) touches_(Phase::Moved, {{kSecondaryPointer, lastMouse_}});
            return true;
        case SDL_MOUSEWHEEL: {
            // The scroll sink may be left out, and calling an empty std::function throws; the
            // touch and key sinks have no such check, so they must be set.
            if (e.wheel.which == SDL_TOUCH_MOUSEID || !scrolls_) return true;
            float amount = e.wheel.preciseY;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) amount = -amount;
            // A purely sideways turn has a vertical amount of 0 and sends nothing.
            if (amount != 0)
                scrolls_(toDesign(static_cast<float>(e.wheel.mouseX), static_cast<float>(e.wheel.mouseY)), amount);
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const bool begin = e.type == SDL_FINGERDOWN;
            const int id = fingerId(e.tfinger.fingerId, begin);
            if (id < 0) return true;
            // finger positions are fractions of the window
            const Size frame = view_->getFrameSize();
            // An x of 0.5 in a frame 800 wide is 400 before the conversion to design units.
            const Vec2 at = toDesign(e.tfinger.x * frame.width, e.tfinger.y * frame.height);
            // Forgotten only after the id was looked up, so Ended still carries it; from here a
            // new finger can take that id.
            if (e.type == SDL_FINGERUP) fingers_.erase(e.tfinger.fingerId);
            touches_(begin ? Phase::Began : e.type == SDL_FINGERUP ? Phase::Ended : Phase::Moved, {{id, at}});
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) return true;
            const EventKeyboard::KeyCode code = keyFor(e.key.keysym.sym);
            if (code != EventKeyboard::KeyCode::KEY_NONE) keys_(code, e.type == SDL_KEYDOWN);
            return true;
        }
        case SDL_WINDOWEVENT:
            // the mouse let go outside the window, or the window lost the pointer while pressed
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && mouseDown_) {
                // Cleared so that a button release arriving later finds no open press and sends no
                // Ended after the Cancelled.
                mouseDown_ = false;
                touches_(Phase::Cancelled, {{0, lastMouse_}});
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && secondaryButton_ != 0) {
                secondaryButton_ = 0;
                touches_(Phase::Cancelled, {{kSecondaryPointer, lastMouse_}});
            }
            return true;
        default: return false;
    }
}

}  // namespace eng
