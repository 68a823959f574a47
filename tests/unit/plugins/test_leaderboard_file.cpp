// The local leaderboard file: written the way the settings store is, and kept whole on a full disk.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/DiskFixture.h"
#include "engine/core/Log.h"
#include "engine/io/AtomicFile.h"
#include "plugins/GameServices.h"

namespace fs = std::filesystem;
using eng::SaveStep;

namespace {

// Points the shared game services at the fixture's own folder and signs in, so that submitted
// scores end up in the file the tests read.
class LeaderboardFile : public DiskTest {
protected:
    LeaderboardFile() : DiskTest("leaderboards") {}
    void SetUp() override {
        DiskTest::SetUp();
        fs::create_directories(dir);
        gs()->setDataDir(dir.string());
        gs()->signIn();
    }
    void TearDown() override {
        // The services object is a singleton that outlives each test, so its folder and sign-in
        // are undone before the base class cleans up.
        gs()->setDataDir("");
        gs()->signOut();
        DiskTest::TearDown();
    }
    static plugins::GameServices* gs() { return plugins::GameServices::getInstance(); }
    fs::path file() const { return dir / "leaderboards.txt"; }
};

TEST_F(LeaderboardFile, EachSubmissionSyncsTheFileAndItsFolder) {
    std::vector<SaveStep> steps;
    // Returning 0 lets each step go on, so this hook only records the order.
    eng::setSaveFaultForTesting([&steps](SaveStep s) { steps.push_back(s); return 0; });
    gs()->submitScore("round1_score", 5000);
    EXPECT_EQ(readAll(file()), "round1_score 5000\n");
    // The bytes are synced before the rename, so the final name never points at unsynced data, and
    // the folder is synced last because the rename itself is a change to the folder.
    const std::vector<SaveStep> want = {SaveStep::Open, SaveStep::Write, SaveStep::SyncFile, SaveStep::Close,
                                        SaveStep::Rename, SaveStep::SyncFolder};
    EXPECT_EQ(steps, want);
}

TEST_F(LeaderboardFile, AFullDiskKeepsTheOldFileAndLeavesNoTemporaryFile) {
    gs()->submitScore("round1_score", 5000);
    // The first score is already on disk, so the failing write has a whole old file to spare.
    eng::setSaveFaultForTesting([](SaveStep s) { return s == SaveStep::Write ? ENOSPC : 0; });
    gs()->submitScore("round2_score", 7000);
    EXPECT_EQ(readAll(file()), "round1_score 5000\n");
    EXPECT_FALSE(fs::exists(file().string() + ".tmp"));
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("leaderboards: cannot write " + file().string() + ".tmp: No space left on device"),
              std::string::npos) << logs[0];
    EXPECT_EQ(gs()->bestScore("round2_score"), 7000) << "kept in memory";

    eng::setSaveFaultForTesting(nullptr);
    // The failed save kept round2_score in memory, so this save writes it too, along with the
    // better 5100 in place of 5000.
    gs()->submitScore("round1_score", 5100);   // room again: the next save writes both
    EXPECT_EQ(readAll(file()), "round1_score 5100\nround2_score 7000\n");
}

}  // namespace
