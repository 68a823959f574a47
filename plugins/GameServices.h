// Local stand-in for the game-services network: a profile on this machine. Signing in succeeds at
// once (unless a test has made the player decline), submitted scores are kept per leaderboard in the
// data folder, and showing a leaderboard draws an overlay of the kept scores over the running scene.
// The overlay takes the input while it is up; a tap or the back key closes it. The environment
// variable MAHJONG_SIGNIN=decline makes the local player refuse every sign-in.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace eng { class Node; }

namespace plugins {

// The overlays' words in the player's language; the game sets them (English until then). A "%d" in
// round and notSent stands for the number.
struct OverlayTexts {
    std::string leaderboards = "Leaderboards", round = "Round %d", tapToClose = "Tap to close";
    std::string noScore = "No score yet", loading = "Loading...", unreachable = "The leaderboard cannot be reached";
    std::string notSent = "%d plays not sent yet", notSentOne = "1 play not sent yet", you = "You";
    std::string achievements = "Achievements", noAchievements = "No achievements yet.";
};

class GameServices {
public:
    static GameServices* getInstance();

    void init();
    void setDataDir(const std::string& dir);   // where leaderboards.txt lives; "" keeps scores in memory
    bool isSignedIn() const { return signedIn_; }
    void signIn();
    void signOut() { signedIn_ = false; }
    void setSignInDeclined(bool declined) { declined_ = declined; }   // tests: the player says no
    void setTexts(const OverlayTexts& texts) { texts_ = texts; }
    const OverlayTexts& texts() const { return texts_; }

    void showAllLeaderboards();
    void showLeaderboard(const std::string& name);
    void showAchievements();
    void submitScore(const std::string& leaderboard, long long score);
    void unlockAchievement(const std::string& name);

    long long bestScore(const std::string& leaderboard) const;   // -1 when nothing was submitted
    int signInRequests() const { return signInRequests_; }
    bool isOverlayShown() const { return overlay_ != nullptr; }
    const std::string& overlayTitle() const { return overlayTitle_; }
    // what the overlay shows, whatever the language: "all", a leaderboard's name, or "achievements"
    const std::string& overlayBoard() const { return overlayBoard_; }
    void closeOverlay();

private:
    void load();
    void save() const;
    // highlight: the index of a line drawn in the player's own colour, or -1
    void showOverlay(const std::string& board, const std::string& title, const std::vector<std::string>& lines,
                     int highlight = -1);
    void showOnlineLeaderboard(const std::string& name, const std::string& title, const std::string& board);   // GameServicesOnline.cpp

    bool signedIn_ = false;
    bool declined_ = false;
    int signInRequests_ = 0;
    std::string dir_;
    std::map<std::string, long long> best_;
    eng::Node* overlay_ = nullptr;   // retained while shown
    std::string overlayTitle_, overlayBoard_;
    OverlayTexts texts_;
};

// pattern with its first "%d" replaced by n
std::string withNumber(const std::string& pattern, long long n);

}  // namespace plugins
