#pragma once
// Replays: the record of one play, its file format, and the check that re-plays it on the model.
//
// The file (UTF-8 JSON, at most kMaxReplayBytes):
//   {"version":2,"map":"R_S","mapDigest":"0123456789abcdef","deal":N,"shuffles":[K,...],
//    "events":[{"t":1.25,"pair":[i,j]},{"t":3.5,"undo":true},{"t":4,"redo":true},
//              {"t":5,"hint":true},{"t":6,"shuffle":true}],
//    "score":S,"elapsed":E}
// map: the round and stage ("0_3" is res/map/0_3.map); mapDigest: digestOf (LevelMap.h) the map
// the play was made on, so that a play on another version of the map is refused as such and not
// as a move that does not fit (optional, for the records written before it); deal: the number of the deal shown (0 ..
// 2^32 - 1), dealt as it is, with no proof asked; shuffles: for each shuffle of the play in order
// (those a shuffle event made and those a pair or redo made on a board left without a free pair),
// how many tries it took, 1 .. 16, before one was proven clearable. The record so holds every
// outcome of the proof, and checks the same whatever the solver proves later. A count past a try
// that carries its own proof (Board::dealProvesItself, where the proof always stops) is refused.
// t: the play's time in seconds, never decreasing; pair: two tile numbers in the map's order (the
// order of `mahjong-tool deal`), left tile first; score and elapsed: what the play ended with (at
// a clear, the score of the clock rules in Play.h and the time it was taken). Every key is
// required, none other is allowed, no key twice, each event has "t" and exactly one action.
//
// Version 1, the same without "shuffles", is still read: its deal is dealt as it is too (it was
// the number shown), and its shuffles are found again. Each takes one try unless the play then
// fails; then the checker looks for other counts of tries (1 .. 16, never past a try that proves
// itself), within kMaxReplaySearch re-plays of the record, and only for a record whose re-play made
// at most kMaxReplaySearchShuffles shuffles (a play has a few: each costs 8 s), so that a forged
// record cannot make its check cost more than a few ordinary ones. So a version-1 file checks
// whatever the solver proves, as long as the counts it took can be found within those bounds.
//
// For a server, the whole API is:
//   board::FolderMaps maps("/usr/share/mahjong/res");     // or any MapSource
//   board::ReplayCheck r = board::checkReplay(bytes, maps);
//   r.valid, r.cleared, r.score, r.elapsed; r.reason when not valid.
// checkReplay never throws, reads nothing but the map it names through the MapSource (the name is
// checked to be digits, '_', digits before it is used) and bounds every size.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "LevelMap.h"
#include "Play.h"

namespace board {

constexpr size_t kMaxReplayBytes = 4u << 20;
constexpr size_t kMaxReplayEvents = 100000;
constexpr double kMaxReplaySeconds = 1e7;
constexpr int kReplayVersion = 2;       // what recordOf writes
constexpr int kMaxReplaySearch = 32;    // re-plays a version-1 record may cost its check
constexpr int kMaxReplaySearchShuffles = 64;   // a version-1 record with more is re-played once only

struct Replay {
    int version = kReplayVersion;
    std::string map;            // "R_S"
    uint32_t deal = 0;
    std::vector<int> shuffles;  // version 2: the tries of each shuffle
    std::string mapDigest;      // version 2: digestOf the map played, "" when the record has none
    std::vector<Event> events;
    int score = 0;
    double elapsed = 0;
};

// The record of a play so far; score and elapsed are the play's result when it is cleared, else
// 0 and the play's time.
Replay recordOf(const Play& play);
std::string toJson(const Replay& r);
// Parses with the strict rules above; false and the reason ("malformed file: ...") otherwise.
bool parseReplay(std::string_view json, Replay& out, std::string& reason);

// True when name is a map name: 1 to 3 digits, '_', 1 to 3 digits.
bool validMapName(std::string_view name);

// Where the checker finds a map by name.
class MapSource {
public:
    virtual ~MapSource() = default;
    // The map's bytes; false and the reason when there is no such map.
    virtual bool load(const std::string& name, std::vector<uint8_t>& bytes, std::string& reason) const = 0;
};

// Maps in DIR/map/NAME.map (DIR is the game's res folder).
class FolderMaps : public MapSource {
public:
    explicit FolderMaps(std::string resDir) : dir_(std::move(resDir)) {}
    bool load(const std::string& name, std::vector<uint8_t>& bytes, std::string& reason) const override;

private:
    std::string dir_;
};

struct ReplayCheck {
    bool valid = false;
    bool cleared = false;
    int score = 0;
    double elapsed = 0;
    std::vector<int> shuffles;   // the tries each shuffle took (a version-1 record's, as found again)
    std::string mapDigest;       // digestOf the map checked on
    std::string reason;     // why it is not valid
};
// The record as version 2, with the shuffles its check took and the map's digest: one play has one such text whatever
// version it came in (a server's canonical form).
Replay upgraded(const Replay& replay, const ReplayCheck& check);

// Re-plays the record on the model: every event at its time, every pair checked (range, on the
// board, free, same kind), the clock rules applied; then the score and the elapsed time must be
// what the events give.
ReplayCheck checkReplay(const Replay& replay, const LevelMap& map);
ReplayCheck checkReplay(std::string_view json, const MapSource& maps);
// {"valid":true,"cleared":B,"score":S,"elapsed":E} or {"valid":false,"reason":"..."}
std::string toJson(const ReplayCheck& r);

}  // namespace board
