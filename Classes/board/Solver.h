#pragma once
// An exact solver for a dealt board with every kind in sight: can the board be cleared by taking
// free pairs of one kind? Free means what the game's tiles mean by it: nothing on top, even by
// half a tile, and the left or the right side empty.
//
// First a short plain search over moves (cheap order, a forgetting memo of hashes) tries to clear
// the board: a fifth of the uniform turtle deals clear that way at once, and a clearing found is
// played for real, so it needs no proof. When it fails, a walk over whole pairings tries next: every
// kind paired off, the board played greedily (a pair leaves once both of its tiles are free, which
// costs a small part of a search's board), and where that play sticks, one kind with a tile free
// there is paired another way, kept unless fewer tiles leave. It starts from the pairs of the plain
// search and clears most of the boards that missed. Only when it fails too do the probes of the
// dealt board and the exact search below run. A board with a kind of more than four tiles (some
// large maps) gets no walk; its plain search runs longer and with the cheap proofs instead.
//
// The exact search decides pairings rather than moves. Once it is settled which tile goes with which,
// taking any settled pair as soon as both of its tiles are free is never wrong (taking tiles only
// frees others), so a board with every pairing settled is cleared greedily or not at all. The
// search therefore branches on how the four tiles of one kind pair off (three ways at most) and
// plays every settled pair the moment it can. What keeps it fast:
// - the safe reduction: when every tile of a kind still on the board is free, taking them all is
//   never wrong, so that step is made without branching, as often as it applies;
// - dead-board proofs: a tile that lies on another (through a stack of tiles) must leave strictly
//   before it, so the two can never be a pair; a kind whose remaining tiles cannot be paired under
//   that rule is stuck. Beyond that the board is played "loosely" (forced pairs together, every
//   other tile alone once a partner that one of its kind's remaining pairings gives it is free or
//   gone): loose play is easier than the game,
//   so a board it cannot empty is stuck. Every third level also tries every open pairing of every
//   kind by loose play and drops the ones that fail; at the root (until a round finds nothing new)
//   and, on long searches, three levels down, every open pairing of one kind is tried against every
//   open pairing of another where a tile of one lies on a tile of the other, which catches kinds
//   that block each other;
// - a table of stuck boards of fixed size (see Memo in the source): a verdict is taken from it only
//   on a match of the whole board, so it stays exact; when full, the cheapest proof makes room;
// - learned sets of pairings: where a probe or loose play sticks, the few tiles that keep one
//   another there need only the pairings of their own kinds to stay stuck, so no clearing of the
//   dealt board has all of those pairings; and where every way of the kind a board branches on
//   failed for such reasons, their union (without that kind) is one too. Each such set (up to
//   4,096 a search) holds on every board after, restarts included: a board that has all of one is
//   stuck, and one that has all but one pairing of a kind still open has that pairing ruled out
//   without a probe;
// - branch order: the kinds with only one way left are settled first, all on one level, then the
//   kind that has stood in the way most often (loose play stopped on one of its free tiles, or a
//   probe ruled out one of its pairings) for the cube of the ways it has left, wherever its tiles
//   lie: a board is stuck on a few kinds that block each other, and settling those first proves it
//   without branching on the rest; of its ways, the one the walk's best pairing gave it goes first;
// - restarts: short runs with reshuffled choices, their lengths in Luby's sequence, keeping the
//   table, with a plain search between runs, so that one bad early choice does not hold the search
//   for long; after some 1,000 boards, one last run (a board still open by then is most often
//   stuck, and restarts only make its proof longer);
// - a budget of boards and of time: out of either, the answer is "undecided", never a guess.
// Kinds with more than four tiles (large maps) are searched move by move.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

struct SolverTile {
    int x, y, z, type;
};

struct SolveResult {
    bool solvable = false;
    bool decided = true;                    // false when the node or time limit was reached first
    uint64_t nodes = 0;                     // boards searched
    std::vector<std::pair<int, int>> moves; // a clearing order, as indices into the tiles
};

