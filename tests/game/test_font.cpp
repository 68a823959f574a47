// The game's font damaged on disk: the start stops with the file and the reason in the log and a
// failing exit status, rather than the TrueType reader running off the end of the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "GameRun.h"

namespace fs = std::filesystem;

namespace {

TEST(Font, ADamagedFontStopsTheStartWithTheReason) {
    std::ifstream in(std::string(MAHJONG_SOURCE_DIR) + "/res/font/game.ttf", std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 2000u);
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"cut to 2000 bytes", whole.substr(0, 2000), "runs past the end of the file"},
        {"cut inside its header", whole.substr(0, 7), "too short for a font"},
        {"a picture under the font's name", std::string("\x89PNG\r\n\x1a\n", 8) + whole.substr(8, 100),
         "not a TrueType or OpenType font"},
    };
    GameSandbox box;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path root = fs::path(box.dir()) / "root";
        fs::create_directories(root / "res" / "font");
        std::ofstream(root / "res" / "font" / "game.ttf", std::ios::binary) << c.bytes;
        GameRun run = box.play(steps::toTitle() + "dump\n", {}, {{"MAHJONG_RES_ROOT", root.string()}});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_TRUE(run.lines.empty()) << "the game did not start";
        const std::string line = (root / "res" / "font" / "game.ttf").string() + " is not a usable font: ";
        EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("mahjong: cannot start: the font font/game.ttf is damaged"), std::string::npos) << run.err;
    }
}

}  // namespace
