// The game program itself in a window: a script takes a screenshot and quits; the run ends cleanly
// with the store on disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/eng.h"

#ifdef MAHJONG_BIN
namespace fs = std::filesystem;

TEST(GameWindow, ScriptedShotShowsTheTitleAndTheRunEndsWithTheStoreOnDisk) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
    // a folder of this run's own: two checkouts may run this test at the same time
    const fs::path dir = fs::path(::testing::TempDir()) / ("game_window-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    struct RemoveAtEnd {       // MAHJONG_KEEP_TEST_DIRS=1 keeps the shot and the log to look at
        const fs::path& dir;
        ~RemoveAtEnd() {
            std::error_code ec;
            if (!std::getenv("MAHJONG_KEEP_TEST_DIRS")) fs::remove_all(dir, ec);
        }
    } removeDir{dir};
    const fs::path script = dir / "shot.script", shot = dir / "title.png", data = dir / "data";
    std::ofstream(script) << "wait 2.5\nshot " << shot.string() << "\nquit\n";
    const std::string command = std::string("'") + MAHJONG_BIN + "' --size 800x450 --script '" + script.string() +
                                "' --data-dir '" + data.string() + "' 2>'" + (dir / "log.txt").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    std::ifstream in(shot, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    eng::Texture2D* png = eng::Texture2D::createWithImageData(bytes.data(), bytes.size(), shot.string());
    ASSERT_NE(png, nullptr) << "no screenshot";
    png->retain();
    EXPECT_EQ(png->getPixelsWide(), 800);
    EXPECT_EQ(png->getPixelsHigh(), 450);
    // the title is drawn: many colours, not a cleared screen
    const uint8_t* px = png->getPixels();
    int lit = 0;
    for (int i = 0; i < 800 * 450; i += 97) lit += (px[i * 4] + px[i * 4 + 1] + px[i * 4 + 2]) > 60;
    EXPECT_GT(lit, 800 * 450 / 97 / 2);
    png->release();
    eng::AutoreleasePool::getInstance()->clear();
    EXPECT_TRUE(fs::exists(data / "settings.json")) << "the store is on disk after the run";
}
#endif
