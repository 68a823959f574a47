// mahjong-tool: level maps and replays from the command line, on the game's own board model (no
// engine). check validates maps, deal prints the board a play would deal, solve decides a deal with
// full sight, stats runs many deals per map (in parallel worker processes) for level design, replay
// re-plays a recorded play and says whether it is valid and what it scores.
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Board.h"
#include "Clearable.h"
#include "DealFile.h"
#include "LevelMap.h"
#include "Replay.h"
#include "Solver.h"

using board::LevelMap;

namespace {

const char* kHelp =
    "usage: mahjong-tool COMMAND ...\n"
    "\n"
    "  check MAP...                  validate level maps: one line per file,\n"
    "                                \"FILE: ok (N tiles, L layers)\" or \"FILE: REASON\"; exit 1 when any is bad\n"
    "                                (a folder, a file over 1 MiB, no tiles, or tiles that no deal can clear)\n"
    "  deal MAP --seed N             the board a play deals after srand48(N), as one JSON object:\n"
    "                                {\"width\":W,\"height\":H,\"layers\":L,\"cards\":[{\"x\",\"y\",\"z\",\"type\",\"idx\"},...]}\n"
    "                                with the cards in the board's list order\n"
    "  solve MAP --seed N [--uniform] [--raw] [--limit NODES]\n"
    "                                decide that deal with every tile in sight (exact search);\n"
    "                                --uniform: a uniformly random deal (srand48(N), lrand48) of the standard\n"
    "                                144-tile set (34 kinds of 4, four flowers, four seasons) on the map's\n"
    "                                positions instead; prints\n"
    "                                {\"solvable\":B,\"nodes\":N,\"ms\":T,\"moves\":[[i,j],...]}\n"
    "                                moves index the cards as deal lists them (for --uniform: map order).\n"
    "                                A search that reaches NODES (default 2000000) first prints nothing on\n"
    "                                stdout, says so on stderr and exits with status 3\n"
    "  solve --deal FILE [--limit NODES] [--ms MS]\n"
    "                                decide a deal given as JSON in the form deal prints (\"idx\" optional);\n"
    "                                output and exit status as above, moves index the cards in file order;\n"
    "                                a file that is not such a deal gives \"FILE: REASON\" and status 1.\n"
    "                                --ms MS (any solve or stats): also give up after MS milliseconds\n"
    "  stats MAP... --seeds K [--jobs J] [--uniform] [--raw] [--limit NODES]\n"
    "                                deal every map with the seeds 1..K and solve each deal; one line per map,\n"
    "                                in the order given, fields separated by one tab:\n"
    "                                  FILE  tiles=N  layers=L  seeds=K  split=S  solvable=C  undecided=U  ms=T\n"
    "                                split: deals in which a pair was split across passes (such a deal may be\n"
    "                                stuck); solvable: deals the solver clears; undecided: deals that hit the\n"
    "                                node limit (counted as not solvable); ms: solver time summed over the deals.\n"
    "                                A bad map gives \"FILE<tab>error=REASON\" and exit status 1.\n"
    "                                The work runs in J worker processes (default: one per core), each map's\n"
    "                                seeds spread over them, so one call on all 432 maps uses every core.\n"
    "                                --raw (stats or solve): the deal srand48(N) makes as it is, before a play\n"
    "                                moves on to the first deal number proven clearable (the level generator\n"
    "                                holds its maps to few such deals)\n"
    "  replay FILE [--res DIR]       re-play a recorded play (replays/last.json) on its map in DIR/map\n"
    "                                (default: the installed game's, else the checkout's) and print\n"
    "                                {\"valid\":true,\"cleared\":B,\"score\":S,\"elapsed\":E} (exit 0) or\n"
    "                                {\"valid\":false,\"reason\":\"...\"} (exit 1)\n"
    "\n"
    "Exit status: 0 success, 1 a bad map (or an unsolvable deal for solve, or a refused replay), 2 bad\n"
    "usage, 3 undecided solve.\n";

// Returns the exit status for bad usage, so a command can report and leave in one return
// statement.
int usage(const char* why) {
    std::fprintf(stderr, "mahjong-tool: %s\n\n%s", why, kHelp);
    return 2;
}

// The second step runs only when the first succeeded, so reason comes from the step that failed.
bool loadMap(const std::string& path, std::vector<uint8_t>& bytes, LevelMap& map, std::string& reason) {
    return board::readSmallFile(path, bytes, reason) && LevelMap::read(bytes.data(), bytes.size(), map, reason);
}

// The board exactly as a play shows it for this deal number (the first proven clearable from it
// on), in the board's list order.
struct DealtBoard {
    // tiles and pictures run in parallel: entry i of both is the same card.
    std::vector<SolverTile> tiles;
    std::vector<int> pictures;
    int splitPasses = 0;
};

DealtBoard dealBoard(const LevelMap& map, long seed, bool raw = false) {
    const board::Board b = raw ? board::Board::dealt(map, seed) : board::Board::provenDeal(map, seed);
    DealtBoard out;
    // Follows the board's list order and not the tile numbers. deal and solve both come through
    // here, so the indices in solve's moves fit the cards that deal prints for the same seed, as
    // long as solve runs without --raw.
    for (int i : b.order()) {
        const board::Tile& t = b.tile(i);
        out.tiles.push_back(SolverTile{t.pos.x, t.pos.y, t.pos.z, t.kind});
        out.pictures.push_back(t.picture);
    }
    out.splitPasses = b.dealSplitPasses();
    return out;
}

// The map must have 144 tiles, as many as there are kinds to hand out (34 * 4 + 4 + 4); both
// callers check this first. The last two groups have one kind number each, so any two tiles within
// such a group match.
std::vector<SolverTile> uniformDeal(const LevelMap& map, long seed) {
    std::vector<int> kinds;
    for (int k = 0; k < 34; ++k) kinds.insert(kinds.end(), 4, k);
    kinds.insert(kinds.end(), 4, 35);
    kinds.insert(kinds.end(), 4, 39);
    board::Random random(seed);   // the draws of srand48(seed) then lrand48()
    // A Fisher-Yates shuffle from the end: i runs from 143 down to 1 and swaps with one of the
    // places 0..i. The number and order of the draws are part of what a seed means, so changing
    // either changes every uniform deal.
    for (size_t i = kinds.size(); i-- > 1;) std::swap(kinds[i], kinds[static_cast<size_t>(random.next() % (i + 1))]);
    std::vector<SolverTile> tiles;
    for (size_t i = 0; i < map.tiles.size(); ++i)
        tiles.push_back(SolverTile{map.tiles[i].x, map.tiles[i].y, map.tiles[i].z, kinds[i]});
    return tiles;
}

// One set of options for all commands. Each command reads the ones it needs and checks for itself
// that those it requires were given.
struct Options {
    std::vector<std::string> maps;
    long seed = 0;
    // Tells a given seed of 0 from no seed at all.
    bool hasSeed = false;
    long seeds = 0;
    // 0 means one worker per core.
    int jobs = 0;
    bool uniform = false;
    bool raw = false;                          // --raw: the deal number's own deal, not the one shown
    unsigned long long limit = 2'000'000ull;
    std::string res;                           // --res; empty: defaultRes()
    long long ms = 0;                          // time budget of one search; 0: none
    std::string dealFile;
};

bool parseNumber(const char* text, long long& out) {
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would look
    // like a new one.
    errno = 0;
    out = std::strtoll(text, &end, 10);
    // Refuses text without digits (end has not moved) and text with something after them, such as
    // 12x.
    return errno == 0 && end != text && *end == '\0';
}

// The game's res folder: beside an installed tool (PREFIX/games or PREFIX/bin, data in
// PREFIX/share/mahjong/res), else the checkout the tool was built from.
std::string defaultRes() {
    char buf[4096];
    // readlink does not end the text with a zero byte, so the string is built from the returned
    // length.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
        std::string dir(buf, static_cast<size_t>(n));
        // Keeps the last slash: /opt/bin/mahjong-tool gives /opt/bin/, and the folder tried is
        // /opt/bin/../share/mahjong/res.
        dir = dir.substr(0, dir.rfind('/') + 1);
        struct stat st {};
        const std::string installed = dir + "../share/mahjong/res";
        if (::stat(installed.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return installed;
    }
    // Also reached when the link cannot be read. The path is fixed when the tool is built and is
    // not checked here.
    return MAHJONG_RES_DIR;
}

// Returns null when all went well, else a literal that main passes to usage. It starts at 2, since
// argument 1 is the command; options and files may come in any order.
const char* parseArgs(int argc, char** argv, Options& o) {
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        long long v = 0;
        auto value = [&](long long lo) -> bool {
            // Moves i on to the option's value, so the loop does not take that value for a map. A
            // missing value, a bad number and one below lo all give false.
            return i + 1 < argc && parseNumber(argv[++i], v) && v >= lo;
        };
        if (a == "--seed") {
            // The bound is far below any usual seed, so negative seeds are accepted.
            if (!value(-(1ll << 62))) return "--seed needs a whole number";
            o.seed = static_cast<long>(v);
            o.hasSeed = true;
        } else if (a == "--seeds") {
            if (!value(1)) return "--seeds needs a count of at least 1";
            o.seeds = static_cast<long>(v);
        } else if (a == "--jobs") {
            if (!value(1)) return "--jobs needs a count of at least 1";
            o.jobs = static_cast<int>(v);
        } else if (a == "--limit") {
            if (!value(1)) return "--limit needs a count of at least 1";
            o.limit = static_cast<unsigned long long>(v);
        } else if (a == "--ms") {
            if (!value(1)) return "--ms needs a count of at least 1";
            o.ms = v;
        } else if (a == "--deal") {
            if (i + 1 >= argc) return "--deal needs a file";
            o.dealFile = argv[++i];
        } else if (a == "--res") {
            if (i + 1 >= argc) return "--res needs a folder";
            o.res = argv[++i];
        } else if (a == "--uniform") {
            o.uniform = true;
        } else if (a == "--raw") {
            o.raw = true;
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            // Only two dashes make an option; a name such as -x is taken as a file.
            return "unknown option";
        } else {
            o.maps.push_back(a);
        }
    }
    return nullptr;
}

// The pairs (0,3) and (1,2) give [[0,3],[1,2]], and no moves give [].
std::string movesJson(const std::vector<std::pair<int, int>>& moves) {
    std::string s = "[";
    for (size_t i = 0; i < moves.size(); ++i) {
        if (i) s += ',';
        s += '[' + std::to_string(moves[i].first) + ',' + std::to_string(moves[i].second) + ']';
    }
    return s + ']';
}

int cmdCheck(const Options& o) {
    if (o.maps.empty()) return usage("check needs at least one map");
    int bad = 0;
    // A bad map does not end the loop, so every file gets its line and the status tells whether
    // any was bad.
    for (const std::string& path : o.maps) {
        std::vector<uint8_t> bytes;
        LevelMap map;
        std::string reason;
        bool ok = loadMap(path, bytes, map, reason);
        // Only a definite No refuses the map; any other answer of the check lets it pass.
        if (ok && board::someDealClears(map) == board::Clearable::No) {
            ok = false;
            reason = "no deal can clear it (every order of taking pairs comes to a single free tile)";
        }
        if (ok) {
            std::printf("%s: ok (%zu tiles, %d layers)\n", path.c_str(), map.tiles.size(), map.layers);
        } else {
            std::printf("%s: %s\n", path.c_str(), reason.c_str());
            ++bad;
        }
    }
    return bad ? 1 : 0;
}

int cmdDeal(const Options& o) {
    if (o.maps.size() != 1 || !o.hasSeed) return usage("deal needs one map and --seed N");
    std::vector<uint8_t> bytes;
    LevelMap map;
    std::string reason;
    if (!loadMap(o.maps[0], bytes, map, reason)) {
        // Goes to stderr, so stdout carries nothing but the JSON object.
        std::fprintf(stderr, "%s: %s\n", o.maps[0].c_str(), reason.c_str());
        return 1;
    }
    // Takes the board as a play shows it; --raw is not passed on here.
    const DealtBoard dealt = dealBoard(map, o.seed);
    std::string s = "{\"width\":" + std::to_string(map.width) + ",\"height\":" + std::to_string(map.height) +
                    ",\"layers\":" + std::to_string(map.layers) + ",\"cards\":[";
    for (size_t i = 0; i < dealt.tiles.size(); ++i) {
        const SolverTile& t = dealt.tiles[i];
        if (i) s += ',';
        s += "{\"x\":" + std::to_string(t.x) + ",\"y\":" + std::to_string(t.y) + ",\"z\":" + std::to_string(t.z) +
             ",\"type\":" + std::to_string(t.type) + ",\"idx\":" + std::to_string(dealt.pictures[i]) + '}';
    }
    std::printf("%s]}\n", s.c_str());
    return 0;
}

int cmdSolve(const Options& o) {
    std::vector<uint8_t> bytes;
    LevelMap map;
    std::string reason;
    std::vector<SolverTile> fromFile;
    if (!o.dealFile.empty()) {
        // A deal file brings its own tiles, so an option that would choose others is refused and
        // not silently ignored.
        if (!o.maps.empty() || o.hasSeed || o.uniform) return usage("solve --deal takes no map, --seed or --uniform");
        if (!loadDeal(o.dealFile, fromFile, reason)) {
            std::fprintf(stderr, "%s: %s\n", o.dealFile.c_str(), reason.c_str());
            return 1;
        }
    } else if (o.maps.size() != 1 || !o.hasSeed) {
        return usage("solve needs one map and --seed N, or --deal FILE");
    } else if (!loadMap(o.maps[0], bytes, map, reason)) {
        std::fprintf(stderr, "%s: %s\n", o.maps[0].c_str(), reason.c_str());
        return 1;
    }
    // --uniform together with a deal file was refused above, so there is a map name to print here.
    if (o.uniform && map.tiles.size() != 144) {
        std::fprintf(stderr, "%s: --uniform needs a map of 144 tiles, this one has %zu\n", o.maps[0].c_str(),
                     map.tiles.size());
        return 1;
    }
    const std::string& name = o.dealFile.empty() ? o.maps[0] : o.dealFile;
    // Started before the deal is made, so the printed time includes dealing; the times in stats
    // cover the solver alone.
    const auto start = std::chrono::steady_clock::now();
    // A deal file goes first, then --uniform, which therefore takes precedence over --raw.
    std::vector<SolverTile> tiles = !o.dealFile.empty() ? std::move(fromFile)
                                    : o.uniform         ? uniformDeal(map, o.seed)
                                                        : dealBoard(map, o.seed, o.raw).tiles;
    Solver solver(std::move(tiles));
    const SolveResult r = solver.solve(o.limit, static_cast<double>(o.ms));
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Has to come before the solvable test: an undecided result also has solvable false and would
    // pass for a proven dead end.
    if (!r.decided) {
        std::fprintf(stderr, "%s: undecided after %llu nodes (%.0f ms); raise --limit or --ms\n", name.c_str(),
                     static_cast<unsigned long long>(r.nodes), ms);
        return 3;
    }
    std::printf("{\"solvable\":%s,\"nodes\":%llu,\"ms\":%.3f,\"moves\":%s}\n", r.solvable ? "true" : "false",
                static_cast<unsigned long long>(r.nodes), ms, movesJson(r.moves).c_str());
    return r.solvable ? 0 : 1;
}

// ---- replay --------------------------------------------------------------------------------------

int cmdReplay(const Options& o) {
    if (o.maps.size() != 1) return usage("replay needs one file");
    std::vector<uint8_t> bytes;
    std::string reason;
    board::ReplayCheck r;
    // A file that cannot be read becomes the reason of the result, so the caller gets one JSON
    // line in this case too.
    if (!board::readSmallFile(o.maps[0], bytes, reason, board::kMaxReplayBytes)) {
        r.reason = "malformed file: " + o.maps[0] + " " + reason;
    } else {
        // The view only points into bytes, which stays alive until the check has returned.
        r = board::checkReplay(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                               board::FolderMaps(o.res.empty() ? defaultRes() : o.res));
    }
    std::printf("%s\n", board::toJson(r).c_str());
    return r.valid ? 0 : 1;
}

// ---- stats ---------------------------------------------------------------------------------------

struct MapStats {
    std::string path;
    // When set, the map has no deals to count and its output line shows this text in place of the
    // counts.
    std::string error;
    std::vector<uint8_t> bytes;
    LevelMap map;
    // Sums over the map's deals, added up in the parent process from the workers' lines.
    long split = 0, solvable = 0, undecided = 0;
    double ms = 0;
};

// One deal of one map; the worker's result line is "MAP SEED SPLIT SOLVABLE DECIDED MS".
std::string runUnit(const MapStats& m, long seed, const Options& o) {
    // Stays 0 for a uniform deal, which is not made in passes.
    int split = 0;
    std::vector<SolverTile> tiles;
    if (o.uniform) {
        tiles = uniformDeal(m.map, seed);
    } else {
        DealtBoard dealt = dealBoard(m.map, seed, o.raw);
        // Cut down to 0 or 1, so the sum counts deals and not passes.
        split = dealt.splitPasses > 0 ? 1 : 0;
        tiles = std::move(dealt.tiles);
    }
    const auto start = std::chrono::steady_clock::now();
    Solver solver(std::move(tiles));
    const SolveResult r = solver.solve(o.limit, static_cast<double>(o.ms));
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    char line[128];
    // Begins with a space because the worker puts the map's index in front: map 2 with seed 7
    // gives "2 7 0 1 1 3.250" when solved in 3.25 ms without a split.
    std::snprintf(line, sizeof line, " %ld %d %d %d %.3f\n", seed, split, r.solvable ? 1 : 0, r.decided ? 1 : 0, ms);
    return line;
}

void addResult(MapStats& m, const char* rest) {
    long seed = 0;
    int split = 0, solvable = 0, decided = 0;
    double ms = 0;
    // rest starts at the space after the map's index, which scanf skips. A line without all five
    // fields adds nothing to the sums.
    if (std::sscanf(rest, "%ld %d %d %d %lf", &seed, &split, &solvable, &decided, &ms) != 5) return;
    m.split += split;
    m.solvable += solvable;
    m.undecided += decided ? 0 : 1;
    m.ms += ms;
}

// The parent loads the maps, then forks workers that inherit them and send back one text line per
// deal. It adds up these lines as they come in and prints only after all workers have ended, so
// the output keeps the order of the arguments however the work was spread.
int cmdStats(const Options& o) {
    if (o.maps.empty() || o.seeds < 1) return usage("stats needs maps and --seeds K");
    std::vector<MapStats> maps(o.maps.size());
    struct Unit {
        size_t map;
        long seed;
    };
    std::vector<Unit> units;
    // A map with an error gets no units but keeps its place in the list, so the index in a unit
    // fits both lists.
    for (size_t i = 0; i < maps.size(); ++i) {
        maps[i].path = o.maps[i];
        if (!loadMap(maps[i].path, maps[i].bytes, maps[i].map, maps[i].error)) continue;
        if (o.uniform && maps[i].map.tiles.size() != 144) {
            maps[i].error = "--uniform needs a map of 144 tiles";
            continue;
        }
        // Seeds count from 1 up to and including K. The units of one map stand side by side, so
        // dealing them out in turn spreads a map's seeds over the workers.
        for (long s = 1; s <= o.seeds; ++s) units.push_back(Unit{i, s});
    }

    // hardware_concurrency may return 0 when the number of cores is not known, hence the lower
    // bound on the next line.
    int jobs = o.jobs > 0 ? o.jobs : static_cast<int>(std::thread::hardware_concurrency());
    if (jobs < 1) jobs = 1;
    // No worker is started without work: 3 units with 8 jobs give 3 workers. With no units at all
    // the count stays 1, but the fork loop below does not run.
    if (static_cast<size_t>(jobs) > units.size()) jobs = static_cast<int>(std::max<size_t>(1, units.size()));
    // Empties the buffer before the forks, so no child starts with a copy of unwritten output.
    std::fflush(stdout);

    // Worker k takes units k, k + J, k + 2J, ... and writes one result line per unit to its pipe.
    std::vector<int> fds;
    std::vector<pid_t> pids;
    for (int k = 0; k < jobs && !units.empty(); ++k) {
        int p[2];
        // Made before the fork so that both processes hold it; each then closes the end it does
        // not use.
        if (pipe(p) != 0) {
            std::perror("mahjong-tool: pipe");
            return 2;
        }
        const pid_t pid = fork();
        if (pid < 0) {
            std::perror("mahjong-tool: fork");
            return 2;
        }
        if (pid == 0) {
            close(p[0]);
            // With 5 units and 2 jobs, worker 0 takes 0, 2 and 4 and worker 1 takes 1 and 3. The
            // parent needs no further word with them.
            for (size_t u = static_cast<size_t>(k); u < units.size(); u += static_cast<size_t>(jobs)) {
                const std::string line = std::to_string(units[u].map) + runUnit(maps[units[u].map], units[u].seed, o);
                // write may take only part of the line, so the rest is sent in further calls.
                for (size_t off = 0; off < line.size();) {
                    const ssize_t w = write(p[1], line.data() + off, line.size() - off);
                    // The nonzero status is how the parent learns that lines are missing.
                    if (w <= 0) _exit(3);
                    off += static_cast<size_t>(w);
                }
            }
            close(p[1]);
            // Leaves without flushing stdio or running exit handlers, which belong to the parent.
            _exit(0);
        }
        // The parent has to give up its write end, or the pipe would never report its end and the
        // reading loop would wait for ever. Doing it before the next fork also keeps this end out
        // of later workers.
        close(p[1]);
        fds.push_back(p[0]);
        pids.push_back(pid);
    }

    // Holds the unfinished line of each pipe, since a read may stop in the middle of one.
    std::vector<std::string> pending(fds.size());
    size_t open = fds.size();
    while (open > 0) {
        // Rebuilt each round without the closed pipes; which leads from a position in polls back
        // to the worker's index in fds and pending.
        std::vector<pollfd> polls;
        std::vector<size_t> which;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (fds[i] < 0) continue;
            polls.push_back(pollfd{fds[i], POLLIN, 0});
            which.push_back(i);
        }
        if (poll(polls.data(), polls.size(), -1) < 0) {
            // A signal broke off the wait and nothing was lost, so the round starts again.
            if (errno == EINTR) continue;
            std::perror("mahjong-tool: poll");
            return 2;
        }
        for (size_t q = 0; q < polls.size(); ++q) {
            // A hang-up is read as well: there may still be lines in the pipe, and only a read
            // that returns nothing closes it below.
            if (!(polls[q].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const size_t i = which[q];
            char buf[4096];
            const ssize_t got = read(fds[i], buf, sizeof buf);
            if (got <= 0) {
                close(fds[i]);
                // Marks the pipe as done for the rounds to come. The slot stays in place, so the
                // other indices do not shift.
                fds[i] = -1;
                --open;
                continue;
            }
            pending[i].append(buf, static_cast<size_t>(got));
            size_t nl;
            // One read can bring several lines. The whole ones are taken off the front, and what
            // follows the last line break waits for the next read.
            while ((nl = pending[i].find('\n')) != std::string::npos) {
                const std::string line = pending[i].substr(0, nl);
                pending[i].erase(0, nl + 1);
                char* rest = nullptr;
                // Leaves rest just behind the index, inside line, so it has to be used before line
                // goes out of scope.
                const unsigned long m = std::strtoul(line.c_str(), &rest, 10);
                if (m < maps.size()) addResult(maps[m], rest);
            }
        }
    }
    bool workerFailed = false;
    // Waits only once the pipes are at their end. Waiting earlier could hang, because a worker
    // facing a full pipe cannot exit until someone reads it.
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A worker ended by a signal counts as failed, just like one with a nonzero status.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) workerFailed = true;
    }

