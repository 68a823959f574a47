// A stage whose map cannot be played: the play scene says so on screen and leads back to the stages.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameRun.h"

namespace fs = std::filesystem;

namespace {

// A copy of the test's res folder in the sandbox (the resource reader refuses links that lead out of
// it) with map/0_0.map replaced by these bytes, or removed when bytes is null.
std::string resWithFirstMap(const GameSandbox& box, const std::vector<char>* bytes) {
    const fs::path root = fs::path(box.dir()) / "resroot";
    fs::create_directories(root);
    fs::copy(fs::path(GameSandbox::resRoot()) / "res", root / "res", fs::copy_options::recursive);
    const fs::path map = root / "res" / "map" / "0_0.map";
    fs::remove(map);
    if (bytes) std::ofstream(map, std::ios::binary).write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    return root.string();
}

// A map header: width, height, the unused word, layers; then the layer bytes.
std::vector<char> mapBytes(int w, int h, int layers, const std::vector<int>& cells = {}) {
    std::vector<char> out(16 + static_cast<size_t>(w) * h * layers, 0);
    const int header[4] = {w, h, 0, layers};
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<char>(static_cast<unsigned>(header[i]) >> (8 * b));
    for (int c : cells) out[16 + c] = 1;
    return out;
}

}   // namespace

TEST(StageLoad, ARefusedMapSaysSoOnScreenAndLeadsBackToTheStages) {
    const std::vector<char> noTiles = mapBytes(4, 4, 1);
    const std::vector<char> cutHeader(10, 1);
    const std::vector<char> oddTiles = mapBytes(4, 1, 1, {0, 2, 3});
    const struct {
        const char* what;
        const std::vector<char>* bytes;
        const char* lang;
        const char* text;
    } cases[] = {
        {"no tiles", &noTiles, "en", "This stage could not be loaded."},
        {"a cut header", &cutHeader, "ko", "이 스테이지를 불러올 수 없습니다."},
        {"an odd tile count", &oddTiles, "de", "Diese Stufe konnte nicht geladen werden."},
        {"no file", nullptr, "en", "This stage could not be loaded."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameSandbox box;
        const std::string root = resWithFirstMap(box, c.bytes);
        const std::string s = steps::toPlay() + "dump\nnode txtLoadFailed\nnode btnStages\nwait 2\ndump\n" +
                              "tapnode btnStages\nwait 0.6\ndump\n";
        GameRun run = box.play(s, {"--lang", c.lang}, {{"MAHJONG_RES_ROOT", root}});
        ASSERT_EQ(run.lines.size(), 5u) << run.err;
        const auto& play = run.lines[0];
        EXPECT_EQ(play["scene"], 5);
        EXPECT_EQ(play["cards"], 0);
        EXPECT_EQ(play["popup"], 0);
        EXPECT_EQ(run.lines[1]["found"], true);
        EXPECT_EQ(run.lines[1]["visible"], true);
        EXPECT_EQ(run.lines[1]["text"], c.text);
        EXPECT_EQ(run.lines[2]["found"], true);
        EXPECT_EQ(run.lines[2]["visible"], true);
        EXPECT_NE(run.err.find("map/0_0.map"), std::string::npos) << "the log names the map";
        EXPECT_EQ(run.lines[3]["timeLeft"], play["timeLeft"]) << "the clock does not run on no board";
        EXPECT_EQ(run.lines[4]["scene"], 4);
        EXPECT_EQ(run.lines[4]["stageState"], 2) << "nothing was recorded";
    }
}
