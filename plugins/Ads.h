// Local stand-in for the ads network. No network is reachable from this build, so by default no
// placement is ever available and the game lays its panels out as if no ad were there. The demo mode
// (--demo-ads) pretends the "home" banner exists and draws a plainly marked placeholder at the left
// edge of the screen, so the layout that makes room for it can be seen and tested.
#pragma once

#include <string>
#include <vector>

namespace eng { class Node; }

namespace plugins {

// Callbacks an ads client may receive; every one carries the placement name.
class AdsListener {
public:
    virtual ~AdsListener() = default;
    virtual void adViewDidReceiveAd(const std::string&) {}
    virtual void adViewDidFailToReceiveAdWithError(const std::string&, const std::string&) {}
    virtual void adViewWillPresentScreen(const std::string&) {}
    virtual void adViewDidDismissScreen(const std::string&) {}
    virtual void adViewWillDismissScreen(const std::string&) {}
    virtual void adViewWillLeaveApplication(const std::string&) {}
};

class Ads {
public:
    static Ads* getInstance();

    void init();
    void setListener(AdsListener* listener) { listener_ = listener; }
    bool isAvailable(const std::string& name) const;
    void cache(const std::string& name);
    void show(const std::string& name);
    void hide(const std::string& name);

    void setDemoMode(bool on) { demo_ = on; }
    bool isDemoMode() const { return demo_; }
    bool isBannerShown() const;           // the demo banner is on screen
    const std::vector<std::string>& calls() const { return calls_; }   // "show home", "cache gameover", ...
    void clearCalls() { calls_.clear(); }

    static constexpr float kBannerWidth = 200.0f;   // panels move to x = 220 beside it

private:
    AdsListener* listener_ = nullptr;
    bool demo_ = false;
    eng::Node* banner_ = nullptr;   // retained while it exists
    std::vector<std::string> calls_;
};

}  // namespace plugins
