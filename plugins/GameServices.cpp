/*
 * Keeps the player's best score per leaderboard in a map, mirrors it to a small text file, and
 * draws one panel at a time over the running scene. Submissions and the show calls depend on the
 * signed-in flag: a show call without it only asks to sign in and draws nothing that time. The
 * data folder has to be set before scores can outlive the run, because load and save return at
 * once while it is empty. With a server enabled, a round's board goes to showOnlineLeaderboard,
 * which draws through the same showOverlay.
 */
#include "plugins/GameServices.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/io/AtomicFile.h"
#include "plugins/OnlineServices.h"
#include "plugins/Overlay.h"

namespace plugins {

namespace {
constexpr int kOverlayZ = 100001;
constexpr const char* kFileName = "leaderboards.txt";

// Names are written as the first field of a blank-separated line, so a blank or line break in one
// would not read back. Both load and submitScore check here: "round3_score" passes, "round 3" does
// not.
bool validBoardName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}
}  // namespace

// The pattern is never used as a printf format, so a stray percent sign in a translation does no
// harm. Without a "%d" it comes back unchanged.
std::string withNumber(const std::string& pattern, long long n) {
    std::string text = pattern;
    const size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(n));
    return text;
}

GameServices* GameServices::getInstance() {
    static GameServices instance;
    return &instance;
}

void GameServices::init() {
    // the local profile's answer to a sign-in; "decline" plays a player who says no
    const char* answer = std::getenv("MAHJONG_SIGNIN");
    // Any other value leaves the flag alone, so a refusal set earlier through setSignInDeclined
    // stays.
    if (answer && std::string(answer) == "decline") declined_ = true;
    OnlineServices::getInstance()->start();
}

void GameServices::setDataDir(const std::string& dir) {
    dir_ = dir;
    // The old folder's scores go first, or they would mix with the new folder's and be written
    // there by the next save.
    best_.clear();
    load();
}

void GameServices::signIn() {
    // Counted before the refusal is looked at, so this is the number of attempts, not of
    // successes.
    ++signInRequests_;
    if (!declined_) signedIn_ = true;
}

void GameServices::load() {
    if (dir_.empty()) return;
    const std::string path = dir_ + "/" + kFileName;
    std::ifstream in(path);
    if (!in) return;   // nothing submitted yet
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty()) continue;
        std::istringstream fields(line);
        std::string name;
        long long score = -1;
        std::string rest;
        // Reading a third field must fail: "round1_score 500" is kept, while "round1_score 500 x"
        // and "round1_score -5" are skipped. A skipped line is not in the map, so the next save
        // drops it from the file.
        if (!(fields >> name >> score) || (fields >> rest) || !validBoardName(name) || score < 0) {
            eng::log("%s: line %d is not \"<leaderboard> <score>\"; it is ignored", path.c_str(), lineNo);
            continue;
        }
        best_[name] = score;
    }
}

void GameServices::save() const {
    if (dir_.empty()) return;
    std::string text;
    for (const auto& [name, score] : best_) text += name + ' ' + std::to_string(score) + '\n';
    // the same whole-file replacement as the settings store; on failure the scores stay in memory and
    // the next submission tries again
    eng::saveFileAtomically(dir_ + "/" + kFileName, text, "leaderboards");
}

void GameServices::submitScore(const std::string& leaderboard, long long score) {
    // Comes before the checks, so the replay is handed over even when the player is signed out or
    // the score is no new best.
    OnlineServices::getInstance()->noticeReplay();   // the clear's replay goes to the server, when one is set
    if (!signedIn_ || !validBoardName(leaderboard) || score < 0) return;
    auto it = best_.find(leaderboard);
    // a leaderboard keeps the player's best; a lower submission changes nothing
    if (it != best_.end() && it->second >= score) return;
    best_[leaderboard] = score;
    save();
}

// -1 cannot be mistaken for a score, since load and submitScore both refuse negative ones.
long long GameServices::bestScore(const std::string& leaderboard) const {
    auto it = best_.find(leaderboard);
    return it == best_.end() ? -1 : it->second;
}

void GameServices::unlockAchievement(const std::string&) {}

void GameServices::showAchievements() {
    if (!signedIn_) return signIn();
    showOverlay("achievements", texts_.achievements, {texts_.noAchievements});
}

