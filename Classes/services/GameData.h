#pragma once
// The one shared store of the game: options, the progress of all 432 stages, best scores, the
// current choice of round and stage, the result of the play just finished and a few counters. What
// must survive a restart is mirrored into the engine's settings store in groups; each group has a
// marker key so that a first start keeps the defaults. Made on first use, never destroyed; it also
// seeds the board's random generator (srand48) once.
#include <string>

#include "engine/core/Types.h"

namespace eng { class UserDefault; }

class GameData {
public:
    static constexpr int kRounds = 6;
    static constexpr int kStages = 72;
    static constexpr int kThemes = 4;            // backgrounds bg0.png .. bg3.png
    static constexpr int kTileSets = 3;          // atlases card/card0.plist .. card2.plist
    static constexpr int kLanguages = 12;        // language slots, see languageSlot
    static constexpr int kMaxScore = 10000;      // a play scores the percentage of its clock left × 100
    static constexpr int kMaxCounter = 1000000;  // starCounter and reviewCounter rise by one a play

    // What the settings store may hold. A value read outside these (a damaged or edited file) is
    // refused as it is read: the default takes its place, in memory and in the store, and one log
    // line per group names what was refused, so the game never shows or sums what no play gave.
    static bool isScore(long long score) { return score >= 0 && score <= kMaxScore; }
    static bool isPlayTime(const std::string& text);   // "MM:SS" as a play's clock writes it

    static GameData* getInstance();
    // Seeds the random generator now (srand48). Given before the first store is made, it stands in
    // for the clock; a store made later does not seed again.
    static void setSeed(long seed);
    // Maps a device language tag to a language slot 0..11.
    static int languageSlot(const std::string& tag);

    // A store read from the engine's settings store as it stands now (tests make their own). Only
    // the first store made in a process seeds the generator.
    GameData();

    std::string getBestTime(int round, int stage);
    void saveBestTime(int round, int stage);
    int getBestScore(int round, int stage) const;
    void saveBestScore(int round, int stage);
    void readBestScore();
    long long getTotalScore(int round) const;     // summed wide: the store's values are outside input
    void readBestTime();
    void saveStage();
    void readStage();
    void saveOption();
    void readOption();
    void saveReview();
    void readReview();
    void saveStar();
    void readStar();
    void saveFlush();
    bool isAds();
    int getStarCnt(int round) const;
    int getOpenStageCnt(int round) const;

    float screenOffset = 0;
    bool soundOn = true;
    bool bgmOn = true;
    bool autoZoom = true;
    eng::Size screenSize;
    int starCounter = 300;
    bool reviewDone = false;
    int reviewCounter = 2;
    int stageIndex = 0;
    int roundIndex = 0;
    int themeIndex = 0;
    int tileIndex = 0;
    int runPlayCount = 0;
    int totalPlayCount = 0;
    int languageIndex = 0;
    int adCounter = 1;
    bool popupAdPending = false;
    std::string playTimeText = "99:99";
    int playScore = 0;
    int playStars = 2;
    signed char stageState[kRounds][kStages + 1] = {};   // 1 locked, 2 open, 3 + stars when cleared
    int bestScore[kRounds][kStages] = {};
    int prevScene = 0;
    eng::UserDefault* store = nullptr;

private:
    static bool validIndex(int round, int stage) { return round >= 0 && round < kRounds && stage >= 0 && stage < kStages; }
};
