// The progress store: a first start, the group markers, the best time and best score rules, the
// counters and the language slots. Each test makes its own store on an empty settings store.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "GameData.h"
#include "engine/core/Log.h"
#include "engine/io/UserDefault.h"

namespace {

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override { eng::UserDefault::setStorage(std::make_unique<eng::MemoryStorage>()); }
    eng::UserDefault* ud() { return eng::UserDefault::getInstance(); }
};

}  // namespace

TEST_F(StoreTest, FirstStartKeepsTheDefaultsAndWritesTheStageStates) {
    GameData g;
    EXPECT_TRUE(g.soundOn && g.bgmOn && g.autoZoom);
    EXPECT_EQ(g.themeIndex, 0);
    EXPECT_EQ(g.tileIndex, 0);
    EXPECT_EQ(g.starCounter, 300);
    EXPECT_EQ(g.reviewCounter, 2);
    EXPECT_FALSE(g.reviewDone);
    EXPECT_EQ(g.playTimeText, "99:99");
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(g.stageState[r][0], 2);
        for (int s = 1; s < 72; ++s) EXPECT_EQ(g.stageState[r][s], 1);
        EXPECT_EQ(g.stageState[r][72], 0);
    }
    EXPECT_EQ(ud()->getStringForKey("a"), "0");
    for (int r = 0; r < 6; ++r) {
        const std::string text = ud()->getStringForKey(("A" + std::to_string(r)).c_str());
        ASSERT_EQ(text.size(), 72u);
        EXPECT_EQ(text[0], '\x02');
        EXPECT_EQ(text.find_first_not_of('\x01', 1), std::string::npos);
    }
    // the other groups are not written until they are saved
    for (const char* k : {"b", "c", "f", "C1", "B1", "F2"}) EXPECT_FALSE(ud()->hasKey(k)) << k;
}

TEST_F(StoreTest, GroupsAreReadBackOnlyWhenTheirMarkerIsSet) {
    // values without their marker are ignored
    ud()->setBoolForKey("C1", false);
    ud()->setIntegerForKey("C4", 3);
    ud()->setIntegerForKey("B1", 7);
    ud()->setIntegerForKey("F2", 9);
    {
        GameData g;
        EXPECT_TRUE(g.soundOn);
        EXPECT_EQ(g.themeIndex, 0);
        EXPECT_EQ(g.starCounter, 300);
        EXPECT_EQ(g.reviewCounter, 2);
        g.soundOn = false;
        g.bgmOn = true;
        g.autoZoom = false;
        g.themeIndex = 2;
        g.tileIndex = 1;
        g.starCounter = 301;
        g.reviewDone = true;
        g.reviewCounter = 0;
        g.stageState[1][5] = 6;
        g.stageState[1][6] = 2;
        g.saveOption();
        g.saveStar();
        g.saveReview();
        g.saveStage();
    }
    for (const char* k : {"a", "b", "c", "f"}) EXPECT_EQ(ud()->getStringForKey(k), "0") << k;
    GameData again;
    EXPECT_FALSE(again.soundOn);
    EXPECT_TRUE(again.bgmOn);
    EXPECT_FALSE(again.autoZoom);
    EXPECT_EQ(again.themeIndex, 2);
    EXPECT_EQ(again.tileIndex, 1);
    EXPECT_EQ(again.starCounter, 301);
    EXPECT_TRUE(again.reviewDone);
    EXPECT_EQ(again.reviewCounter, 0);
    EXPECT_EQ(again.stageState[1][5], 6);
    EXPECT_EQ(again.stageState[1][6], 2);
    EXPECT_EQ(again.stageState[1][7], 1);
}

TEST_F(StoreTest, StageTextIsCopiedWithABound) {
    ud()->setStringForKey("a", "0");
    ud()->setStringForKey("A0", std::string(100, '\x05'));   // longer than a round: cut to 72
    ud()->setStringForKey("A1", std::string(3, '\x04'));     // shorter: the rest keeps its default
    GameData g;
    for (int s = 0; s < 72; ++s) EXPECT_EQ(g.stageState[0][s], 5);
    EXPECT_EQ(g.stageState[0][72], 0);
    EXPECT_EQ(g.stageState[1][2], 4);
    EXPECT_EQ(g.stageState[1][3], 1);
    EXPECT_EQ(g.stageState[2][0], 2) << "a round with no text keeps its defaults";
}

