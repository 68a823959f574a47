// The local leaderboard file: written the way the settings store is, and kept whole on a full disk.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/AtomicFile.h"
#include "plugins/GameServices.h"

namespace fs = std::filesystem;
using eng::SaveStep;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

class LeaderboardFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("leaderboards-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        eng::setLogSink([this](const std::string& line) { logs.push_back(line); });
        gs()->setDataDir(dir.string());
        gs()->signIn();
    }
    void TearDown() override {
        eng::setSaveFaultForTesting(nullptr);
        eng::setLogSink(nullptr);
        gs()->setDataDir("");
        gs()->signOut();
        fs::remove_all(dir);
    }
    static plugins::GameServices* gs() { return plugins::GameServices::getInstance(); }
    fs::path file() const { return dir / "leaderboards.txt"; }
    fs::path dir;
    std::vector<std::string> logs;
};

TEST_F(LeaderboardFile, EachSubmissionSyncsTheFileAndItsFolder) {
    std::vector<SaveStep> steps;
    eng::setSaveFaultForTesting([&steps](SaveStep s) { steps.push_back(s); return 0; });
    gs()->submitScore("round1_score", 5000);
    EXPECT_EQ(readAll(file()), "round1_score 5000\n");
    const std::vector<SaveStep> want = {SaveStep::Open, SaveStep::Write, SaveStep::SyncFile, SaveStep::Close,
                                        SaveStep::Rename, SaveStep::SyncFolder};
    EXPECT_EQ(steps, want);
}

TEST_F(LeaderboardFile, AFullDiskKeepsTheOldFileAndLeavesNoTemporaryFile) {
    gs()->submitScore("round1_score", 5000);
    eng::setSaveFaultForTesting([](SaveStep s) { return s == SaveStep::Write ? ENOSPC : 0; });
    gs()->submitScore("round2_score", 7000);
    EXPECT_EQ(readAll(file()), "round1_score 5000\n");
    EXPECT_FALSE(fs::exists(file().string() + ".tmp"));
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("leaderboards: cannot write " + file().string() + ".tmp: No space left on device"),
              std::string::npos) << logs[0];
    EXPECT_EQ(gs()->bestScore("round2_score"), 7000) << "kept in memory";

    eng::setSaveFaultForTesting(nullptr);
    gs()->submitScore("round1_score", 5100);   // room again: the next save writes both
    EXPECT_EQ(readAll(file()), "round1_score 5100\nround2_score 7000\n");
}

}  // namespace
