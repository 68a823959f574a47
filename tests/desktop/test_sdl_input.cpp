// SDL's events as the engine's touches and keys: no window needed, only the view's geometry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/eng.h"
#include "engine/platform/sdl/SdlInput.h"

using namespace eng;
using Phase = SdlInput::Phase;

namespace {

struct Seen {
    Phase phase;
    int id;
    Vec2 at;
};

class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // a 200 x 100 point window on a 2x screen whose visible area is 100 x 100: letterboxed to the
        // middle 200 x 200 pixels of the 400 x 200 framebuffer
        view_ = GLView::create(Size(100, 100));
        view_->retain();
        view_->setDesignResolutionSize(100, 100, ResolutionPolicy::FIXED_WIDTH);
        view_->setFrameSize(Size(200, 100));
        view_->setFramebufferSize(Size(400, 200));
        input_ = std::make_unique<SdlInput>(
            view_, [this](Phase p, std::vector<SdlInput::Point> pts) {
                for (auto& t : pts) seen_.push_back({p, t.id, t.location});
            },
            [this](EventKeyboard::KeyCode k, bool down) { keys_.push_back({k, down}); },
            [this](const Vec2& at, float amount) { scrolls_.push_back({at, amount}); });
    }
    void TearDown() override {
        view_->release();
        AutoreleasePool::getInstance()->clear();
    }

    void mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x, e.motion.y = y, e.motion.which = which;
        } else {
            e.button.x = x, e.button.y = y, e.button.button = button, e.button.which = which;
        }
        input_->handle(e);
    }
    void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x, e.tfinger.y = y;
        input_->handle(e);
    }
    void key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat;
        input_->handle(e);
    }

    GLView* view_ = nullptr;
    std::unique_ptr<SdlInput> input_;
    std::vector<Seen> seen_;
    std::vector<std::pair<EventKeyboard::KeyCode, bool>> keys_;
    std::vector<std::pair<Vec2, float>> scrolls_;
};

}  // namespace

TEST_F(SdlInputTest, LeftMouseIsTouchZeroInDesignUnitsOfTheLetterboxedView) {
    mouse(SDL_MOUSEMOTION, 60, 50);                          // no button down: nothing
    mouse(SDL_MOUSEBUTTONDOWN, 100, 50);                     // the window's centre
    mouse(SDL_MOUSEMOTION, 50, 100);                         // the visible area's bottom left corner
    mouse(SDL_MOUSEBUTTONUP, 150, 0);                        // its top right
    mouse(SDL_MOUSEMOTION, 70, 70);                          // released: nothing
    ASSERT_EQ(seen_.size(), 3u);
    const Phase phases[] = {Phase::Began, Phase::Moved, Phase::Ended};
    const Vec2 where[] = {Vec2(50, 50), Vec2(0, 0), Vec2(100, 100)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(seen_[i].phase, phases[i]);
        EXPECT_EQ(seen_[i].id, 0);
        EXPECT_NEAR(seen_[i].at.x, where[i].x, 1e-3) << i;
        EXPECT_NEAR(seen_[i].at.y, where[i].y, 1e-3) << i;
    }
}

TEST_F(SdlInputTest, OtherButtonsAndMouseEventsMadeFromFingersAreNotTouches) {
    mouse(SDL_MOUSEBUTTONDOWN, 100, 50, SDL_BUTTON_X1);
    mouse(SDL_MOUSEBUTTONDOWN, 100, 50, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    mouse(SDL_MOUSEBUTTONUP, 100, 50);                       // an up without a down
    EXPECT_TRUE(seen_.empty());
}

TEST_F(SdlInputTest, RightOrMiddleDragIsTheSecondaryPointerAndTheWheelScrollsAtThePointer) {
    mouse(SDL_MOUSEBUTTONDOWN, 100, 50, SDL_BUTTON_RIGHT);
    mouse(SDL_MOUSEBUTTONDOWN, 100, 50, SDL_BUTTON_MIDDLE);  // the right button's drag goes on
    mouse(SDL_MOUSEMOTION, 50, 100);
    mouse(SDL_MOUSEBUTTONUP, 50, 100, SDL_BUTTON_MIDDLE);     // not the button that began it
    mouse(SDL_MOUSEBUTTONUP, 150, 0, SDL_BUTTON_RIGHT);
    mouse(SDL_MOUSEMOTION, 70, 70);                          // released: nothing
    ASSERT_EQ(seen_.size(), 3u);
    const Phase phases[] = {Phase::Began, Phase::Moved, Phase::Ended};
    const Vec2 where[] = {Vec2(50, 50), Vec2(0, 0), Vec2(100, 100)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(seen_[i].phase, phases[i]) << i;
        EXPECT_EQ(seen_[i].id, kSecondaryPointer) << i;
        EXPECT_NEAR(seen_[i].at.x, where[i].x, 1e-3) << i;
        EXPECT_NEAR(seen_[i].at.y, where[i].y, 1e-3) << i;
    }
    // the wheel: at the pointer, positive away from the player whatever the system's direction
    for (Uint32 direction : {SDL_MOUSEWHEEL_NORMAL, SDL_MOUSEWHEEL_FLIPPED}) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.preciseY = 2;
        e.wheel.direction = direction;
        e.wheel.mouseX = 150, e.wheel.mouseY = 0;
        input_->handle(e);
    }
    ASSERT_EQ(scrolls_.size(), 2u);
    EXPECT_NEAR(scrolls_[0].first.x, 100, 1e-3);
    EXPECT_NEAR(scrolls_[0].first.y, 100, 1e-3);
    EXPECT_FLOAT_EQ(scrolls_[0].second, 2);
    EXPECT_FLOAT_EQ(scrolls_[1].second, -2);
    EXPECT_EQ(seen_.size(), 3u);                             // and no touch
}

