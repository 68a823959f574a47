#include "NuvPlayService.h"

#include <cstdio>

#include "GameData.h"
#include "plugins/GameServices.h"
#include "plugins/OnlineServices.h"

NuvPlayService* NuvPlayService::getInstance() {
    static NuvPlayService* instance = [] {
        plugins::GameServices::getInstance()->init();
        return new NuvPlayService();
    }();
    return instance;
}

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
    auto* gs = plugins::GameServices::getInstance();
    if (gs->isSignedIn()) gs->showAllLeaderboards();
    else gs->signIn();
}

void NuvPlayService::showLeaderBoard(int round) {
    auto* gs = plugins::GameServices::getInstance();
    if (gs->isSignedIn()) gs->showLeaderboard(leaderBoardName(round));
    else gs->signIn();
}

void NuvPlayService::showAchievment() {
    auto* gs = plugins::GameServices::getInstance();
    if (gs->isSignedIn()) gs->showAchievements();
    else gs->signIn();
}

void NuvPlayService::submitLeaderBoard(int round) {
    auto* gs = plugins::GameServices::getInstance();
    if (!gs->isSignedIn()) return;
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
