/*
 * Counts init, cache, show and hide calls by their text and, in demo mode, puts a drawn banner for
 * "home" on the running scene. show and hide work on one retained banner_ and tell the listener
 * when it appears or goes; for other placements they only record the call.
 */
#include "plugins/Ads.h"

#include "plugins/Overlay.h"

namespace plugins {

namespace {
constexpr int kBannerZ = 100000;   // above every layer and popup of the game
}

Ads* Ads::getInstance() {
    static Ads instance;
    return &instance;
}

void Ads::record(const std::string& call) {
    ++counts_[call];
    if (recording_) calls_.push_back(call);
}

size_t Ads::callCount(const std::string& call) const {
    auto it = counts_.find(call);
    return it == counts_.end() ? 0 : it->second;
}

void Ads::init() { record("init"); }

bool Ads::isAvailable(const std::string& name) const { return demo_ && name == "home"; }

void Ads::cache(const std::string& name) {
    record("cache " + name);
    if (listener_ && isAvailable(name)) listener_->adViewDidReceiveAd(name);
}

void Ads::show(const std::string& name) {
    record("show " + name);
    if (!isAvailable(name)) return;
    if (isBannerShown()) return;
    // Drops a banner that is still held but not on the scene now shown, which also sends its
    // dismiss callback.
    hide(name);
    // the hide above is bookkeeping, not a call the game made
    if (recording_) calls_.pop_back();
    // record raised this count by one, so after two earlier hides it goes 2, 3, 2.
    --counts_["hide " + name];

    const float h = eng::Director::getInstance()->getVisibleSize().height;
    auto* box = ColorRect::create(eng::Size{kBannerWidth, h}, eng::Color3B{40, 40, 48}, 235);
    if (!box) return;
    box->setCascadeOpacityEnabled(false);
    auto* frame = ColorRect::create(eng::Size{kBannerWidth - 12, h - 12}, eng::Color3B{250, 200, 40}, 255);
    auto* inner = ColorRect::create(eng::Size{kBannerWidth - 20, h - 20}, eng::Color3B{40, 40, 48}, 255);
    if (frame && inner) {
        frame->setPosition(6, 6);
        // Measured inside frame, which is 8 larger each way, so a border of 4 shows all round.
        inner->setPosition(4, 4);
        frame->addChild(inner);
        box->addChild(frame);
    }
    const char* lines[] = {"DEMO AD", "placeholder", "for the", "\"home\"", "banner"};
    float y = h / 2 + 80;
    for (const char* text : lines) {
        if (eng::Node* label = makeTextLine(text, text[0] == 'D' ? 30.f : 22.f, eng::Color3B{250, 200, 40})) {
            label->setPosition(kBannerWidth / 2, y);
            box->addChild(label);
        }
        y -= 40;
    }
    box->setName("demoAdBanner");
    // The banner is kept only once a scene has taken it; otherwise banner_ stays null and the
    // listener hears nothing.
    if (!addToRunningScene(box, kBannerZ)) return;
    box->retain();
    banner_ = box;
    if (listener_) listener_->adViewWillPresentScreen(name);
}

void Ads::hide(const std::string& name) {
    record("hide " + name);
    if (name != "home" || !banner_) return;
    banner_->removeFromParentAndCleanup(true);
    banner_->release();
    // Cleared before the callback, so a listener asking isBannerShown gets false.
    banner_ = nullptr;
    if (listener_) listener_->adViewDidDismissScreen(name);
}

bool Ads::isBannerShown() const { return banner_ && banner_->getParent() && banner_->getScene() == sceneShown(); }

}  // namespace plugins
