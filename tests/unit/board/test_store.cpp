// The progress store: a first start, the group markers, the best time and best score rules, the
// counters and the language slots. Each test makes its own store on an empty settings store.
#include <gtest/gtest.h>

#include <memory>

#include "GameData.h"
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
