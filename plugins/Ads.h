// Local stand-in for the ads network. No network is reachable from this build, so by default no
// placement is ever available and the game lays its panels out as if no ad were there. The demo mode
// (--demo-ads) pretends the "home" banner exists and draws a plainly marked placeholder at the left
// edge of the screen, so the layout that makes room for it can be seen and tested.
#pragma once

#include <cstddef>
#include <map>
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
    // How many times each call ("show home", "cache gameover", ...) was made this run, and, while
    // recording (tests turn it on), the calls in order.
    size_t callCount(const std::string& call) const;
    void setRecording(bool on) { recording_ = on; }
    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); counts_.clear(); }

    static constexpr float kBannerWidth = 200.0f;   // panels move to x = 220 beside it

private:
    AdsListener* listener_ = nullptr;
    bool demo_ = false;
    eng::Node* banner_ = nullptr;   // retained while it exists
    bool recording_ = false;
    std::vector<std::string> calls_;
    std::map<std::string, size_t> counts_;   // one entry a placement and kind of call
    void record(const std::string& call);
};

}  // namespace plugins