    int bad = 0;
    for (const MapStats& m : maps) {
        if (!m.error.empty()) {
            std::printf("%s\terror=%s\n", m.path.c_str(), m.error.c_str());
            ++bad;
            continue;
        }
        std::printf("%s\ttiles=%zu\tlayers=%d\tseeds=%ld\tsplit=%ld\tsolvable=%ld\tundecided=%ld\tms=%.1f\n",
                    m.path.c_str(), m.map.tiles.size(), m.map.layers, o.seeds, m.split, m.solvable, m.undecided, m.ms);
    }
    // Comes after the table, so the partial counts are still shown, and takes precedence over the
    // status for a bad map.
    if (workerFailed) {
        std::fprintf(stderr, "mahjong-tool: a worker process failed; the counts are incomplete\n");
        return 2;
    }
    return bad ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage("no command");
    const std::string cmd = argv[1];
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        // Help that was asked for goes to stdout with status 0, whereas usage prints it to stderr
        // after the reason.
        std::fputs(kHelp, stdout);
        return 0;
    }
    Options o;
    // The options are parsed before the command is looked up, so with both wrong it is the option
    // that gets reported.
    if (const char* why = parseArgs(argc, argv, o)) return usage(why);
    if (cmd == "check") return cmdCheck(o);
    if (cmd == "deal") return cmdDeal(o);
    if (cmd == "solve") return cmdSolve(o);
    if (cmd == "stats") return cmdStats(o);
    if (cmd == "replay") return cmdReplay(o);
    return usage("unknown command");
}