TEST_F(StoreTest, BestTimeIsWrittenFirstThenOnlyWhenSmaller) {
    GameData g;
    EXPECT_EQ(g.getBestTime(2, 3), "99:99") << "nothing stored reads as the play time text";
    const struct {
        const char* play;
        const char* best;
    } steps[] = {{"01:30", "01:30"}, {"01:05", "01:05"}, {"01:59", "01:05"}, {"00:59", "00:59"}, {"00:59", "00:59"}};
    for (const auto& s : steps) {
        g.playTimeText = s.play;
        g.saveBestTime(2, 3);
        EXPECT_EQ(ud()->getStringForKey("E2_3"), s.best) << "after " << s.play;
    }
    ud()->setStringForKey("E0_0", "01:59");
    g.playTimeText = "02:00";
    g.saveBestTime(0, 0);
    EXPECT_EQ(g.getBestTime(0, 0), "01:59");
}

TEST_F(StoreTest, BestScoreOfZeroCountsAsNone) {
    GameData g;
    const struct {
        int play, best;
    } steps[] = {{0, 0}, {500, 500}, {400, 500}, {500, 500}, {501, 501}};
    for (const auto& s : steps) {
        g.playScore = s.play;
        g.saveBestScore(1, 70);
        EXPECT_EQ(g.getBestScore(1, 70), s.best) << "after " << s.play;
        EXPECT_EQ(ud()->getIntegerForKey("D1_70"), s.best);
    }
    g.playScore = 20;
    g.saveBestScore(1, 0);
    EXPECT_EQ(g.getTotalScore(1), 521);
    GameData again;
    EXPECT_EQ(again.getBestScore(1, 70), 501) << "read back from the store";
}

TEST_F(StoreTest, StarAndOpenStageCounts) {
    GameData g;
    const signed char states[] = {6, 4, 3, 2, 1};
    for (int s = 0; s < 5; ++s) g.stageState[0][s] = states[s];
    EXPECT_EQ(g.getStarCnt(0), 4);
    EXPECT_EQ(g.getOpenStageCnt(0), 3);
    g.stageState[1][10] = 3;
    EXPECT_EQ(g.getOpenStageCnt(1), 11) << "even with stages 0 to 9 not cleared";
    EXPECT_EQ(g.getOpenStageCnt(2), 0);
    g.stageState[2][71] = 5;
    EXPECT_EQ(g.getOpenStageCnt(2), 72);
    EXPECT_EQ(g.getStarCnt(2), 2);
}

TEST_F(StoreTest, AdsComeEverySecondCall) {
    GameData g;
    const bool expected[] = {true, false, true, false, true};
    for (bool e : expected) EXPECT_EQ(g.isAds(), e);
}

TEST(LanguageSlot, DeviceTagsMapToTheTwelveSlots) {
    const struct {
        const char* tag;
        int slot;
    } cases[] = {{"en", 0},    {"en-GB", 0}, {"ko", 1},  {"zh", 2},  {"zh-CN", 2}, {"zh-TW", 3}, {"ja", 4},
                 {"es", 5},    {"fr", 6},    {"de", 7},  {"it", 8},  {"ru", 9},    {"pt", 10},   {"pt-BR", 10},
                 {"id", 11},   {"in", 11},   {"nl", 0},  {"hu", 0},  {"ar", 0},    {"nb", 0},    {"pl", 0},
                 {"tr", 0},    {"uk", 0},    {"ro", 0},  {"bg", 0},  {"", 0}};
    for (const auto& c : cases) EXPECT_EQ(GameData::languageSlot(c.tag), c.slot) << c.tag;
}

