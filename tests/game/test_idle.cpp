// The game draws only when something on screen can change, and decodes only the pictures in use.
#include <gtest/gtest.h>

#include "GameRun.h"

namespace {

// Tells an idle screen from a busy one by comparing two running counters across successive state
// dumps. The frame counter advances with the game's clock and the drawn counter with frames really
// drawn, so the tests look at differences and not at absolute values. Each test writes its whole
// input script first, plays it in a sandbox and then reads the dumps back in the order the script
// asked for them.
long drawn(const nlohmann::json& dump) { return dump["drawn"].get<long>(); }
long frame(const nlohmann::json& dump) { return dump["frame"].get<long>(); }

}  // namespace

TEST(Idle, StillMenusDrawNoFrameOverASecond) {
    struct Case { const char* scene; std::string to; };
    const Case cases[] = {{"title", steps::toTitle() + "wait 1\n"}, {"round page", steps::toWorld() + "wait 1\n"}};
    for (const Case& c : cases) {
        GameSandbox box;
        GameRun run = box.play(c.to + "dump\nwait 1\ndump\nback\nwait 0.3\ndump\n");
        ASSERT_EQ(run.lines.size(), 3u) << c.scene << run.err;
        // One second is 60 frames. Without this check, a game that had stopped altogether would
        // also pass the next one for drawing nothing.
        EXPECT_EQ(frame(run.lines[1]) - frame(run.lines[0]), 60) << c.scene << ": the clock runs on";
        EXPECT_EQ(drawn(run.lines[1]), drawn(run.lines[0])) << c.scene << " draws nothing while still";
        EXPECT_GT(drawn(run.lines[2]), drawn(run.lines[1])) << c.scene << ": the back key and what it opens are drawn";
    }
}

TEST(Idle, APlayDrawsWhileItsClockRuns) {
    GameSandbox box;
    GameRun run = box.play(steps::toPlay() + "dump\nwait 1\ndump\n");
    ASSERT_EQ(run.lines.size(), 2u) << run.err;
    EXPECT_EQ(drawn(run.lines[1]) - drawn(run.lines[0]), 60);
}

TEST(Idle, OnlyTheTileSetInUseIsDecodedAndAChangeDecodesTheNewSetOnce) {
    GameSandbox box;
    const std::string s = steps::toPlay() + "dump\ntapnode btnPause\nwait 0.3\ntapnode btnTileR\ntapnode btnPlay\n" +
                          "wait 0.5\ndump\ntapnode btnPause\nwait 0.3\ntapnode btnTileR\ntapnode btnPlay\nwait 0.5\ndump\n";
    GameRun run = box.play(s);
    ASSERT_EQ(run.lines.size(), 3u) << run.err;
    auto decodes = [&](size_t line, const char* name) {
        const auto& d = run.lines[line]["decodes"];
        // A picture that was never decoded has no entry at all, so a missing name counts as 0.
        return d.contains(name) ? d[name].get<int>() : 0;
    };
    EXPECT_EQ(decodes(0, "card/card0.png"), 1);
    EXPECT_EQ(decodes(0, "card/card1.png"), 0);
    EXPECT_EQ(decodes(0, "card/card2.png"), 0);
    EXPECT_EQ(decodes(0, "bg0.png"), 1);
    EXPECT_EQ(decodes(0, "bg1.png"), 0);
    EXPECT_EQ(decodes(1, "card/card1.png"), 1) << "the new set, once";
    // The counts run on from the start of the game, so a 1 here is still the first decoding.
    EXPECT_EQ(decodes(1, "card/card0.png"), 1) << "the old set is not decoded again";
    EXPECT_EQ(decodes(2, "card/card2.png"), 1);
    EXPECT_EQ(decodes(2, "card/card1.png"), 1);
}