class Solver {
public:
    explicit Solver(std::vector<SolverTile> tiles);
    ~Solver();
    // Decides the board, or gives up undecided once nodeLimit boards have been searched or msLimit
    // milliseconds have passed (0: no time limit). The memory it uses is fixed: at most 8 MB for the
    // table of stuck boards (4 MB for 144 tiles), 96 KB at most for the learned sets, and scratch
    // that grows with the square of the tile count (some 300 KB for 144 tiles, some 2 MB for 400).
    // The table and the scratch, and what depends only on where the tiles lie, stay with the thread
    // for its next solve.
    SolveResult solve(uint64_t nodeLimit = 2'000'000, double msLimit = 0);

private:
    struct Layout;
    struct Memo;
    struct Play;
    struct Scratch;
    using Word = uint64_t;

    static std::shared_ptr<const Layout> layoutOf(const std::vector<SolverTile>& tiles);
    bool search(int depth);
    bool outOfTime();
    bool quick(int depth);
    bool walk(uint64_t plays, uint64_t* used);
    void groupFree(int* freeTiles, int* freeCount) const;
    int weightNow(int t) const;
    int wayOf(int kind, int a, int b) const;
    bool stuck();
    void prepareLoose();
    bool looseClears();
    void setPairs(bool on);
    bool loosePlay();
    bool probePlay(int watchKind, int watchKind2, int from);
    bool replay(const Word* start, int from, int watchLeft, const int* order, int count, Play* out);
    template <int kWords>
    bool replayIn(const Word* start, int from, int watchLeft, const int* order, int count, Play* out);
    bool pairProbes();
    using Nogood = std::array<uint64_t, 3>;
    void pairingsNow(uint64_t* held) const;
    int nogoodsRuleOut();
    int learnStuck(const Word* left, int kind, int way);
    int learnAllRuledOut(int kind);
    int addNogood(const Nogood& ng);   // keeps a learned set; gives its index
    bool joinReasons(int kind, uint8_t ways, Nogood& ng) const;
    void settle(int kind, int way);
    void unsettle(int kind);
    int lowestOf(int kind) const;
    void fourOf(int kind, int* v) const;   // the kind's first four tiles still present, in its order
    void take(int t);
    void putBack(int t);
    bool isFree(int t) const {
        const int* b = &blockers_[static_cast<size_t>(3 * t)];
        return b[0] == 0 && (b[1] == 0 || b[2] == 0);
    }
    bool present(int t) const { return (bits_[t >> 6] >> (t & 63)) & 1; }
    // true when a lies on b through tiles still present, so a must leave before b
    bool above(int a, int b) const { return (below_[a * words_ + (b >> 6)] >> (b & 63)) & 1; }
    // two tiles that can be a pair: neither lies on the other
    bool canPair(int a, int b) const { return !above(a, b) && !above(b, a); }
    // the ways (bits 1..3, see byWay in the source) four tiles of a kind can pair off in by that rule
    uint8_t pairableWays(const int* v) const;

    int n_ = 0;
    int words_ = 0;
    std::vector<SolverTile> tiles_;
    int kinds_ = 0;
    std::vector<int> kindOf_;                   // tile -> dense kind number
    std::vector<std::vector<int>> tilesOfKind_;
    std::vector<int> kindFirst_, kindFlat_;     // the same flat: kind k's tiles from kindFirst_[k]
    size_t workBound_ = 0;
    std::shared_ptr<const Layout> layout_;      // where the tiles lie: shared by deals of one map
    // for each tile: the tiles it is the left / right neighbour of
    const std::vector<std::vector<int>>& leftOf_;
    const std::vector<std::vector<int>>& rightOf_;
    const std::vector<std::vector<int>>& leftN_;   // per tile: its neighbours on the left, on the right
    const std::vector<std::vector<int>>& rightN_;
    // read from the layout: the links flat and as bit sets (see layoutOf)
    const int* depStart_ = nullptr;
    const int* deps_ = nullptr;
    const Word* freeMask_ = nullptr;
    // made for the first loose play (see prepareLoose): most boards clear before any
    std::vector<Word> nearKind_;                // per kind: its tiles and those on or beside them
    std::vector<Word> wakes_;                   // per tile: the tiles a probe looks at again when it leaves
    std::vector<int> blockers_;                 // per tile: present tiles on it, on its left, on its right
    std::vector<int> remainingOfKind_;
    std::vector<int> partner_;                  // settled partner of a tile, or -1
    std::vector<uint8_t> settled_;              // per kind: its four tiles' pairing is settled
    std::vector<uint8_t> dead_;                 // per kind of four: pairings loose play ruled out (bits 1..3)
    std::vector<std::pair<int, uint8_t>> deadLog_;   // (kind, mask before), undone as the search backs up

