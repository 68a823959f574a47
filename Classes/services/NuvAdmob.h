// The game's single entry to the ads plugin: forwards the placements and paces the full-screen one.
#pragma once

#include <string>

#include "plugins/Ads.h"

class NuvAdmob : public plugins::AdsListener {
public:
    static NuvAdmob* getInstance();

    void adViewDidReceiveAd(const std::string& name) override;
    void adViewDidFailToReceiveAdWithError(const std::string& name, const std::string& message) override;
    void adViewWillPresentScreen(const std::string& name) override;
    void adViewDidDismissScreen(const std::string& name) override;
    void adViewWillDismissScreen(const std::string& name) override;
    void adViewWillLeaveApplication(const std::string& name) override;

    bool bShowAdmob(const std::string& name);
    void cacheAdmob(const std::string& name);
    void showAdmob(const std::string& name);
    void hideAdmob(const std::string& name);
    void cachePopupAdmob(const std::string& name);   // every other play start: get a full-screen ad ready
    void showPopupAdmob(const std::string& name);    // show it once, if one is ready

private:
    NuvAdmob() = default;
};
