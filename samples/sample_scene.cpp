// The engine on its own, headless: one scene built from a layout (csb/sample.csb, whose atlas is
// img/ui.plist) with its timeline playing, a particle effect (effect/burst.plist) that a tap on the
// layout's button sets off, and the null renderer counting what each frame would draw. It prints
// what happened, frame by frame, and exits 1 if any of it did not happen. The test data carries no
// font, so the labels log that once and draw nothing.
//
//   engine_sample [DATA_DIR]      DATA_DIR defaults to the repository's tests/data
#include <cstdio>
#include <string>

#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/core/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/io/FileUtils.h"
#include "engine/particle/ParticleSystemQuad.h"
#include "engine/platform/Application.h"
#include "engine/platform/GLView.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ActionTimeline.h"
#include "engine/ui/Button.h"
#include "engine/ui/CSLoader.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"

using namespace eng;

namespace {

// The finger lifts in the frame after this one.
constexpr uint64_t kTapFrame = 40;        // the scripted tap on btnGo goes down in this frame
// report() ends the run in this frame, which leaves 50 frames after the tap for its effects to
// show.
constexpr uint64_t kLastFrame = 90;

uint64_t frameNow() { return Director::getInstance()->getTotalFrames(); }

// Launching builds the scene and hooks up the callbacks, beforeFrame() feeds in the tap, and the
// callbacks and report() record what happened in plain members. verdict() judges those members
// once the run is over.
class SampleApp : public Application {
public:
    explicit SampleApp(std::string dataDir) : dataDir_(std::move(dataDir)) {}

    // Returns false at the first piece that is missing, before any scene is run. The director's
    // view is used without being created here, so the platform must have set it already.
    bool applicationDidFinishLaunching() override {
        Director* d = Director::getInstance();
        d->getOpenGLView()->setDesignResolutionSize(1024, 768, ResolutionPolicy::FIXED_WIDTH);
        d->setAnimationInterval(1.0 / 60);
        // Has to come before the loads below, whose names are relative to this folder.
        FileUtils::getInstance()->setDefaultResourceRootPath(dataDir_);
        const Size vis = d->getVisibleSize();
        std::printf("view: visible %.0f x %.0f, data from %s\n", vis.width, vis.height, dataDir_.c_str());

        Scene* scene = Scene::create();
        Node* layout = ui::CSLoader::createNode("csb/sample.csb");
        if (!layout) {
            std::printf("layout csb/sample.csb did not load\n");
            return false;
        }
        scene->addChild(layout);
        std::printf("layout: %zu children, %zu sprite frames registered from img/ui.plist\n",
                    layout->getChildrenCount(), SpriteFrameCache::getInstance()->getSpriteFrameCount());

        ui::ActionTimeline* timeline = ui::CSLoader::createTimeline("csb/sample.csb");
        if (!timeline) {
            std::printf("timeline of csb/sample.csb did not load\n");
            return false;
        }
        layout->runAction(timeline);
        // Set before playback starts, so the end cannot pass unnoticed. The raw layout pointer
        // holds because the timeline runs as an action of that same node.
        timeline->setLastFrameCallFunc([this, layout] {
            timelineEnd_ = frameNow();
            const Node* pic = layout->getChildByName("pic");
            std::printf("frame %llu: timeline reached its last frame; pic at (%.0f, %.0f), title opacity %d\n",
                        static_cast<unsigned long long>(timelineEnd_), pic->getPositionX(), pic->getPositionY(),
                        layout->getChildByName("txtTitle")->getOpacity());
        });
        // Starts at frame 0 without looping. A second pass would overwrite timelineEnd_ with a
        // later frame, and verdict() accepts 30 alone.
        timeline->gotoFrameAndPlay(0, false);

        burst_ = ParticleSystemQuad::create("effect/burst.plist");
        if (!burst_) {
            std::printf("particles effect/burst.plist did not load\n");
            return false;
        }
        burst_->stopSystem();                                       // waits for the tap
        layout->addChild(burst_, 10);

        // The casts give null both for a missing name and for a node of another type, so one test
        // covers the two cases.
        button_ = dynamic_cast<ui::Button*>(layout->getChildByName("btnGo"));
        bar_ = dynamic_cast<ui::LoadingBar*>(layout->getChildByName("bar"));
        if (!button_ || !bar_) {
            std::printf("the layout lacks btnGo or bar\n");
            return false;
        }
        auto* touches = EventListenerTouchAllAtOnce::create();
        touches->onTouchesBegan = [this](const std::vector<Touch*>& list, Event*) {
            const Vec2 p = list.front()->getLocation();
            // The bounding box is in the coordinates of the button's parent, so the touch is
            // converted to that space before the test.
            const Vec2 local = button_->getParent()->convertToNodeSpace(p);
            // A miss leaves tapped_ at 0, which verdict() reports as a failure.
            if (!button_->getBoundingBox().containsPoint(local)) return;
            tapped_ = frameNow();
            button_->setScale(0.9f);
            bar_->setPercent(100);
            // The burst and btnGo are both children of layout, so the point converted for the
            // button also suits the burst. It is moved before the restart so that new particles
            // start from the tap.
            burst_->setPosition(local);
            burst_->resetSystem();
            std::printf("frame %llu: touch %d at (%.0f, %.0f) hit btnGo: bar to %.0f%%, burst started\n",
                        static_cast<unsigned long long>(tapped_), list.front()->getId(), p.x, p.y, bar_->getPercent());
        };
        // Brings the button back from 0.9 to full size. There is no hit test here: after a press
        // that missed, the scale goes from 1 to 1 and nothing changes.
        touches->onTouchesEnded = [this](const std::vector<Touch*>&, Event*) {
            button_->runAction(ScaleTo::create(0.1f, 1));
        };
        d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, scene);

