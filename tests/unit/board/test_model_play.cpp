// A timed play on the model: the clock rules, what undo and redo do to it, and the score.
#include <gtest/gtest.h>

#include "ModelFixture.h"

using model::Cell;

namespace {

// Four free pairs on one row, two columns of gap between tiles.
board::Play fourPairs() {
    board::Play play(model::mapOf(29, 1, {{0, 0, 0}, {4, 0, 0}, {8, 0, 0}, {12, 0, 0}, {16, 0, 0}, {20, 0, 0},
                                          {24, 0, 0}, {28, 0, 0}}),
                     "0_0", 1);
    for (int i = 0; i < 8; ++i) play.board().setPicture(i, i / 2);
    return play;
}

}  // namespace

TEST(ModelClock, BonusPenaltyAndTheirLimits) {
    board::Play play = fourPairs();
    EXPECT_DOUBLE_EQ(play.timeLeft(), 120);
    play.advance(1);
    ASSERT_EQ(play.pair(0, 1), board::MoveError::None);
    EXPECT_DOUBLE_EQ(play.timeLeft(), 120) << "the bonus never lifts the clock above 120";
    play.advance(10);
    play.pair(2, 3);
    EXPECT_DOUBLE_EQ(play.timeLeft(), 112);
    play.hint();
    EXPECT_DOUBLE_EQ(play.timeLeft(), 104);
    play.shuffle();
    EXPECT_DOUBLE_EQ(play.timeLeft(), 96);
    play.advance(200);
    EXPECT_DOUBLE_EQ(play.timeLeft(), 0) << "the clock stops at 0";
    play.hint();
    EXPECT_DOUBLE_EQ(play.timeLeft(), 0);
    EXPECT_EQ(play.events().size(), 5u);
}

TEST(ModelClock, UndoTakesBackTheBonusItsPairGaveAndRedoGivesNone) {
    board::Play play = fourPairs();
    play.advance(43);   // 77 s left
    for (int cycle = 0; cycle < 25; ++cycle) {
        play.advance(0.7);
        ASSERT_EQ(play.pair(0, 1), board::MoveError::None);
        play.advance(0.7);
        ASSERT_TRUE(play.undo());
    }
    // 35 s passed: undoing farms nothing
    EXPECT_NEAR(play.timeLeft(), 77 - 35, 1e-9);

    // a bonus cut by the limit is taken back only as far as it went
    board::Play full = fourPairs();
    full.advance(0.5);
    full.pair(0, 1);   // 119.5 + 0.5
    EXPECT_DOUBLE_EQ(full.timeLeft(), 120);
    full.undo();
    EXPECT_DOUBLE_EQ(full.timeLeft(), 119.5);
    // redo takes the pair again with no bonus, and undoing a redone pair takes nothing back
    full.advance(10);
    ASSERT_TRUE(full.redo());
    EXPECT_DOUBLE_EQ(full.timeLeft(), 109.5);
    ASSERT_TRUE(full.undo());
    EXPECT_DOUBLE_EQ(full.timeLeft(), 109.5);
}

TEST(ModelClock, ScoreIsTakenHalfASecondAfterTheLastPairAndTheClearIsFinal) {
    board::Play play = fourPairs();
    play.advance(40);
    play.pair(0, 1);   // 82
    play.pair(2, 3);   // 84
    play.pair(4, 5);   // 86
    play.advance(27.5);
    ASSERT_FALSE(play.cleared());
    EXPECT_EQ(play.score(), 0);
    play.pair(6, 7);   // 58.5 + 2 = 60.5, and 60 half a second later
    ASSERT_TRUE(play.cleared());
    EXPECT_EQ(play.score(), 5000);
    EXPECT_DOUBLE_EQ(play.clearTime(), 68);
    EXPECT_FALSE(play.undo());
    EXPECT_FALSE(play.shuffle());
    EXPECT_FALSE(play.hint());
    EXPECT_DOUBLE_EQ(play.timeLeft(), 60.5);
    EXPECT_EQ(play.events().size(), 4u) << "refused moves are not recorded";
    EXPECT_EQ(board::scoreFor(90), 7500);
    EXPECT_EQ(board::scoreFor(0), 0);
    EXPECT_EQ(board::scoreFor(120), 10000);
}

TEST(ModelClock, TheClockDependsOnTheEventTimesNotOnTheFrames) {
    // one play advanced in many small frames, the other jumped to each event's time
    board::Play framed = fourPairs();
    for (int f = 0; f < 3000; ++f) {
        framed.advance(1.0 / 60);
        if (f == 600 || f == 1700) {
            const auto h = framed.board().hint();
            framed.pair(h->first, h->second);
        }
    }
    board::Play jumped = fourPairs();
    for (const board::Event& e : framed.events()) {
        ASSERT_TRUE(jumped.setTime(e.t));
        jumped.pair(e.a, e.b);
    }
    jumped.setTime(framed.elapsed());
    EXPECT_EQ(jumped.timeLeft(), framed.timeLeft());
    EXPECT_FALSE(jumped.setTime(1)) << "time runs forward only";
}

TEST(ModelPlay, APlayShowsTheFirstDealProvenClearableFromItsNumber) {
    const struct {
        const char* map;
        long deal, shown;
    } cases[] = {
        {"1_22", 12, 13},  // the raw deal splits pairs and no clearing is found: the next number
        {"3_37", 24, 24},  // it splits pairs too, but the solver clears it: kept
        {"2_30", 7, 7},    // placed pair by pair: its own proof
    };
    for (const auto& c : cases) {
        std::ifstream in(std::string(MAHJONG_SOURCE_DIR) + "/res/map/" + c.map + ".map", std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const board::LevelMap map = model::mapOf(bytes);
        const board::Play play(map, c.map, c.deal);
        EXPECT_EQ(play.deal(), c.shown) << c.map;
        const board::Board raw = board::Board::dealt(map, c.deal);
        EXPECT_EQ(raw.dealSplitPasses() == 0, c.map == std::string("2_30")) << c.map;
        const board::Board shown = board::Board::dealt(map, c.shown);
        for (size_t i = 0; i < shown.size(); ++i)
            ASSERT_EQ(play.board().tile(static_cast<int>(i)).picture, shown.tile(static_cast<int>(i)).picture) << c.map;
        EXPECT_TRUE(play.board().provenClearable(200000)) << c.map;
    }
}