TEST_F(SdlInputTest, LosingFocusWhilePressedCancelsTheMouseTouch) {
    mouse(SDL_MOUSEBUTTONDOWN, 100, 50);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    input_->handle(e);
    mouse(SDL_MOUSEBUTTONUP, 100, 50);
    ASSERT_EQ(seen_.size(), 2u);
    EXPECT_EQ(seen_[1].phase, Phase::Cancelled);
    EXPECT_NEAR(seen_[1].at.x, 50, 1e-3);
}

TEST_F(SdlInputTest, FingersKeepTheirIdsAndNeverShareOne) {
    finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);                   // its own id
    finger(SDL_FINGERDOWN, 0, 0.25f, 1.0f);                  // 0 is the mouse's: the first free id
    finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);                   // 1 now taken: the next free
    finger(SDL_FINGERMOTION, 7, 0.75f, 0.0f);
    finger(SDL_FINGERUP, 0, 0.25f, 1.0f);
    finger(SDL_FINGERMOTION, 99, 0.5f, 0.5f);                // never went down: ignored
    finger(SDL_FINGERDOWN, 5000000000LL, 0.5f, 0.5f);        // too big for an int: the first free (1 again)
    ASSERT_EQ(seen_.size(), 6u);
    const int ids[] = {7, 1, 2, 7, 1, 1};
    const Phase phases[] = {Phase::Began, Phase::Began, Phase::Began, Phase::Moved, Phase::Ended, Phase::Began};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(seen_[i].id, ids[i]) << i;
        EXPECT_EQ(seen_[i].phase, phases[i]) << i;
    }
    // finger positions are fractions of the window
    EXPECT_NEAR(seen_[1].at.x, 0, 1e-3);
    EXPECT_NEAR(seen_[1].at.y, 0, 1e-3);
    EXPECT_NEAR(seen_[3].at.x, 100, 1e-3);
    EXPECT_NEAR(seen_[3].at.y, 100, 1e-3);
}

TEST_F(SdlInputTest, KeysMapToTheEngineCodesWithoutRepeats) {
    using K = EventKeyboard::KeyCode;
    const std::pair<SDL_Keycode, K> table[] = {
        {SDLK_ESCAPE, K::KEY_BACK}, {SDLK_BACKSPACE, K::KEY_BACK}, {SDLK_AC_BACK, K::KEY_BACK},
        {SDLK_RETURN, K::KEY_ENTER}, {SDLK_SPACE, K::KEY_SPACE},   {SDLK_a, K::KEY_A},
        {SDLK_z, K::KEY_Z},          {SDLK_0, K::KEY_0},           {SDLK_9, K::KEY_9},
        {SDLK_LEFT, K::KEY_LEFT_ARROW}, {SDLK_F1, K::KEY_NONE},
    };
    for (auto [sym, code] : table) EXPECT_EQ(SdlInput::keyFor(sym), code) << sym;
    EXPECT_EQ(static_cast<int>(SdlInput::keyFor(SDLK_ESCAPE)), 6);

    key(SDL_KEYDOWN, SDLK_ESCAPE);
    key(SDL_KEYDOWN, SDLK_ESCAPE, true);                     // held: no second press
    key(SDL_KEYUP, SDLK_ESCAPE);
    key(SDL_KEYDOWN, SDLK_F1);                               // no use to the game: not delivered
    ASSERT_EQ(keys_.size(), 2u);
    EXPECT_EQ(keys_[0], std::make_pair(K::KEY_BACK, true));
    EXPECT_EQ(keys_[1], std::make_pair(K::KEY_BACK, false));
}
