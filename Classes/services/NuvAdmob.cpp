/*
 * Passes ad requests to the ads plugin by placement name and limits the full-screen ad to every
 * second cache request. cachePopupAdmob sets GameData's popupAdPending flag, and showPopupAdmob
 * shows an ad only while it is set. The listener callbacks do nothing, so the flag records a
 * request, not a finished load.
 */
#include "NuvAdmob.h"

#include "GameData.h"

NuvAdmob* NuvAdmob::getInstance() {
    static NuvAdmob* instance = [] {
        auto* a = new NuvAdmob();
        plugins::Ads::getInstance()->setListener(a);
        return a;
    }();
    return instance;
}

void NuvAdmob::adViewDidReceiveAd(const std::string&) {}
void NuvAdmob::adViewDidFailToReceiveAdWithError(const std::string&, const std::string&) {}
void NuvAdmob::adViewWillPresentScreen(const std::string&) {}
void NuvAdmob::adViewDidDismissScreen(const std::string&) {}
void NuvAdmob::adViewWillDismissScreen(const std::string&) {}
void NuvAdmob::adViewWillLeaveApplication(const std::string&) {}

bool NuvAdmob::bShowAdmob(const std::string& name) { return plugins::Ads::getInstance()->isAvailable(name); }
void NuvAdmob::cacheAdmob(const std::string& name) { plugins::Ads::getInstance()->cache(name); }
void NuvAdmob::showAdmob(const std::string& name) { plugins::Ads::getInstance()->show(name); }
void NuvAdmob::hideAdmob(const std::string& name) { plugins::Ads::getInstance()->hide(name); }

void NuvAdmob::cachePopupAdmob(const std::string& name) {
    GameData* data = GameData::getInstance();
    // isAds advances its counter on each call, so this runs once per play start.
    if (!data->isAds()) return;
    data->popupAdPending = true;
    cacheAdmob(name);
}

void NuvAdmob::showPopupAdmob(const std::string& name) {
    GameData* data = GameData::getInstance();
    if (!data->popupAdPending) return;
    // Cleared before showing, so a second call does nothing until another request is made.
    data->popupAdPending = false;
    showAdmob(name);
}
