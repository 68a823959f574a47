// Sign-in, the per-round leaderboards and achievements, through the game-services plugin.
#pragma once

#include <string>

class NuvPlayService {
public:
    static NuvPlayService* getInstance();

    void signin();
    void showLeaderBoardAll();
    void showLeaderBoard(int round);
    void showAchievment();
    void submitLeaderBoard(int round);
    void submitDaily(const std::string& date);   // a cleared daily challenge of that date (online only)
    void unlockAchievment(const std::string& name);

    static std::string leaderBoardName(int round);   // "round%d_score" with round + 1

private:
    NuvPlayService() = default;
};