void GameServices::showAllLeaderboards() {
    if (!signedIn_) return signIn();
    std::vector<std::string> lines;
    for (int round = 1; round <= 6; ++round) {
        char name[32];
        std::snprintf(name, sizeof name, "round%d_score", round);
        const long long best = bestScore(name);
        lines.push_back(withNumber(texts_.round, round) + ":  " + (best < 0 ? std::string("-") : std::to_string(best)));
    }
    showOverlay("all", texts_.leaderboards, lines);
}

void GameServices::showLeaderboard(const std::string& name) {
    if (!signedIn_) return signIn();
    const long long best = bestScore(name);
    std::string title = name;
    int round = 0;
    // "round3_score" gives round 3 and its translated title. A name of another form leaves round
    // at 0, keeps the name as title and shows the local score.
    if (std::sscanf(name.c_str(), "round%d_score", &round) == 1) title = withNumber(texts_.round, round);
    if (round >= 1 && OnlineServices::getInstance()->enabled())
        return showOnlineLeaderboard(name, title, "round/" + std::to_string(round));
    showOverlay(name, title, {best < 0 ? texts_.noScore : "1.  " + texts_.you + "   " + std::to_string(best)});
}

void GameServices::showOverlay(const std::string& board, const std::string& title, const std::vector<std::string>& lines,
                               int highlight) {
    // There is one overlay pointer, so the old panel has to go first. This is also how the
    // "Loading..." panel gives way to the rows.
    closeOverlay();
    const eng::Size vis = eng::Director::getInstance()->getVisibleSize();
    auto* shade = ColorRect::create(vis, eng::Color3B{10, 10, 16}, 210);
    if (!shade) return;
    shade->setCascadeOpacityEnabled(false);   // the dimming is see-through, the panel and its text are not
    // a long list (an online leaderboard) gets closer lines, so the panel fits above "Tap to close"
    const float room = (vis.height - 70 - 120) / std::max<size_t>(1, lines.size());
    // With a height of 720, one line gets the full 52, and 20 lines get 530 / 20 = 26.5 with a
    // font of about 19. Lines never get closer than 18.
    const float lineH = std::max(18.f, std::min(52.f, room)), fontSize = std::min(28.f, lineH * 0.72f);
    const float panelW = 560, panelH = 120 + lineH * lines.size();
    auto* panel = ColorRect::create(eng::Size{panelW, panelH}, eng::Color3B{250, 246, 236}, 255);
    if (panel) {
        panel->setPosition((vis.width - panelW) / 2, (vis.height - panelH) / 2);
        // Replaces the y set just above: 20 over the middle, but at least 60 up, clear of the hint
        // at 30.
        panel->setPositionY(std::max(60.f, (vis.height - panelH) / 2 + 20));
        shade->addChild(panel);
        float y = panelH - 44;
        if (eng::Node* t = makeTextLine(title, 36, eng::Color3B{60, 40, 30}, panelW - 40)) {
            t->setPosition(panelW / 2, y);
            panel->addChild(t);
        }
        y -= 64;
        for (size_t i = 0; i < lines.size(); ++i) {
            const eng::Color3B colour = static_cast<int>(i) == highlight ? eng::Color3B{178, 34, 34} : eng::Color3B{70, 60, 50};
            if (eng::Node* l = makeTextLine(lines[i], fontSize, colour, panelW - 40)) {
                l->setPosition(panelW / 2, y);
                panel->addChild(l);
            }
            y -= lineH;
        }
    }
    if (eng::Node* hint = makeTextLine(texts_.tapToClose, 22, eng::Color3B{220, 220, 220}, vis.width - 40)) {
        hint->setPosition(vis.width / 2, 30);
        shade->addChild(hint);
    }
    shade->setName("leaderboardOverlay");
    // On failure overlay_ is still null from closeOverlay, so no overlay counts as shown.
    if (!addToRunningScene(shade, kOverlayZ)) return;
    shade->retain();
    overlay_ = shade;
    overlayTitle_ = title;
    overlayBoard_ = board;
}

void GameServices::closeOverlay() {
    if (!overlay_) return;
    // Taken off the scene before our own reference is given up. The board name stays set
    // afterwards, so a caller has to test overlay_ as well as overlayBoard_.
    overlay_->removeFromParentAndCleanup(true);
    overlay_->release();
    overlay_ = nullptr;
}

}  // namespace plugins
