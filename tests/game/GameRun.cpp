/*
 * Plays scripts through the real game binary, started by the shell, and turns its output into data
 * a test can check. A sandbox owns one temporary folder that serves as the data folder of all its
 * runs, so what one run stores is there for the next. Each run writes its script, starts the
 * program, waits for it to end and then reads the captured output. The step functions only build
 * script text, longer pieces extending shorter ones, and leave the running to the sandbox.
 */
#include "GameRun.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {
// Inside single quotes the shell expands nothing, so only the quote itself needs care: it closes
// the string, adds an escaped quote and opens it again. it's becomes 'it'\''s'.
std::string shellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

GameSandbox::GameSandbox() {
    std::string tmpl = (fs::temp_directory_path() / "mahjong-game-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, hence the mutable string.
    if (!mkdtemp(tmpl.data())) std::abort();
    dir_ = tmpl;
    root_ = resRoot();
}

GameSandbox::GameSandbox(SmallBoards) : GameSandbox() { root_ = GAME_TEST_DATA; }

GameSandbox::~GameSandbox() {
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    if (!std::getenv("MAHJONG_KEEP_TEST_DIRS")) fs::remove_all(dir_, ec);
}

std::string GameSandbox::resRoot() {
    if (const char* forced = std::getenv("MAHJONG_GAME_TEST_RES")) {
        if (std::string(forced) == "placeholder") return GAME_TEST_DATA;
        if (std::string(forced) == "real") return MAHJONG_SOURCE_DIR;
        if (forced[0] == '/') return forced;   // a folder holding a res/ of its own
    }
    // Reached also when the variable holds an unknown word: one absent file of this sample is
    // enough to choose the placeholders.
    const fs::path real = fs::path(MAHJONG_SOURCE_DIR) / "res";
    for (const char* f : {"csb/main.csb", "csb/popupResult.csb", "csb/world.csb", "map/0_0.map", "map/0_71.map"})
        if (!fs::exists(real / f)) return GAME_TEST_DATA;
    return MAHJONG_SOURCE_DIR;
}

GameRun GameSandbox::play(const std::string& script, const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& env) {
    // Numbered files keep a later run from overwriting the script and logs of an earlier one.
    const int n = ++runs_;
    const std::string scriptPath = dir_ + "/script" + std::to_string(n) + ".txt";
    const std::string outPath = dir_ + "/out" + std::to_string(n) + ".txt";
    const std::string errPath = dir_ + "/err" + std::to_string(n) + ".txt";
    // The temporary stream closes at the end of this statement, so the script is on disk before
    // the program starts.
    std::ofstream(scriptPath) << script;
    std::string cmd = "MAHJONG_RES_ROOT=" + shellQuote(root_);
    // Only values are quoted; keys must be plain variable names.
    for (const auto& [k, v] : env) cmd += " " + k + "=" + shellQuote(v);
    cmd += " " + shellQuote(MAHJONG_BIN) + " --headless --data-dir " + shellQuote(dir_) + " --seed 7 --script " +
           shellQuote(scriptPath);
    for (const std::string& a : args) cmd += " " + shellQuote(a);
    cmd += " >" + shellQuote(outPath) + " 2>" + shellQuote(errPath);
    const int status = std::system(cmd.c_str());
    GameRun run;
    // A death by signal is reported as the shell does it: SIGKILL, 9, gives 137.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.err = slurp(errPath);
    std::istringstream out(slurp(outPath));
    std::string line;
    while (std::getline(out, line)) {
        // Other output may share stdout; lines that are not JSON objects are dropped, so tests
        // check the number of lines first.
        if (line.empty() || line[0] != '{') continue;
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded()) run.lines.push_back(std::move(j));
    }
    return run;
}

nlohmann::json GameSandbox::settings() const {
    const std::string text = readFile("settings.json");
    if (text.empty()) return nullptr;
    auto j = nlohmann::json::parse(text, nullptr, false);
    return j.is_discarded() ? nlohmann::json(nullptr) : j;
}

void GameSandbox::writeSettings(const nlohmann::json& values) const {
    std::ofstream(dir_ + "/settings.json") << values.dump();
}

std::string GameSandbox::readFile(const std::string& name) const { return slurp(dir_ + "/" + name); }

bool GameSandbox::exists(const std::string& name) const { return fs::exists(dir_ + "/" + name); }

namespace steps {
std::string toTitle() { return "wait 1.2\n"; }
std::string toWorld() { return toTitle() + "tapnode btnStart\nwait 0.5\n"; }
std::string toStage(int round) {
    std::string s = toWorld();
    if (round >= 3) s += "down 800 300\nup 200 300\nwait 1\n";   // swipe to the second page
    return s + "tapnode sprRound" + std::to_string(round) + "/round\nwait 0.5\n";
}
std::string toPlay(int round, int stage) {
    return toStage(round) + "tapnode stage" + std::to_string(stage) + "/stage\nwait 0.5\nwait 3\n";
}
std::string clearBoard() {
    // enough pairs for the largest board; each waits out a shuffle the board makes when stuck
    std::string s;
    // Takes up to 220 tiles in 5.5 s of waits.
    for (int i = 0; i < 110; ++i) s += "pair\nwait 0.05\n";
    return s + "wait 1.5\n";
}
}  // namespace steps
