// Runs the mahjong program headless with a script in a fresh data folder and collects what it
// printed: every `dump` and `node` line parsed as JSON.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct GameRun {
    int exitCode = -1;
    std::vector<nlohmann::json> lines;   // dump and node lines, in order
    std::string err;                     // what went to stderr (log lines)
    const nlohmann::json& last() const { return lines.back(); }
};

class GameSandbox {
public:
    GameSandbox();
    // Runs on the small placeholder boards whatever data is there: for tests whose expectations
    // depend on the board's size (a pair gives 2 s, so a big board wins back what hints cost).
    struct SmallBoards {};
    explicit GameSandbox(SmallBoards);
    ~GameSandbox();
    GameSandbox(const GameSandbox&) = delete;
    GameSandbox& operator=(const GameSandbox&) = delete;

    // Runs `mahjong --headless --data-dir <dir> --seed 7 --script <script> <args>`.
    GameRun play(const std::string& script, const std::vector<std::string>& args = {},
                 const std::map<std::string, std::string>& env = {});
    nlohmann::json settings() const;     // settings.json parsed; null when missing or not JSON
    void writeSettings(const nlohmann::json& values) const;
    std::string readFile(const std::string& name) const;   // a file of the data folder, "" when missing
    bool exists(const std::string& name) const;
    const std::string& dir() const { return dir_; }
    const std::string& root() const { return root_; }   // the folder holding the res/ this sandbox runs on
    // The real res/ when it is complete, else the placeholders; MAHJONG_GAME_TEST_RES chooses
    // ("real", "placeholder", or an absolute folder that holds a res/).
    static std::string resRoot();

private:
    std::string dir_;
    std::string root_;   // the res root of this sandbox's runs
    int runs_ = 0;
};

// Script pieces: each leaves the game settled in the named scene.
namespace steps {
std::string toTitle();
std::string toWorld();
std::string toStage(int round = 0);
std::string toPlay(int round = 0, int stage = 0);   // and the deal has ended
std::string clearBoard();                           // pairs until the board is empty; result popup up
}  // namespace steps
