// Layout files: the validator, then the loader building the node tree and the timeline from the
// same text and playing the timeline for a few frames. Nested layouts and atlases named by the
// input resolve against tests/data.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSetup.h"
#include "engine/core/Ref.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/ui/ActionTimeline.h"
#include "engine/ui/CSLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzSetUpOnce();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const bool valid = eng::ui::CSLoader::validate(text, &error);
    if (!valid && error.empty()) __builtin_trap();                       // a refusal always says why
    eng::Node* root = eng::ui::CSLoader::createNodeFromText(text, "csb/fuzz.csb");
    // the loader applies the validator's rules (and more: nested layouts must exist and load)
    if (root && !valid) __builtin_trap();
    if (root) {
        eng::RefPtr<eng::Node> keep = root;
        if (eng::ui::ActionTimeline* timeline = eng::ui::CSLoader::createTimelineFromText(text, "csb/fuzz.csb")) {
            eng::RefPtr<eng::ui::ActionTimeline> t = timeline;
            timeline->startWithTarget(root);
            timeline->gotoFrameAndPlay(0, true);
            for (int i = 0; i < 8; ++i) timeline->step(1.f / 60);
            timeline->stop();
        }
    }
    eng::AutoreleasePool::getInstance()->clear();
    eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
    eng::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    return 0;
}
