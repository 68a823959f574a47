// A long session holds no more than a short one: the same deal played again and again ends each play
// with the same live objects, cached pictures and frames, running actions and schedules, listeners
// and recorded calls as the first play did (each a count in the dump's "held").
#include <gtest/gtest.h>

#include "GameRun.h"

TEST(Memory, PlayingTheSameDealAgainHoldsNothingMore) {
    GameSandbox box;
    constexpr int kPlays = 8;
    std::string script = "wait 3\n" + steps::clearBoard() + "dump\n";
    for (int i = 1; i < kPlays; ++i)
        script += "tapnode btnSameDeal\nwait 0.6\nwait 3\n" + steps::clearBoard() + "dump\n";
    GameRun run = box.play(script, {"--deal", "0_0:7"});
    ASSERT_EQ(run.lines.size(), size_t(kPlays)) << run.err;
    const nlohmann::json& first = run.lines.front()["held"];
    ASSERT_TRUE(first.is_object() && first.size() >= 10) << first.dump();
    EXPECT_GT(first["refs"].get<int>(), 100) << "the play scene's nodes are counted";
    for (int i = 0; i < kPlays; ++i) {
        EXPECT_EQ(run.lines[i]["popup"], 4) << "play " << i + 1 << " ends on its result";
        EXPECT_EQ(run.lines[i]["held"], first) << "after play " << i + 1;
    }
}