    // The board as the memo sees it: the present tiles as a bit set, then, for every settled kind,
    // a bit on the partner of its lowest tile (which names the pairing).
    std::vector<Word> bits_;
    const Word* below_ = nullptr;               // per tile: present tiles it lies on, directly or not
    const uint64_t* zobrist_ = nullptr;
    const uint64_t* zobristMark_ = nullptr;
    uint64_t hash_ = 0;
    int remaining_ = 0;
    uint64_t nodes_ = 0, limit_ = 0;
    bool hasDeadline_ = false, timedOut_ = false;
    std::chrono::steady_clock::time_point deadline_;
    uint64_t quickNodes_ = 0, quickLimit_ = 0;
    bool quickShuffle_ = false;                 // quick() shakes its move order with noise
    bool largeKinds_ = false;                   // some kind has more than four tiles (no walk then)
    uint64_t proverStart_ = 0;                  // nodes_ when the exact search began
    bool rootPairsDone_ = false;                // the root's probes of two kinds together have run
    const int* weight_ = nullptr;               // per tile: how much it holds back
    // per kind: how often it stood in the way, counted over the whole search (restarts included) —
    // each time loose play stopped with one of its tiles free, and each pairing of it a probe ruled
    // out. The search branches on the kind with the most trouble for its ways left.
    std::vector<double> trouble_;
    // per pair of kinds (k1 * kinds + k2): a tile of one lies on a tile of the other, through a stack
    std::vector<uint8_t> stacked_;
    bool aborted_ = false;
    // Learned in the exact search (see learnStuck): sets of pairings, as bit sets per way (word
    // w - 1 holds kind k for "k paired by way w"), of which no clearing of the dealt board has all.
    // They hold for every board of the search, restarts included.
    bool learn_ = false;                        // kinds fit the sets (at most 64, of two or four tiles)
    int searchDepth_ = 0;                       // the level stuck() is called for
    std::vector<Nogood> nogoods_;
    std::vector<uint64_t> nogoodKinds_;         // per set: its kinds, whatever their ways
    // per kind and way (kind * 4 + way): why the way is ruled out on this line of play, the index of
    // the set that did it, kOnDealtBoard, or -1 when not known (two kinds probed together)
    std::vector<int> reason_;
    std::vector<uint8_t> ruledOutAtRoot_;        // per kind: the ways ruled out on the dealt board
    // why the board search() last gave up on was stuck, when a set says so (failKnown_); stuck()
    // leaves the index of its set, or -1, in stuckWhy_
    Nogood failWhy_{0, 0, 0};
    bool failKnown_ = false;
    int stuckWhy_ = -1;
    std::vector<int> indexInKind_;               // tile -> its place among its kind's tiles
    bool probeHere_ = true;                     // stuck() may probe the open pairings at this board
    bool pairProbe_ = false;                    // and two kinds together
    int attempt_ = 0;
    uint64_t rng_ = 0;
    uint64_t nextRandom() {
        rng_ ^= rng_ << 13;
        rng_ ^= rng_ >> 7;
        rng_ ^= rng_ << 17;
        return rng_;
    }
    std::vector<std::pair<int, int>> path_;
    std::vector<std::pair<int, int>> deepest_;   // the first plain search's longest line of pairs
    std::vector<int> hint_;                      // per kind: its way in the walk's best pairing (1..3)
    Memo* memo_ = nullptr;   // the thread's table of stuck boards, while the exact search runs
    std::unique_ptr<Scratch> scratch_;
};