TEST(RandomSeed, OnlyTheFirstStoreSeedsTheGenerator) {
    GameData::setSeed(42);
    const long first = lrand48();
    const long second = lrand48();
    GameData::setSeed(42);
    EXPECT_EQ(lrand48(), first);
    GameData another;   // must not seed again, neither with the clock nor with the given seed
    EXPECT_EQ(lrand48(), second);
}

namespace {

// A store whose settings hold the given values, read with the log collected.
class StoredValues : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        eng::setLogSink([this](const std::string& line) { logs.push_back(line); });
    }
    void TearDown() override { eng::setLogSink(nullptr); }
    void plant(const eng::settings::Map& values) {
        std::string text = eng::settings::serialize(values);
        eng::UserDefault::setStorage(std::make_unique<eng::MemoryStorage>(std::vector<uint8_t>(text.begin(), text.end())));
    }
    std::vector<std::string> logs;
};

std::string text(const char* s) { return s; }

}  // namespace

// Options outside what the game has (a theme with no background, a tile set with no atlas) are
// brought into range as they are read: the defaults, written back, and one line naming them.
TEST_F(StoredValues, OptionsOutOfRangeAreBroughtIntoRangeAsTheyAreRead) {
    using V = eng::settings::Value;
    struct Case { const char* name; V c1, c4, c5; bool sound; int theme, tile; bool logged; };
    const Case cases[] = {
        {"in range, the last of each", V(false), V(int64_t(GameData::kThemes - 1)), V(int64_t(GameData::kTileSets - 1)),
         false, GameData::kThemes - 1, GameData::kTileSets - 1, false},
        {"as the damaged file had them", V(true), V(int64_t(99)), V(int64_t(-7)), true, 0, 0, true},
        {"one past the end", V(true), V(int64_t(GameData::kThemes)), V(int64_t(GameData::kTileSets)), true, 0, 0, true},
        {"beyond an int", V(true), V(int64_t(1) << 40), V(int64_t(INT_MIN) - 1), true, 0, 0, true},
        {"other types", V(int64_t(0)), V(text("2")), V(true), true, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plant({{"c", text("0")}, {"C1", c.c1}, {"C2", true}, {"C3", true}, {"C4", c.c4}, {"C5", c.c5}});
        logs.clear();
        GameData g;
        EXPECT_EQ(g.soundOn, c.sound);
        EXPECT_EQ(g.themeIndex, c.theme);
        EXPECT_EQ(g.tileIndex, c.tile);
        EXPECT_EQ(ud()->getIntegerForKey("C4", -1), c.theme) << "written back";
        EXPECT_EQ(ud()->getIntegerForKey("C5", -1), c.tile) << "written back";
        ASSERT_EQ(logs.size(), c.logged ? 1u : 0u);
        if (c.logged) {
            EXPECT_EQ(logs[0].rfind("settings: ", 0), 0u) << logs[0];
        }
    }
    plant({{"c", text("0")}, {"C1", true}, {"C2", true}, {"C3", true}, {"C4", int64_t(99)}, {"C5", int64_t(-7)}});
    logs.clear();
    GameData g;
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0], "settings: options out of range: C4 = 99 (0..3), C5 = -7 (0..2); the defaults are used");
}