        // An interval of 0 calls report() once per frame.
        scene->schedule([this](float) { report(); }, 0, "report");
        d->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

    // The platform's side: the tap goes in before the input step of its frame.
    void beforeFrame() {
        // The frame about to start is not counted yet: when 39 frames are counted, next is 40 and
        // the press is queued; one call later it is 41 and the release follows.
        const uint64_t next = frameNow() + 1;
        EventDispatcher* events = Director::getInstance()->getEventDispatcher();
        // The position is read afresh from the layout, so the tap follows btnGo if the layout
        // changes. Until launching has found the button, the origin stands in. Press and release
        // both carry touch id 0, which makes them one finger.
        const Vec2 at = button_ ? button_->getParent()->convertToWorldSpace(button_->getPosition()) : Vec2();
        if (next == kTapFrame) events->queueTouches(EventDispatcher::TouchPhase::Began, {{0, at}});
        if (next == kTapFrame + 1) events->queueTouches(EventDispatcher::TouchPhase::Ended, {{0, at}});
    }

    void report() {
        const uint64_t f = frameNow();
        const size_t alive = burst_->getParticleCount();
        // The peak is kept because the particles may have died out again by the last frame.
        peakParticles_ = std::max(peakParticles_, alive);
        const Renderer::Stats& drawn = Director::getInstance()->getRenderer()->lastFrameStats();
        // These counts belong to the frame already drawn, so the value left for verdict() in frame
        // 90 describes frame 89.
        lastQuads_ = drawn.quads;
        if (f == 1 || f == 15 || f == 45 || f == 60 || f == kLastFrame)
            std::printf("frame %llu: %zu particles alive; last frame drew %zu quads in %zu draw calls\n",
                        static_cast<unsigned long long>(f), alive, drawn.quads, drawn.drawCalls);
        if (f == kLastFrame) Director::getInstance()->end();
    }

    // Reads plain numbers and none of the node pointers, since the scene may be gone by the time
    // main() calls it. Each failed check is printed, so one run shows them all.
    int verdict() const {
        int failures = 0;
        auto check = [&](bool ok, const char* what) {
            if (!ok) {
                std::printf("FAILED: %s\n", what);
                ++failures;
            }
        };
        // The comparison is exact: one frame early or late fails, and so does 0, the value left
        // when the callback did not run.
        check(timelineEnd_ == 30, "the 30-frame timeline calls back in frame 30");
        check(tapped_ == kTapFrame, "the tap reaches the button in its frame");
        check(peakParticles_ > 0, "the burst emits particles");
        check(lastQuads_ > 0, "frames draw quads");
        std::printf("%s\n", failures ? "sample FAILED" : "sample done: layout, timeline, atlas, particles and input all ran");
        return failures ? 1 : 0;
    }

private:
    std::string dataDir_;
    // Null until launching has found or created them; beforeFrame() tests button_ for that reason.
    ParticleSystemQuad* burst_ = nullptr;                           // the layout owns these
    ui::Button* button_ = nullptr;
    ui::LoadingBar* bar_ = nullptr;
    // 0 means it has not happened, as frames are counted from 1.
    uint64_t timelineEnd_ = 0, tapped_ = 0;
    size_t peakParticles_ = 0, lastQuads_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const std::string dataDir = argc > 1 ? argv[1] : std::string(MAHJONG_SOURCE_DIR) + "/tests/data";
    SampleApp app(dataDir);
    PlatformConfig config;
    // The callback holds app by reference, so app must outlive the run.
    config.onFrame = [&app] { app.beforeFrame(); };
    config.maxFrames = kLastFrame + 10;                             // a safety net; the sample ends itself
    // A run that failed exits 1 without a verdict, as its records would be incomplete.
    if (runHeadless(app, config) != 0) return 1;
    return app.verdict();
}
