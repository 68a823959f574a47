/*
 * Puts sign-in, leaderboards and achievements behind one object that forwards to the game-services
 * plugin. The methods that open an overlay first hand over its texts in the current language, then
 * show it if the player is signed in or start the sign-in if not. Scores and achievements are
 * dropped silently without a sign-in.
 */
#include "NuvPlayService.h"

#include <cstdio>

#include "GameData.h"
#include "Texts.h"
#include "plugins/GameServices.h"
#include "plugins/OnlineServices.h"

NuvPlayService* NuvPlayService::getInstance() {
    static NuvPlayService* instance = [] {
        plugins::GameServices::getInstance()->init();
        return new NuvPlayService();
    }();
    return instance;
}

namespace {
// the overlays speak the language the player has chosen by the time one is opened
plugins::GameServices* servicesInLanguage() {
    // The texts are set afresh for each overlay, so a changed languageIndex takes effect the next
    // time one is opened.
    auto* gs = plugins::GameServices::getInstance();
    const int slot = GameData::getInstance()->languageIndex;
    plugins::OverlayTexts t;
    t.leaderboards = texts::get(texts::LEADERBOARDS, slot);
    t.round = texts::get(texts::ROUND_N, slot);
    t.tapToClose = texts::get(texts::TAP_TO_CLOSE, slot);
    t.noScore = texts::get(texts::NO_SCORE_YET, slot);
    t.loading = texts::get(texts::LOADING, slot);
    t.unreachable = texts::get(texts::BOARD_UNREACHABLE, slot);
    t.notSent = texts::get(texts::NOT_SENT, slot);
    t.notSentOne = texts::get(texts::NOT_SENT_ONE, slot);
    t.you = texts::get(texts::PLAYER_YOU, slot);
    t.achievements = texts::get(texts::ACHIEVEMENTS, slot);
    t.noAchievements = texts::get(texts::NO_ACHIEVEMENTS, slot);
    gs->setTexts(t);
    return gs;
}
}  // namespace

// Rounds count from 0 in the code and from 1 in the names: round 0 becomes "round1_score".
std::string NuvPlayService::leaderBoardName(int round) {
    char name[32];
    std::snprintf(name, sizeof name, "round%d_score", round + 1);
    return name;
}

void NuvPlayService::signin() {
    auto* gs = plugins::GameServices::getInstance();
    if (!gs->isSignedIn()) gs->signIn();
}

void NuvPlayService::showLeaderBoardAll() {
    auto* gs = servicesInLanguage();
    // Without a sign-in this call only starts one; it does not open the board afterwards.
    if (gs->isSignedIn()) gs->showAllLeaderboards();
    else gs->signIn();
}

void NuvPlayService::showLeaderBoard(int round) {
    auto* gs = servicesInLanguage();
    if (gs->isSignedIn()) gs->showLeaderboard(leaderBoardName(round));
    else gs->signIn();
}

void NuvPlayService::showAchievment() {
    auto* gs = servicesInLanguage();
    if (gs->isSignedIn()) gs->showAchievements();
    else gs->signIn();
}

void NuvPlayService::submitLeaderBoard(int round) {
    auto* gs = plugins::GameServices::getInstance();
    if (!gs->isSignedIn()) return;
    // Sends the sum of the round's best scores, not the score of one play, so saveBestScore has to
    // run first for a new best to be included.
    gs->submitScore(leaderBoardName(round), GameData::getInstance()->getTotalScore(round));
}

void NuvPlayService::submitDaily(const std::string& date) {
    // only the online leaderboards hold daily results; the local profile keeps none
    plugins::OnlineServices::getInstance()->noticeReplay(date);
}

void NuvPlayService::unlockAchievment(const std::string& name) {
    auto* gs = plugins::GameServices::getInstance();
    if (gs->isSignedIn()) gs->unlockAchievement(name);
}