// Best scores no play can make (2147483647 made the round total overflow) are refused as they are
// read, and the total is summed wide.
TEST_F(StoredValues, ScoresNoPlayCanMakeAreRefused) {
    eng::settings::Map m{{"a", text("0")}};
    for (int s = 0; s < GameData::kStages; ++s) m["D0_" + std::to_string(s)] = int64_t(INT_MAX);
    const struct { const char* key; eng::settings::Value stored; int best; } cases[] = {
        {"D1_0", int64_t(GameData::kMaxScore), GameData::kMaxScore}, {"D1_1", int64_t(1), 1},
        {"D1_2", int64_t(GameData::kMaxScore + 1), 0},                {"D1_3", int64_t(-5), 0},
        {"D1_4", int64_t(INT64_MIN), 0},                              {"D1_5", text("9000"), 0},
        {"D1_6", true, 0},
    };
    for (const auto& c : cases) m[c.key] = c.stored;
    plant(m);
    GameData g;
    EXPECT_EQ(g.getTotalScore(0), 0);
    EXPECT_EQ(g.getTotalScore(1), GameData::kMaxScore + 1);
    for (int s = 0; s < 7; ++s) {
        EXPECT_EQ(g.getBestScore(1, s), cases[s].best) << cases[s].key;
        EXPECT_EQ(ud()->hasKey(cases[s].key), cases[s].best != 0) << cases[s].key << ": a refused score leaves the store";
    }
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].rfind("settings: best scores out of range: D0_0 = 2147483647 (0..10000), ", 0), 0u) << logs[0];
    EXPECT_NE(logs[0].find(" and 73 more; those stages keep no best score"), std::string::npos) << logs[0];
    // the next clear of a refused stage writes its own score; a score no play can make is not written
    g.playScore = 300;
    g.saveBestScore(0, 5);
    EXPECT_EQ(ud()->getIntegerForKey("D0_5"), 300);
    g.playScore = GameData::kMaxScore + 1;
    g.saveBestScore(0, 6);
    EXPECT_FALSE(ud()->hasKey("D0_6"));
    EXPECT_EQ(g.getTotalScore(0), 300);

    // Summed wide: even best scores that bypassed the read cannot overflow the total.
    for (int s = 0; s < GameData::kStages; ++s) g.bestScore[2][s] = INT_MAX;
    EXPECT_EQ(g.getTotalScore(2), static_cast<long long>(INT_MAX) * GameData::kStages);
}

// Times, counters and other stored numbers: the same class of fault, the same answer.
TEST_F(StoredValues, TimesAndCountersOutOfRangeAreRefused) {
    plant({{"a", text("0")}, {"b", text("0")}, {"f", text("0")},
           {"B1", int64_t(INT_MAX)}, {"F1", int64_t(1)}, {"F2", int64_t(-3)},
           {"E0_0", text("01:59")}, {"E0_1", text("zz")}, {"E0_2", text("1:30")}, {"E0_3", text("01:60")},
           {"E0_4", text(std::string(5000, '9').c_str())}, {"E0_5", int64_t(90)}, {"E0_6", text("00:00")}});
    GameData g;
    EXPECT_EQ(g.starCounter, 300);
    EXPECT_EQ(g.reviewCounter, 2);
    EXPECT_FALSE(g.reviewDone);
    EXPECT_EQ(ud()->getIntegerForKey("B1"), 300);
    EXPECT_EQ(ud()->getIntegerForKey("F2"), 2);
    const struct { int stage; const char* shown; } times[] = {{0, "01:59"}, {1, "99:99"}, {2, "99:99"}, {3, "99:99"},
                                                             {4, "99:99"}, {5, "99:99"}, {6, "00:00"}};
    for (const auto& t : times) EXPECT_EQ(g.getBestTime(0, t.stage), t.shown) << t.stage;
    EXPECT_EQ(logs.size(), 3u) << "one line for the star counter, the review values and the best times";
    // a refused time is no best time: the next clear writes its own
    g.playTimeText = "02:10";
    g.saveBestTime(0, 1);
    EXPECT_EQ(g.getBestTime(0, 1), "02:10");
    // and the counters' defaults stay clear of the top of an int
    EXPECT_LT(GameData::kMaxCounter, INT_MAX / 2);
}

// The counts are named once for the data too: tools/ui/contract.json's "counts", which tools/check-res
// holds the backgrounds, atlases and option timelines to.
TEST(StoreCounts, MatchTheDataContract) {
    std::FILE* f = std::fopen(MAHJONG_SOURCE_DIR "/tools/ui/contract.json", "rb");
    ASSERT_NE(f, nullptr);
    std::string contract;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) contract.append(buf, n);
    std::fclose(f);
    const std::string themes = "\"themes\": " + std::to_string(GameData::kThemes) + ",";
    const std::string tiles = "\"tileSets\": " + std::to_string(GameData::kTileSets) + "}";
    EXPECT_NE(contract.find(themes), std::string::npos) << themes;
    EXPECT_NE(contract.find(tiles), std::string::npos) << tiles;
}
