#include "Solver.h"

#include "Board.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {
// Every open pairing is tried by loose play (see stuck) on every third level of the search only:
// what a probe rules out stays ruled out below, so the levels under it gain little from their own.
// (Kinds left with one pairing are settled together as one level, so most levels decide a kind.)
constexpr int kProbeEvery = 3;
// the deepest level below the root where two kinds are probed together (a level with probes)
constexpr int kPairProbeDepth = kProbeEvery;
// ... once the search has taken that many boards (an easy board never pays for them)
constexpr uint64_t kPairProbeAfter = 4000;
// ... and at the root, once the exact search has taken that many boards without an answer
constexpr uint64_t kRootPairAfter = 200;
// the table of stuck boards: its size in bytes
constexpr size_t kMemoBytes = size_t{8} << 20;
// the most sets of pairings one search learns (see learnStuck): 24 bytes each
constexpr size_t kMaxNogoods = 4096;
// a board whose every way of its branching kind failed learns why only with at most this many
// pairings in the set (larger ones seldom hold again and cost every board a look)
constexpr int kMaxBranchNogood = 32;
// a reason (see reason_) for a pairing ruled out by what holds for every board: the dealt board's
// probes, or two tiles of which one lies on the other
constexpr int kOnDealtBoard = -2;
// the plain searches: how many boards each
// Each is a greedy play with a little backing up (a clearing that needs no backing up takes some 30
// to 40 boards on the turtle); all but the first (which runs before the walk over pairings, the
// others between the exact search's runs) have their choices shaken by noise. Where every kind has
// at most four tiles, a board the first misses is left to the walk, which clears most such boards
// for less than a longer plain search or the cheap proofs in it would: so there it runs short and
// without proofs. A board with a larger kind gets no walk and its search goes move by move, so
// there the plain searches run longer and with the cheap proofs.
constexpr uint64_t kQuickNodes = 40;
constexpr uint64_t kQuickNodesLargeKinds = 60;
// the noise: a move's weight is scaled by 4 and up to this much is added at random
constexpr uint64_t kQuickNoise = 200;
// the walk over pairings: how many greedy plays at most, and how many of them cost one board of the
// budget (a play is a single pass over the board, a search's board runs probes besides). On the
// turtle a play costs some 0.8 us and an exact search's board some 30: the deals the walk clears
// late would cost the exact search more, and every deal going on to it pays for the plays. Side by
// side over the uniform deals, p99 was some 4 % higher at 5,000 plays and 15 % at 3,000.
constexpr uint64_t kWalkPlays = 4000;
constexpr uint64_t kWalkPlaysPerBoard = 16;
// the walk keeps a change that clears fewer tiles this often in a hundred, so it does not sit on a
// pairing no single change improves
constexpr uint64_t kWalkWorseKept = 2;
// A change to a kind changed fewer than this many plays before (the start counts as a change of
// every kind) is drawn again, up to kWalkRedraws times, so the walk does not keep turning the same
// few kinds back and forth: of 10,000 uniform turtle deals, 58 more clear within the walk's plays,
// and those it clears take some 18 % fewer plays on average.
constexpr uint64_t kWalkRecent = 10;
constexpr int kWalkRedraws = 4;
// the shortest run of the search, in boards: longer than the path of an easy clearing, short enough
// that a run led astray early gives way soon to one with other choices
constexpr uint64_t kUnit = 128;
// Once the exact search over pairings has taken this many boards, its next run is its last, with all
// the budget left: a board still open by then is most often stuck, and the proof of that only grows
// with every run that starts it again from the top. (A search move by move, for a board with a
// larger kind, keeps restarting: its long runs are what the restarts cut short.)
constexpr uint64_t kLastRunAfter = 1000;
// Luby's sequence of run lengths 1 1 2 1 1 2 4 1 1 2 1 1 2 4 8 ..., as powers of two (i from 1)
int lubyExponent(uint64_t i) {
    for (;;) {
        int k = 1;
        while ((uint64_t{1} << k) - 1 < i) ++k;
        if ((uint64_t{1} << k) - 1 == i) return k - 1;
        i -= (uint64_t{1} << (k - 1)) - 1;
    }
}
// The four tiles v of a kind as two pairs when paired by `way` (1..3): v[0] with v[way] into p[0]
// and p[1], the other two into p[2] and p[3]; so p[i] pairs with p[i ^ 1].
inline void byWay(const int* v, int way, int* p) {
    p[0] = v[0];
    p[1] = v[way];
    for (int i = 1, q = 2; i < 4; ++i)
        if (i != way) p[q++] = v[i];
}
// The way (1..3, as byWay) that pairs the tiles at indices ia and ib of a kind of four.
inline int wayOfIndices(int ia, int ib) { return ia == 0 ? ib : ib == 0 ? ia : 6 - ia - ib; }
// Whether a tile is free on the board `live` (its present tiles as a bit set), read from the
// tile's masks: the tiles on it, on its left and on its right, `words` words each.
inline bool freeIn(const uint64_t* m, const uint64_t* live, int words) {
    uint64_t on = 0, left = 0, right = 0;
    for (int w = 0; w < words; ++w) {
        on |= m[w] & live[w];
        left |= m[words + w] & live[w];
        right |= m[2 * words + w] & live[w];
    }
    return on == 0 && (left == 0 || right == 0);
}
}  // namespace

// Boards already known to be stuck, in a table of fixed size: buckets of four entries on the board's
// Zobrist hash, and each entry keeps the whole board (present tiles and settled pairings), so a
// verdict is only taken from the table on a full match. When a bucket is full the entry that cost
// the least search to prove makes room.
//
// The table is the thread's, kept with its scratch from search to search: each entry is stamped with
// the search that wrote it, and an entry of an earlier search counts as empty, so a new search starts
// with nothing to clear. (Made afresh for every search, its pages were new to the process each time,
// and the faults of first touching them cost an exact search some 10 %.)
struct Solver::Memo {
    static constexpr size_t kBucket = 4;
    Memo(size_t words, size_t bytes) : words(words) {
        size_t capacity = kBucket;
        while (capacity * 2 * (words * sizeof(Word) + sizeof(uint64_t) + 2 * sizeof(uint32_t)) <= bytes) capacity *= 2;
        mask = capacity - 1;
        // Only the stamps need zeros (an entry's cost, hash and board are read only once it holds
        // one of this search), and pages the searches never reach cost nothing.
        hashes.reset(static_cast<uint64_t*>(std::malloc(capacity * sizeof(uint64_t))));
        work.reset(static_cast<uint32_t*>(std::malloc(capacity * sizeof(uint32_t))));
        stamps.reset(static_cast<uint32_t*>(std::calloc(capacity, sizeof(uint32_t))));
        keys.reset(static_cast<Word*>(std::malloc(capacity * words * sizeof(Word))));
        if (!hashes || !work || !stamps || !keys) mask = 0;   // no room: the search simply runs without a table
    }

    // a new search: every entry so far counts as empty
    void begin() {
        if (++stamp != 0) return;
        // after 2^32 searches, the stamps start again from a cleared table
        if (mask != 0) std::fill(stamps.get(), stamps.get() + mask + 1, uint32_t{0});
        stamp = 1;
    }

    bool contains(const Word* key, uint64_t hash) const {
        if (mask == 0) return false;
        const size_t base = hash & mask & ~(kBucket - 1);
        for (size_t i = base; i < base + kBucket; ++i)
            if (stamps.get()[i] == stamp && work.get()[i] != 0 && hashes.get()[i] == hash &&
                std::memcmp(&keys.get()[i * words], key, words * sizeof(Word)) == 0)
                return true;
        return false;
    }

    // cost: boards searched to prove it stuck (at least 1)
    void insert(const Word* key, uint64_t hash, uint64_t cost) {
        if (mask == 0) return;
        const uint32_t c = static_cast<uint32_t>(std::min<uint64_t>(std::max<uint64_t>(cost, 1), UINT32_MAX));
        const size_t base = hash & mask & ~(kBucket - 1);
        size_t victim = base;
        bool empty = false;
        for (size_t i = base; i < base + kBucket; ++i) {
            if (stamps.get()[i] != stamp || work.get()[i] == 0) {
                victim = i;
                empty = true;
                break;
            }
            if (work.get()[i] < work.get()[victim]) victim = i;
        }
        if (!empty && work.get()[victim] > c) {
            // keep the dearer proof, but let every entry age so the bucket does not freeze
            --work.get()[victim];
            return;
        }
        stamps.get()[victim] = stamp;
        work.get()[victim] = c;
        hashes.get()[victim] = hash;
        std::memcpy(&keys.get()[victim * words], key, words * sizeof(Word));
    }

    struct Free {
        void operator()(void* p) const { std::free(p); }
    };
    size_t words;
    size_t mask = 0;
    uint32_t stamp = 0;                         // the search under way
    std::unique_ptr<uint64_t[], Free> hashes;
    std::unique_ptr<uint32_t[], Free> work;     // the cost of an entry's proof (0: aged out, empty)
    std::unique_ptr<uint32_t[], Free> stamps;   // the search that wrote an entry
    std::unique_ptr<Word[], Free> keys;
};

// A loose play that emptied its board: the order the tiles left in, the board's present tiles and
// its kinds' rules (see stuck), kept in the scratch's one block for all plays.
struct Solver::Play {
    int* order = nullptr;
    int count = 0;
    Word* bits = nullptr;
    int* rule = nullptr;
};

// The per-level scratch and the kind offsets; kept out of the header so its users see only what
// they call.
struct Solver::Scratch {
    // scratch of one level of the search, kept between calls so the search allocates nothing
    struct Level {
        int* freeTiles = nullptr;     // free tiles grouped by kind: kind k from kindStart[k]
        int* freeCount = nullptr;
        struct Move {
            int a, b, weight;
        };
        std::vector<Move> moves;
        std::vector<int> forced;      // the kinds settled together, left with one pairing each: 4 * kind + way
    };
    std::vector<int> kindStart;
    std::vector<Level> levels;
    std::unique_ptr<int[]> levelBlock;   // the levels' free tiles and counts, in one block (each written before it is read)
    // what the greedy steps of each level did, undone in reverse: a tile index for a tile taken,
    // or -(kind + 1) followed by the partner of the kind's lowest tile for a pairing given up
    std::vector<int> undo;
    std::vector<uint8_t> ways;    // stuck(): per kind of four, the pairings still possible (bits 1..3)
    std::vector<int> kindTiles;   // stuck(): the present tiles of one kind
    std::vector<int> pairOf;      // stuck(): tile -> its partner in a forced pair, or -1
    std::vector<std::pair<int, int>> pairs;
    std::vector<int> sim;                // loosePlay(): the blocker counts as tiles leave
    std::vector<uint8_t> gone;
    // stuck(): the possible partners of each tile of a kind not paired off, tile t's from
    // mateSlot[t] (room for all the others of its kind), mateCount[t] of them
    std::vector<int> mateSlot, mateCount, mates;
    std::vector<int> mateWays;           // per kind of four: the ways its partners were noted for, or -1
    std::vector<int> order;              // the tiles in the order the last full loose play took them
    int orderCount = 0;
    std::vector<int> firstLeave, probeKinds, pairKinds;
    // the probes: the present tiles where they start, and the board of the one running
    std::vector<Word> runLive, live;
    std::vector<uint8_t> watched;        // replay(): per kind, it may play more strictly than in the order
    // stuck(): per kind, what its rule in loose play is (0 none left, 1 a pair, 16 + way a pairing
    // fixed, 32 + the ways left, 64 + the tiles left of a larger kind)
    std::vector<int> rule, changed;
    // Loose plays that emptied their boards, kept for the boards after them. Each board is part of
    // the one before it, so there are at most n + 1; plays[playCount] is the room for the next.
    std::vector<Play> plays;
    std::unique_ptr<int[]> playInts;     // the plays' orders and rules, in one block (written before read)
    std::unique_ptr<Word[]> playBits;    // and their boards
    int playCount = 0;
    std::vector<Word> heldBits;          // replay(): the tiles passed over that could not leave yet
    // quick(): hashes of boards it failed on, forgetting; kept from solve to solve, each solve's
    // entries told apart by its own salt mixed into them, so the table is never cleared
    std::vector<uint64_t> quickMemo;
    std::unique_ptr<Memo> memo;          // the exact search's table of stuck boards (see Memo)
    uint64_t salt = 0, solves = 0;
    std::vector<int> workBuf;            // loosePlay(): its stack
    // learnStuck(): the tiles that keep one another stuck, those still to look at, where to start,
    // and the board loose play stuck on
    std::vector<Word> coreIn, stuckAt;
    std::vector<int> coreTodo, seeds;
    size_t levelRoom = 0, playIntRoom = 0, playBitRoom = 0;   // what levelBlock, playInts and playBits hold
};

// What depends only on where the tiles lie, not on their kinds: the links between tiles in the
// forms the hot loops read, the tiles each lies on through stacks, and the hash keys.
struct Solver::Layout {
    std::vector<board::Pos> places;
    std::vector<std::vector<int>> leftOf, rightOf, leftN, rightN;
    std::vector<int> depStart, deps, blockers, weight;
    std::vector<int> depTile;           // the same links as the tile counted against ...
    std::vector<uint32_t> depStep;      // ... and the step off its packed counts (see walk)
    std::vector<Word> freeMask, below;
    std::vector<uint64_t> zobrist, zobristMark;
};

// Deals of one map share where their tiles lie, and the game and the tools deal one map many times
// over (a deal the proof turns down, the next seed, a shuffle): so the layout last built on this
// thread is kept and used again while the places are the same.
std::shared_ptr<const Solver::Layout> Solver::layoutOf(const std::vector<SolverTile>& tiles) {
    static thread_local std::shared_ptr<const Layout> last;
    const int n = static_cast<int>(tiles.size());
    const int words = (n + 63) / 64;
    if (last && last->places.size() == tiles.size() &&
        std::equal(tiles.begin(), tiles.end(), last->places.begin(),
                   [](const SolverTile& t, const board::Pos& p) { return t.x == p.x && t.y == p.y && t.z == p.z; }))
        return last;
    auto l = std::make_shared<Layout>();
    l->places.reserve(tiles.size());
    for (const SolverTile& t : tiles) l->places.push_back(board::Pos{t.x, t.y, t.z});
    // The relations are the board model's own (the free rule is stated once, in board::linksOf):
    // a tile lies on the tiles below it; it is the left neighbour of the tiles on its right, and
    // the right neighbour of those on its left.
    board::Links links = board::linksOf(l->places);
    const std::vector<std::vector<int>> coversOf = std::move(links.below);
    l->leftOf = std::move(links.right);
    l->rightOf = std::move(links.left);
    // the same links flat, for the hot loops: entry 3u + r counts against tile u's blockers of
    // relation r (0 lies on it, 1 its left side, 2 its right side)
    std::vector<int>& depStart = l->depStart;
    std::vector<int>& deps = l->deps;
    depStart.assign(n + 1, 0);
    for (int t = 0; t < n; ++t) {
        depStart[t] = static_cast<int>(deps.size());
        for (int u : coversOf[t]) deps.push_back(3 * u);
        for (int u : l->leftOf[t]) deps.push_back(3 * u + 1);
        for (int u : l->rightOf[t]) deps.push_back(3 * u + 2);
    }
    depStart[n] = static_cast<int>(deps.size());
    for (int e : deps) {
        l->depTile.push_back(e / 3);
        l->depStep.push_back(uint32_t{1} << (8 * (e % 3)));
    }
    l->blockers.assign(static_cast<size_t>(3 * n), 0);
    for (int e : deps) ++l->blockers[e];
    // the same as bit sets, for the probes' free test: per tile, the tiles on it, on its left and
    // on its right, words words each
    l->freeMask.assign(static_cast<size_t>(3 * n) * words, 0);
    for (int t = 0; t < n; ++t) {
        for (int i = depStart[t]; i < depStart[t + 1]; ++i) {
            const int u = deps[i] / 3, r = deps[i] % 3;
            l->freeMask[(static_cast<size_t>(3 * u) + r) * words + (t >> 6)] |= Word{1} << (t & 63);
        }
    }
    l->leftN.assign(n, {});
    l->rightN.assign(n, {});
    for (int p = 0; p < n; ++p) {
        for (int t : l->leftOf[p]) l->leftN[t].push_back(p);
        for (int t : l->rightOf[p]) l->rightN[t].push_back(p);
    }
    // below: for each tile, the tiles it lies on, directly or through others. A tile still on the
    // board has every tile under it on the board too (none of them is free before it leaves), so
    // this never changes during a search.
    std::vector<int> byLayer(n);
    for (int i = 0; i < n; ++i) byLayer[i] = i;
    std::stable_sort(byLayer.begin(), byLayer.end(), [&](int a, int b) { return tiles[a].z < tiles[b].z; });
    l->below.assign(static_cast<size_t>(n) * words, 0);
    for (int t : byLayer) {
        Word* b = &l->below[static_cast<size_t>(t) * words];
        for (int u : coversOf[t]) {
            b[u >> 6] |= Word{1} << (u & 63);
            const Word* bu = &l->below[static_cast<size_t>(u) * words];
            for (int w = 0; w < words; ++w) b[w] |= bu[w];
        }
    }
    l->weight.assign(n, 0);
    for (int t = 0; t < n; ++t) {
        int w = 0;
        for (int i = 0; i < words; ++i) w += __builtin_popcountll(l->below[static_cast<size_t>(t) * words + i]);
        l->weight[t] = 2 * w;
    }
    uint64_t s = 0x9E3779B97F4A7C15ull;
    l->zobrist.resize(n);
    l->zobristMark.resize(n);
    for (auto* table : {&l->zobrist, &l->zobristMark}) {
        for (auto& z : *table) {
            s ^= s << 13;
            s ^= s >> 7;
            s ^= s << 17;
            z = s;
        }
    }
    last = l;
    return l;
}

Solver::Solver(std::vector<SolverTile> tiles)
    : tiles_(std::move(tiles)), layout_(layoutOf(tiles_)), leftOf_(layout_->leftOf), rightOf_(layout_->rightOf),
      leftN_(layout_->leftN), rightN_(layout_->rightN) {
    n_ = static_cast<int>(tiles_.size());
    words_ = (n_ + 63) / 64;
    std::map<int, int> dense;
    kindOf_.resize(n_);
    for (int i = 0; i < n_; ++i) {
        auto it = dense.emplace(tiles_[i].type, static_cast<int>(dense.size())).first;
        kindOf_[i] = it->second;
    }
    kinds_ = static_cast<int>(dense.size());
    tilesOfKind_.assign(kinds_, {});
    for (int i = 0; i < n_; ++i) tilesOfKind_[kindOf_[i]].push_back(i);
    kindFirst_.assign(kinds_ + 1, 0);
    kindFlat_.clear();
    size_t largest = 0;
    for (int k = 0; k < kinds_; ++k) {
        kindFirst_[k] = static_cast<int>(kindFlat_.size());
        kindFlat_.insert(kindFlat_.end(), tilesOfKind_[k].begin(), tilesOfKind_[k].end());
        largest = std::max(largest, tilesOfKind_[k].size());
    }
    kindFirst_[kinds_] = static_cast<int>(kindFlat_.size());
    indexInKind_.assign(n_, 0);
    for (int k = 0; k < kinds_; ++k)
        for (size_t i = 0; i < tilesOfKind_[k].size(); ++i) indexInKind_[tilesOfKind_[k][i]] = static_cast<int>(i);
    // loose play's stack: the tiles at the start (once each), a tile each time one of its three
    // blocker counts reaches 0 while it is free, and the rest of its kind with each of those and
    // when it leaves: at most n + 3n + 4n (largest - 1)
    workBound_ = static_cast<size_t>(n_) * (4 + 4 * (largest > 0 ? largest - 1 : 0)) + 1;

    // the layout's links, read in place
    depStart_ = layout_->depStart.data();
    deps_ = layout_->deps.data();
    freeMask_ = layout_->freeMask.data();
    below_ = layout_->below.data();
    weight_ = layout_->weight.data();
    zobrist_ = layout_->zobrist.data();
    zobristMark_ = layout_->zobristMark.data();
}

// What loose play reads beyond the layout, made once, before the first: per kind its tiles and the
// tiles on or beside any of them, and per tile the tiles of its kind and of the kinds of the tiles
// it lies on or beside.
void Solver::prepareLoose() {
    if (!nearKind_.empty()) return;
    nearKind_.assign(static_cast<size_t>(kinds_) * words_, 0);
    for (int t = 0; t < n_; ++t) {
        Word* m = &nearKind_[static_cast<size_t>(kindOf_[t]) * words_];
        m[t >> 6] |= Word{1} << (t & 63);
        for (int r = 0; r < 3; ++r)
            for (int w = 0; w < words_; ++w) m[w] |= freeMask_[(static_cast<size_t>(3 * t) + r) * words_ + w];
    }
    std::vector<Word> ofKind(static_cast<size_t>(kinds_) * words_, 0);
    for (int t = 0; t < n_; ++t) ofKind[static_cast<size_t>(kindOf_[t]) * words_ + (t >> 6)] |= Word{1} << (t & 63);
    wakes_.assign(static_cast<size_t>(n_) * words_, 0);
    for (int t = 0; t < n_; ++t) {
        Word* m = &wakes_[static_cast<size_t>(t) * words_];
        auto addKind = [&](int k) {
            for (int w = 0; w < words_; ++w) m[w] |= ofKind[static_cast<size_t>(k) * words_ + w];
        };
        addKind(kindOf_[t]);
        for (int i = depStart_[t]; i < depStart_[t + 1]; ++i) addKind(kindOf_[deps_[i] / 3]);
    }
}

Solver::~Solver() = default;

void Solver::take(int t) {
    bits_[t >> 6] &= ~(Word{1} << (t & 63));
    hash_ ^= zobrist_[t];
    --remaining_;
    --remainingOfKind_[kindOf_[t]];
    for (int i = depStart_[t]; i < depStart_[t + 1]; ++i) --blockers_[deps_[i]];
}

void Solver::putBack(int t) {
    bits_[t >> 6] |= Word{1} << (t & 63);
    hash_ ^= zobrist_[t];
    ++remaining_;
    ++remainingOfKind_[kindOf_[t]];
    for (int i = depStart_[t]; i < depStart_[t + 1]; ++i) ++blockers_[deps_[i]];
}

uint8_t Solver::pairableWays(const int* v) const {
    uint8_t ways = 0;
    for (int w = 1; w <= 3; ++w) {
        int p[4];
        byWay(v, w, p);
        if (canPair(p[0], p[1]) && canPair(p[2], p[3])) ways = static_cast<uint8_t>(ways | 1 << w);
    }
    return ways;
}

void Solver::fourOf(int kind, int* v) const {
    int c = 0;
    for (int t : tilesOfKind_[kind])
        if (present(t) && c < 4) v[c++] = t;
}

int Solver::lowestOf(int kind) const {
    for (int t : tilesOfKind_[kind])
        if (present(t)) return t;
    return -1;
}

// Settles the pairing of a kind with four tiles left by the partner of its lowest tile (way 1..3).
void Solver::settle(int kind, int way) {
    int v[4];
    fourOf(kind, v);
    int p[4];
    byWay(v, way, p);
    for (int i = 0; i < 4; ++i) partner_[p[i]] = p[i ^ 1];
    settled_[kind] = 1;
    const int m = v[way];
    bits_[words_ + (m >> 6)] |= Word{1} << (m & 63);
    hash_ ^= zobristMark_[m];
}

void Solver::unsettle(int kind) {
    int m = -1;
    for (int t : tilesOfKind_[kind]) {
        if (!present(t)) continue;
        if (m < 0) m = partner_[t];
        partner_[t] = -1;
    }
    settled_[kind] = 0;
    bits_[words_ + (m >> 6)] &= ~(Word{1} << (m & 63));
    hash_ ^= zobristMark_[m];
}

bool Solver::outOfTime() {
    if (!hasDeadline_) return false;
    if (std::chrono::steady_clock::now() < deadline_) return false;
    timedOut_ = true;
    return true;
}

SolveResult Solver::solve(uint64_t nodeLimit, double msLimit) {
    rootPairsDone_ = false;
    learn_ = false;
    searchDepth_ = 0;
    hasDeadline_ = msLimit > 0;
    timedOut_ = false;
    if (hasDeadline_)
        deadline_ = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double, std::milli>(msLimit));
    bits_.assign(static_cast<size_t>(2 * words_), 0);
    for (int t = 0; t < n_; ++t) bits_[t >> 6] |= Word{1} << (t & 63);
    trouble_.assign(kinds_, 0);
    stacked_.assign(static_cast<size_t>(kinds_) * kinds_, 0);
    for (int a = 0; a < n_; ++a)
        for (int w = 0; w < words_; ++w)
            for (Word bits = below_[static_cast<size_t>(a) * words_ + w]; bits; bits &= bits - 1) {
                const int b = w * 64 + __builtin_ctzll(bits);
                stacked_[static_cast<size_t>(kindOf_[a]) * kinds_ + kindOf_[b]] = 1;
                stacked_[static_cast<size_t>(kindOf_[b]) * kinds_ + kindOf_[a]] = 1;
            }
    blockers_ = layout_->blockers;
    remainingOfKind_.assign(kinds_, 0);
    for (int k = 0; k < kinds_; ++k) remainingOfKind_[k] = static_cast<int>(tilesOfKind_[k].size());
    partner_.assign(n_, -1);
    settled_.assign(kinds_, 0);
    dead_.assign(kinds_, 0);
    deadLog_.clear();
    hash_ = 0;
    for (int t = 0; t < n_; ++t) hash_ ^= zobrist_[t];
    remaining_ = n_;
    nodes_ = 0;
    limit_ = nodeLimit;
    aborted_ = false;
    path_.clear();

    largeKinds_ = false;
    for (const auto& group : tilesOfKind_) largeKinds_ |= group.size() > 4;
    SolveResult result;
    // a kind with an odd number of tiles can never be cleared
    for (const auto& group : tilesOfKind_)
        if (group.size() % 2 != 0) return result;

    // the last solve's scratch on this thread, if there is one: its memory serves again, and this
    // solve's goes back for the next however it returns
    static thread_local std::unique_ptr<Scratch> spare;
    scratch_ = spare ? std::move(spare) : std::make_unique<Scratch>();
    struct GiveBack {
        std::unique_ptr<Scratch>& held;
        ~GiveBack() { spare = std::move(held); }
    } giveBack{scratch_};
    Scratch& own = *scratch_;
    own.undo.clear();
    own.pairs.clear();
    own.orderCount = 0;
    own.playCount = 0;
    own.kindStart.assign(kinds_ + 1, 0);
    for (int k = 0; k < kinds_; ++k) own.kindStart[k + 1] = own.kindStart[k] + static_cast<int>(tilesOfKind_[k].size());
    // every level but the last plays at least one pair or settles one kind
    own.levels.resize(static_cast<size_t>(n_ / 2 + kinds_ + 2));
    if (own.levelRoom < own.levels.size() * static_cast<size_t>(n_ + kinds_)) {
        own.levelRoom = own.levels.size() * static_cast<size_t>(n_ + kinds_);
        own.levelBlock.reset(new int[own.levelRoom]);
    }
    for (size_t i = 0; i < own.levels.size(); ++i) {
        own.levels[i].freeTiles = own.levelBlock.get() + i * static_cast<size_t>(n_ + kinds_);
        own.levels[i].freeCount = own.levels[i].freeTiles + n_;
    }
    own.pairOf.assign(n_, -1);
    own.workBuf.assign(workBound_, 0);
    own.ways.assign(kinds_, 0);
    own.firstLeave.assign(kinds_, -1);
    own.kindTiles.assign(n_, 0);
    own.sim.assign(static_cast<size_t>(3 * n_), 0);
    own.gone.assign(n_, 1);
    own.order.assign(n_, 0);
    own.mateSlot.assign(n_, 0);
    own.mateCount.assign(n_, 0);
    own.mateWays.assign(kinds_, -1);
    size_t slots = 0;
    for (int k = 0; k < kinds_; ++k) {
        const size_t size = tilesOfKind_[k].size();
        for (int t : tilesOfKind_[k]) {
            own.mateSlot[t] = static_cast<int>(slots);
            slots += size - 1;
        }
    }
    own.mates.assign(std::max<size_t>(slots, 1), 0);
    own.runLive.assign(words_, 0);
    own.live.assign(words_, 0);
    own.watched.assign(kinds_, 0);
    own.rule.assign(kinds_, 0);
    own.plays.resize(static_cast<size_t>(n_ + 2));
    if (own.playIntRoom < own.plays.size() * static_cast<size_t>(n_ + kinds_)) {
        own.playIntRoom = own.plays.size() * static_cast<size_t>(n_ + kinds_);
        own.playInts.reset(new int[own.playIntRoom]);
    }
    if (own.playBitRoom < own.plays.size() * static_cast<size_t>(words_)) {
        own.playBitRoom = own.plays.size() * static_cast<size_t>(words_);
        own.playBits.reset(new Word[own.playBitRoom]);
    }
    for (size_t i = 0; i < own.plays.size(); ++i) {
        own.plays[i].order = own.playInts.get() + i * static_cast<size_t>(n_ + kinds_);
        own.plays[i].rule = own.plays[i].order + n_;
        own.plays[i].bits = own.playBits.get() + i * static_cast<size_t>(words_);
    }
    own.heldBits.assign(words_, 0);
    own.coreIn.assign(words_, 0);
    own.stuckAt.assign(words_, 0);
    if (own.quickMemo.empty()) own.quickMemo.assign(size_t{1} << 14, 0);
    own.salt = 0x9E3779B97F4A7C15ull * (++own.solves);
    // one plain search; 1 when it cleared the board, -1 when the budget ran out
    auto tryQuick = [&](int run, uint64_t boards) {
        quickNodes_ = 0;
        quickLimit_ = std::min(boards, nodeLimit - std::min(nodeLimit, nodes_));
        quickShuffle_ = run > 0;
        rng_ = 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(run + 1);
        if (quick(0)) {
            result.solvable = true;
            result.nodes = nodes_ + quickNodes_;
            result.moves = path_;
            return 1;
        }
        nodes_ += std::min(quickNodes_, quickLimit_);
        if (timedOut_ || nodes_ >= nodeLimit) {
            result.decided = false;
            result.nodes = nodes_;
            return -1;
        }
        return 0;
    };
    // Most boards clear at the first plain search or at the walk over pairings, so both run before
    // anything else; out of budget, only the probes below still run (they cost no boards).
    deepest_.clear();
    hint_.clear();
    int quickRun = 0;
    const uint64_t quickBoards = largeKinds_ ? kQuickNodesLargeKinds : kQuickNodes;
    if (tryQuick(quickRun++, quickBoards) == 1) return result;
    {
        // the walk's plays, counted in boards, within what the budget has left
        const uint64_t left = nodeLimit - std::min(nodeLimit, nodes_);
        const uint64_t plays = std::min(kWalkPlays, left > kWalkPlays / kWalkPlaysPerBoard ? kWalkPlays : left * kWalkPlaysPerBoard);
        uint64_t used = 0;
        const bool cleared = walk(plays, &used);
        nodes_ += (used + kWalkPlaysPerBoard - 1) / kWalkPlaysPerBoard;
        if (cleared) {
            result.solvable = true;
            result.decided = true;
            result.nodes = nodes_;
            result.moves = path_;
            return result;
        }
    }
    // Then the probes on the dealt board: a board they prove stuck needs no search, and the pairings
    // they rule out stay ruled out on every board the search reaches (what cannot clear the dealt
    // board cannot clear a board it leads to).
    probeHere_ = true;
    pairProbe_ = false;
    if (stuck()) {
        result.decided = true;
        result.nodes = nodes_;
        return result;
    }
    if (timedOut_ || outOfTime() || nodes_ >= nodeLimit) {
        result.decided = false;
        result.nodes = nodes_;
        return result;
    }
    if (!own.memo || own.memo->words != static_cast<size_t>(2 * words_))
        own.memo = std::make_unique<Memo>(static_cast<size_t>(2 * words_), kMemoBytes);
    own.memo->begin();
    memo_ = own.memo.get();
    proverStart_ = nodes_;
    // Learning needs every kind in one word of pairings (up to 64 kinds, of two or four tiles: odd
    // kinds have returned above).
    learn_ = !largeKinds_ && kinds_ <= 64;
    nogoods_.clear();
    nogoodKinds_.clear();
    reason_.assign(static_cast<size_t>(kinds_) * 4, -1);
    ruledOutAtRoot_ = dead_;
    // A search led astray by one early choice can spend very long below it while another order finds
    // a clearing at once. So the search restarts, run lengths following Luby's sequence (many short
    // runs, now and then a longer one), with its choices reshuffled;
    // the boards proven stuck stay in the memo, so no restart repeats that work. The last run (the
    // first to start after kLastRunAfter boards) has whatever budget is left.
    for (attempt_ = 0;; ++attempt_) {
        const uint64_t spent = nodes_;
        const uint64_t budget = kUnit << lubyExponent(static_cast<uint64_t>(attempt_) + 1);
        const bool last = spent + budget >= nodeLimit || (!largeKinds_ && spent - proverStart_ >= kLastRunAfter);
        limit_ = last ? nodeLimit : spent + budget;
        aborted_ = false;
        rng_ = 0x2545F4914F6CDD1Dull * (attempt_ + 1);
        result.solvable = search(0);
        if (result.solvable || !aborted_ || last || timedOut_) break;
        // between runs, a plain search with new choices: cheap, and now and then it clears
        const int q = tryQuick(quickRun++, quickBoards);
        if (q != 0) {
            memo_ = nullptr;
            return result;
        }
    }
    memo_ = nullptr;
    result.decided = !aborted_;
    result.nodes = nodes_;
    if (result.solvable) result.moves = path_;
    return result;
}

bool Solver::search(int depth) {
    Scratch& sc = *scratch_;
    Scratch::Level& level = sc.levels[static_cast<size_t>(depth)];
    const size_t pathMark = path_.size();
    const size_t undoMark = sc.undo.size();
    int* freeTiles = level.freeTiles;
    int* freeCount = level.freeCount;
    const int* kindStart = sc.kindStart.data();

    auto takePair = [&](int a, int b) {
        take(a);
        take(b);
        sc.undo.push_back(a);
        sc.undo.push_back(b);
        path_.emplace_back(a, b);
    };
    auto giveUp = [&](int k) {
        sc.undo.push_back(-(k + 1));
        sc.undo.push_back(partner_[lowestOf(k)]);
        unsettle(k);
    };
    auto undoAll = [&] {
        while (sc.undo.size() > undoMark) {
            const int op = sc.undo.back();
            sc.undo.pop_back();
            if (sc.undo.size() > undoMark && sc.undo.back() < 0) {
                // a pairing given up: put it back as it was
                const int k = -sc.undo.back() - 1;
                sc.undo.pop_back();
                int q = 0, way = 0;
                for (int t : tilesOfKind_[k]) {
                    if (!present(t)) continue;
                    if (t == op) way = q;
                    ++q;
                }
                settle(k, way);
            } else {
                putBack(op);
            }
        }
        path_.resize(pathMark);
    };

    // Greedy steps, as long as one applies: a kind whose remaining tiles are all free goes at once,
    // and so does a settled pair whose two tiles are free.
    for (bool changed = true; changed;) {
        changed = false;
        groupFree(freeTiles, freeCount);
        for (int k = 0; k < kinds_; ++k) {
            const int count = freeCount[k];
            if (count < 2) continue;
            const int* f = freeTiles + kindStart[k];
            if (count == remainingOfKind_[k]) {
                if (settled_[k]) giveUp(k);
                for (int i = 0; i + 1 < count; i += 2) takePair(f[i], f[i + 1]);
                changed = true;
            } else if (settled_[k]) {
                for (int i = 0; i < count; ++i) {
                    const int a = f[i], b = partner_[a];
                    if (b > a && isFree(b)) {
                        giveUp(k);
                        takePair(a, b);
                        changed = true;
                        break;
                    }
                }
            }
        }
    }
    if (remaining_ == 0) return true;

    const size_t deadMark = deadLog_.size();
    const uint64_t startNodes = nodes_;
    auto fail = [&](bool remember) {
        if (remember) memo_->insert(bits_.data(), hash_, nodes_ - startNodes + 1);
        // what was ruled out at the root stays ruled out: every run starts from that same board
        while (depth > 0 && deadLog_.size() > deadMark) {
            dead_[deadLog_.back().first] = deadLog_.back().second;
            deadLog_.pop_back();
        }
        undoAll();
        return false;
    };
    // a board that failed below every choice made here: learns why when that is known and small
    auto failBecause = [&](bool known, const Nogood& why) {
        const int size = __builtin_popcountll(why[0] | why[1] | why[2]);
        failKnown_ = known && size > 0 && size <= kMaxBranchNogood;
        if (failKnown_) {
            failWhy_ = why;
            if (depth > 0 && nogoods_.size() < kMaxNogoods) addNogood(why);
        }
        return fail(true);
    };
    if (++nodes_ > limit_ || timedOut_ || ((nodes_ & 63) == 0 && outOfTime())) {
        aborted_ = true;
        return fail(false);
    }
    failKnown_ = false;
    if (memo_->contains(bits_.data(), hash_)) return fail(false);
    probeHere_ = depth % kProbeEvery == 0;
    // two kinds at once costs as much as many boards: at the root once, and three levels down on
    // long searches
    pairProbe_ = depth == 0 ? !rootPairsDone_ && nodes_ >= proverStart_ + kRootPairAfter
                            : depth <= kPairProbeDepth && nodes_ >= proverStart_ + kPairProbeAfter;
    if (depth == 0 && pairProbe_) rootPairsDone_ = true;
    // At the root, what the probes rule out can force pairs that let the next round rule out more:
    // the probes run again until a round finds nothing new.
    searchDepth_ = depth;
    if (learn_ && depth > 0) {
        const int why = nogoodsRuleOut();
        if (why >= 0) {
            failWhy_ = nogoods_[static_cast<size_t>(why)];
            failKnown_ = true;
            return fail(true);
        }
    }
    for (;;) {
        const size_t known = deadLog_.size();
        if (stuck()) {
            failKnown_ = stuckWhy_ >= 0;
            if (failKnown_) failWhy_ = nogoods_[static_cast<size_t>(stuckWhy_)];
            return fail(true);
        }
        if (!pairProbe_ || deadLog_.size() == known) break;
    }
    if (depth == 0) ruledOutAtRoot_ = dead_;

    // freeCount is current: the last greedy pass changed nothing
    int best = -1;
    double bestScore = 0;
    for (int k = 0; k < kinds_; ++k) {
        if (remainingOfKind_[k] != 4 || settled_[k]) continue;
        const int ways = __builtin_popcount(sc.ways[k]);
        if (ways == 1) {
            best = k;
            break;
        }
        // the most trouble for the ways left, fewer ways weighing much more (a kind with two ways
        // left splits the search in two, one with three in three); the first such kind on a tie
        const double score = (1.0 + trouble_[k]) / (ways * ways * ways);
        if (score > bestScore) {
            best = k;
            bestScore = score;
        }
    }
    if (best >= 0 && __builtin_popcount(sc.ways[best]) == 1) {
        // Every kind left with one pairing is settled at once, on one board below: each would be
        // settled that way on every board under this one anyway, and a board for each would cost
        // its loose play and probes.
        std::vector<int>& forced = level.forced;
        forced.clear();
        for (int k = best; k < kinds_; ++k)
            if (remainingOfKind_[k] == 4 && !settled_[k] && __builtin_popcount(sc.ways[k]) == 1) {
                forced.push_back(4 * k + __builtin_ctz(sc.ways[k]));
                settle(k, forced.back() % 4);
            }
        if (search(depth + 1)) return true;
        for (size_t i = forced.size(); i-- > 0;) unsettle(forced[i] / 4);
        if (aborted_) return fail(false);
        // Why the board below failed, without the pairings settled here, and why each of their kinds'
        // other ways was ruled out: a clearing with all of that pairs each of these kinds the one way
        // left (the others' reasons hold), so it would have all of why the board below failed. The
        // reasons hold pairings of kinds settled above only, never of these.
        Nogood why = failWhy_;
        bool known = learn_ && failKnown_;
        for (size_t i = 0; known && i < forced.size(); ++i) {
            const int k = forced[i] / 4;
            why[forced[i] % 4 - 1] &= ~(uint64_t{1} << k);
            int v[4];
            fourOf(k, v);
            known = joinReasons(k, static_cast<uint8_t>(pairableWays(v) & ~ruledOutAtRoot_[k] & dead_[k]), why);
        }
        return failBecause(known, why);
    }
    if (best >= 0) {
        // pairings that can be played at once go first
        int order[3], q = 0;
        int v[4];
        fourOf(best, v);
        for (int pass = 0; pass < 2; ++pass) {
            for (int way = 1; way <= 3; ++way) {
                if (!(sc.ways[best] >> way & 1)) continue;
                int p[4];
                byWay(v, way, p);
                const bool now = (isFree(p[0]) && isFree(p[1])) || (isFree(p[2]) && isFree(p[3]));
                if (now == (pass == 0)) order[q++] = way;
            }
        }
        if (attempt_ > 0)
            for (int i = q - 1; i > 0; --i) std::swap(order[i], order[nextRandom() % static_cast<uint64_t>(i + 1)]);
        // the way of the walk's best pairing first, on every run: that pairing cleared most of the board
        if (!hint_.empty())
            for (int i = 1; i < q; ++i)
                if (order[i] == hint_[best]) {
                    std::rotate(order, order + i, order + i + 1);
                    break;
                }
        // Why each way failed, without that way: together with the reasons of the ways ruled out on
        // the way here, that is why this board is stuck (every clearing pairs the kind somehow).
        Nogood why{0, 0, 0};
        bool known = learn_;
        const uint64_t bit = uint64_t{1} << best;
        for (int i = 0; i < q; ++i) {
            settle(best, order[i]);
            if (search(depth + 1)) return true;
            unsettle(best);
            if (aborted_) return fail(false);
            known = known && failKnown_;
            for (int x = 0; known && x < 3; ++x) why[x] |= failWhy_[x] & ~(x == order[i] - 1 ? bit : 0);
        }
        known = known && joinReasons(best, static_cast<uint8_t>(pairableWays(v) & ~ruledOutAtRoot_[best] & dead_[best]), why);
        return failBecause(known, why);
    }

    // Kinds with more than four tiles left: one move at a time, pairs that hold most tiles back first.
    auto weightOf = [&](int t) {
        int w = 0;
        for (int i = 0; i < words_; ++i) w += __builtin_popcountll(below_[static_cast<size_t>(t) * words_ + i]);
        w *= 2;
        for (int u : leftOf_[t]) w += present(u);
        for (int u : rightOf_[t]) w += present(u);
        return w;
    };
    level.moves.clear();
    for (int k = 0; k < kinds_; ++k) {
        if (remainingOfKind_[k] <= 4) continue;
        const int* f = freeTiles + kindStart[k];
        for (int i = 0; i < freeCount[k]; ++i)
            for (int j = i + 1; j < freeCount[k]; ++j)
                level.moves.push_back(Scratch::Level::Move{f[i], f[j], weightOf(f[i]) + weightOf(f[j])});
    }
    std::stable_sort(level.moves.begin(), level.moves.end(),
                     [](const Scratch::Level::Move& l, const Scratch::Level::Move& r) { return l.weight > r.weight; });
    for (const Scratch::Level::Move& mv : level.moves) {
        take(mv.a);
        take(mv.b);
        path_.emplace_back(mv.a, mv.b);
        if (search(depth + 1)) return true;
        path_.pop_back();
        putBack(mv.b);
        putBack(mv.a);
        if (aborted_) return fail(false);
    }
    return fail(true);
}

// The free tiles grouped by kind (kind k's from the scratch's kindStart[k]), and how many of each.
void Solver::groupFree(int* freeTiles, int* freeCount) const {
    const int* kindStart = scratch_->kindStart.data();
    std::fill(freeCount, freeCount + kinds_, 0);
    for (int w = 0; w < words_; ++w)
        for (Word b = bits_[w]; b; b &= b - 1) {
            const int t = w * 64 + __builtin_ctzll(b);
            if (!isFree(t)) continue;
            const int k = kindOf_[t];
            freeTiles[kindStart[k] + freeCount[k]++] = t;
        }
}

// A plain search over moves with a cheap order and no proofs, for the common board that clears
// with little or no backing up. Its answer is trusted only when it clears the board: its memo keeps
// only hashes and forgets, which can cost it a clearing but never make one up.
bool Solver::quick(int depth) {
    Scratch& sc = *scratch_;
    Scratch::Level& level = sc.levels[static_cast<size_t>(depth)];
    int* freeTiles = level.freeTiles;
    int* freeCount = level.freeCount;
    const int* kindStart = sc.kindStart.data();
    const size_t pathMark = path_.size();
    auto undo = [&] {
        while (path_.size() > pathMark) {
            putBack(path_.back().second);
            putBack(path_.back().first);
            path_.pop_back();
        }
    };
    auto takePair = [&](int a, int b) {
        take(a);
        take(b);
        path_.emplace_back(a, b);
    };
    for (bool changed = true; changed;) {
        changed = false;
        groupFree(freeTiles, freeCount);
        for (int k = 0; k < kinds_; ++k) {
            const int count = freeCount[k];
            if (count < 2 || count != remainingOfKind_[k]) continue;
            const int* f = freeTiles + kindStart[k];
            for (int i = 0; i + 1 < count; i += 2) takePair(f[i], f[i + 1]);
            changed = true;
        }
    }
    if (path_.size() > deepest_.size()) deepest_ = path_;
    if (remaining_ == 0) return true;
    if (++quickNodes_ > quickLimit_ || ((quickNodes_ & 63) == 0 && outOfTime())) {
        quickNodes_ = quickLimit_ + 1;
        undo();
        return false;
    }
    uint64_t& seen = sc.quickMemo[hash_ & (sc.quickMemo.size() - 1)];
    const uint64_t key = hash_ ^ sc.salt;
    if (seen == key) {
        undo();
        return false;
    }
    // Where the walk over pairings takes the boards this search misses, no proofs: even the cheap
    // ones cost more than the boards they save. Elsewhere the cheap proofs only (probing here costs
    // more than it saves).
    if (largeKinds_) {
        probeHere_ = pairProbe_ = false;
        if (stuck()) {
            seen = key;
            undo();
            return false;
        }
    }
    level.moves.clear();
    for (int k = 0; k < kinds_; ++k) {
        const int count = freeCount[k];
        if (count < 2) continue;
        const int* f = freeTiles + kindStart[k];
        const int left = remainingOfKind_[k];
        int blocked[2], nb = 0;
        if (left == 4)
            for (int t : tilesOfKind_[k])
                if (present(t) && !isFree(t) && nb < 2) blocked[nb++] = t;
        for (int i = 0; i < count; ++i)
            for (int j = i + 1; j < count; ++j) {
                if (left == 4) {
                    // the two tiles left behind must still be able to pair
                    int r[2], q = 0;
                    for (int m = 0; m < nb; ++m) r[q++] = blocked[m];
                    for (int m = 0; m < count; ++m)
                        if (m != i && m != j) r[q++] = f[m];
                    if (above(r[0], r[1]) || above(r[1], r[0])) continue;
                    // nor may the pairing the move makes be one the probes ruled out
                    if (dead_[k] != 0 && (dead_[k] >> wayOf(k, f[i], f[j]) & 1)) continue;
                }
                int w = weightNow(f[i]) + weightNow(f[j]);
                if (left == 2) w += 1;
                if (quickShuffle_) w = w * 4 + static_cast<int>(nextRandom() % (kQuickNoise + 1));
                level.moves.push_back(Scratch::Level::Move{f[i], f[j], w});
            }
    }
    std::sort(level.moves.begin(), level.moves.end(),
              [](const Scratch::Level::Move& l, const Scratch::Level::Move& r) { return l.weight > r.weight; });
    for (const Scratch::Level::Move& mv : level.moves) {
        takePair(mv.a, mv.b);
        if (quick(depth + 1)) return true;
        putBack(mv.b);
        putBack(mv.a);
        path_.pop_back();
        if (quickNodes_ > quickLimit_) break;
    }
    if (quickNodes_ <= quickLimit_) seen = key;
    undo();
    return false;
}

// The walk over pairings (see the header), on the dealt board: true when the greedy play of some
// pairing cleared it, its pairs then in path_. At most `plays` greedy plays; *used says how many
// were made. Only pairings of tiles that do not lie on each other are tried. Boards with a kind of
// more than four tiles are left to the searches.
bool Solver::walk(uint64_t plays, uint64_t* used) {
    *used = 0;
    if (plays == 0 || remaining_ != n_ || largeKinds_) return false;
    std::vector<int> mate(n_, -1), way(kinds_, 0), stack(static_cast<size_t>(4 * n_));
    std::vector<uint8_t> allowed(kinds_, 0);
    // way w pairs the kind's first tile with its tile w, and the other two with each other
    auto pairBy = [&](int k, int w) {
        int p[4];
        byWay(tilesOfKind_[k].data(), w, p);
        for (int i = 0; i < 4; ++i) mate[p[i]] = p[i ^ 1];
        way[k] = w;
    };
    for (int k = 0; k < kinds_; ++k) {
        const std::vector<int>& v = tilesOfKind_[k];
        if (v.size() == 2) {
            mate[v[0]] = v[1];
            mate[v[1]] = v[0];
            continue;
        }
        allowed[k] = pairableWays(v.data());
        if (allowed[k] == 0) return false;
        pairBy(k, __builtin_ctz(allowed[k]));
    }
    // it starts from the pairs of the plain search's deepest line (a kind's first pair names its way)
    for (const auto& [a, b] : deepest_) {
        const int k = kindOf_[a];
        if (tilesOfKind_[k].size() != 4) continue;
        const int w = wayOfIndices(indexInKind_[a], indexInKind_[b]);
        if (allowed[k] >> w & 1) pairBy(k, w);
    }
    // A play is kept as its pairs in the order they left and, every kSnap pairs, the board before
    // the next one: per tile, its blocker counts (on it, on its left, on its right, a byte each) and
    // whether it is gone, packed in one word, then the tiles present and free as a bit set. Paired
    // another way, a kind leaves every pair before its own first one as it was, so the play of the
    // new pairing starts from there.
    constexpr size_t kSnap = 4;
    constexpr uint32_t kGone = uint32_t{1} << 24;
    for (int e = 0; e < 3 * n_; ++e)
        if (blockers_[e] > 255) return false;   // no such board in the game; the searches take it
    const size_t stateWords = static_cast<size_t>(n_) + static_cast<size_t>((n_ + 31) / 32);
    const size_t blocks = static_cast<size_t>(n_) / 2 / kSnap + 2;
    // Two rooms for each kept board: the kept play's, and the one a new play writes. Keeping the new
    // play then only swaps the rooms of the boards it wrote.
    std::vector<uint32_t> snaps(2 * blocks * stateWords), state(stateWords, 0);
    std::vector<uint8_t> keptRoom(blocks, 0);
    auto room = [&](size_t block, uint8_t which) {
        return snaps.begin() + static_cast<std::ptrdiff_t>((2 * block + which) * stateWords);
    };
    uint32_t* count = state.data();
    uint32_t* ready = count + n_;   // present and free: only tiles on it can leave next
    // present and free, read from a tile's packed word
    auto freeNow = [](uint32_t c) { return c < kGone && (c & 0xFF) == 0 && ((c & 0xFF00) == 0 || (c & 0xFF0000) == 0); };
    for (int t = 0; t < n_; ++t) {
        count[t] = static_cast<uint32_t>(blockers_[3 * t] | blockers_[3 * t + 1] << 8 | blockers_[3 * t + 2] << 16);
        if (freeNow(count[t])) ready[t >> 5] |= uint32_t{1} << (t & 31);
    }
    std::copy(state.begin(), state.end(), room(0, 0));
    // the links as the tile each leaving tile counts against and by how much in its packed word
    const int* depTile = layout_->depTile.data();
    const uint32_t* depStep = layout_->depStep.data();
    // the kept play's pairs and the new play's (from where it started), with their counts
    std::vector<std::pair<int, int>> order(static_cast<size_t>(n_ / 2 + 1)), nextOrder(order.size());
    size_t orderLen = 0, nextLen = 0, playStart = 0;
    std::vector<size_t> firstOf(kinds_);
    // A tile leaves: off the board, and the tiles it held back that are free now are ready (and, when
    // `top` is given, go on the stack if their partners are ready too: one whose partner is not
    // cannot go yet, and when the partner becomes ready it goes on the stack and finds this one).
    // Plain pointers, so the hot loop keeps them in registers.
    const int* const mt = mate.data();
    const int* const from = depStart_;
    int* const stk = stack.data();
    auto leave = [count, ready, from, depTile, depStep, stk, mt, freeNow](int x, size_t* top) {
        count[x] |= kGone;
        ready[x >> 5] &= ~(uint32_t{1} << (x & 31));
        for (int i = from[x]; i < from[x + 1]; ++i) {
            const int u = depTile[i];
            const uint32_t step = depStep[i], c = count[u] -= step;
            if ((c & step * 0xFF) == 0 && freeNow(c)) {
                ready[u >> 5] |= uint32_t{1} << (u & 31);
                if (top != nullptr && ((ready[mt[u] >> 5] >> (mt[u] & 31)) & 1)) stk[(*top)++] = u;
            }
        }
    };
    auto snapAt = [&](size_t at) {
        const size_t block = at / kSnap;
        std::copy(state.begin(), state.end(), room(block, static_cast<uint8_t>(keptRoom[block] ^ 1)));
    };
    size_t firstBlock = 0, lastBlock = 0;   // the blocks the last play wrote
    // the greedy play from `state`, the pairs before `at` having left: how many tiles leave in all
    auto playOn = [&](size_t at) {
        ++*used;
        playStart = at;
        firstBlock = (at + kSnap - 1) / kSnap;
        std::pair<int, int>* const out = nextOrder.data();
        size_t top = 0;
        // the ready tiles whose partners are ready too (as `leave` pushes them)
        for (int w = 0; w < (n_ + 31) / 32; ++w)
            for (uint32_t bits = ready[w]; bits; bits &= bits - 1) {
                const int t = w * 32 + __builtin_ctz(bits), p = mt[t];
                if ((ready[p >> 5] >> (p & 31)) & 1) stk[top++] = t;
            }
        while (top > 0) {
            const int t = stk[--top];
            const int p = mt[t];
            if (count[t] >= kGone || !freeNow(count[p])) continue;
            if (at % kSnap == 0) snapAt(at);
            out[at++] = {t, p};
            count[p] |= kGone;   // so that leaving t does not make p ready again
            leave(t, &top);
            leave(p, &top);
        }
        if (at % kSnap == 0) snapAt(at);
        nextLen = at;
        lastBlock = at % kSnap == 0 ? at / kSnap : (at - 1) / kSnap;
        return static_cast<int>(2 * at);
    };
    // the play just made becomes the one kept (with the kept pairs before where it started)
    auto keepPlay = [&] {
        std::copy_n(order.begin(), playStart, nextOrder.begin());
        order.swap(nextOrder);
        orderLen = nextLen;
        for (size_t block = firstBlock; block <= lastBlock; ++block) keptRoom[block] ^= 1;
        std::fill(firstOf.begin(), firstOf.end(), orderLen);
        for (size_t i = orderLen; i-- > 0;) firstOf[kindOf_[order[i].first]] = i;
    };
    // where the play stuck: each kind with a tile free there, and each other way it can be paired
    // (a kind is looked at once a play: seenAt holds the last play that looked at it)
    std::vector<std::pair<int, int>> changes(static_cast<size_t>(2 * kinds_ + 1));
    size_t changeCount = 0;
    std::vector<uint64_t> seenAt(kinds_, ~uint64_t{0});
    auto noteChanges = [&] {
        changeCount = 0;
        for (int w = 0; w < (n_ + 31) / 32; ++w)
            for (uint32_t bits = ready[w]; bits; bits &= bits - 1) {
                const int k = kindOf_[w * 32 + __builtin_ctz(bits)];
                if (seenAt[k] == *used) continue;
                seenAt[k] = *used;
                for (unsigned other = allowed[k] & ~(1u << way[k]); other; other &= other - 1)
                    changes[changeCount++] = {k, __builtin_ctz(other)};
            }
    };
    std::vector<uint64_t> changedAt(kinds_, 0);   // per kind: the play it was last changed at
    rng_ = 0x243F6A8885A308D3ull;
    int cleared = playOn(0);
    int mostCleared = cleared;
    hint_ = way;
    keepPlay();
    noteChanges();
    while (cleared < n_ && *used < plays) {
        if (changeCount == 0 || ((*used & 63) == 0 && outOfTime())) return false;
        size_t pick = nextRandom() % changeCount;
        for (int i = 0; i < kWalkRedraws && changedAt[changes[pick].first] + kWalkRecent > *used; ++i)
            pick = nextRandom() % changeCount;
        const auto [k, w] = changes[pick];
        changedAt[k] = *used;
        const int old = way[k];
        pairBy(k, w);
        // the kept play up to the kind's first pair, from the nearest kept board before it
        const size_t first = firstOf[k], block = first / kSnap;
        std::copy_n(room(block, keptRoom[block]), stateWords, state.begin());
        for (size_t i = block * kSnap; i < first; ++i) {
            count[order[i].second] |= kGone;
            leave(order[i].first, nullptr);
            leave(order[i].second, nullptr);
        }
        const int now = playOn(first);
        if (now > mostCleared) {
            mostCleared = now;
            hint_ = way;
        }
        if (now >= cleared || nextRandom() % 100 < kWalkWorseKept) {
            cleared = now;
            keepPlay();
            noteChanges();
        } else {
            pairBy(k, old);
        }
    }
    if (cleared < n_) return false;
    path_.assign(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(orderLen));
    return true;
}

// The pairing (1..3, the partner of the kind's lowest tile) that taking a and b of a kind with four
// tiles left makes.
int Solver::wayOf(int kind, int a, int b) const {
    int v[4];
    fourOf(kind, v);
    for (int i = 1; i < 4; ++i)
        if ((v[0] == a && v[i] == b) || (v[0] == b && v[i] == a)) return i;
    for (int i = 1; i < 4; ++i)
        if (v[i] != a && v[i] != b) return i;
    return 0;
}

// How much a free tile holds back now: the tiles under it, and the tiles of its row that wait on it
// (the run of present tiles on its occupied side).
int Solver::weightNow(int t) const {
    int w = weight_[t];
    for (int side = 0; side < 2; ++side) {
        const std::vector<std::vector<int>>& next = side == 0 ? leftN_ : rightN_;
        for (int u = t, guard = 0; guard < n_; ++guard) {
            int step = -1;
            for (int v : next[u])
                if (present(v)) {
                    step = v;
                    break;
                }
            if (step < 0) break;
            w += 2 + weight_[step] / 4;
            u = step;
        }
    }
    return w;
}

bool Solver::stuck() {
    prepareLoose();
    stuckWhy_ = -1;
    Scratch& sc = *scratch_;
    int* mateCount = sc.mateCount.data();
    int* mates = sc.mates.data();
    const int* mateSlot = sc.mateSlot.data();
    // Each kind must be able to pair off its remaining tiles; where only one way is left (or the
    // search has settled one), note the pairs. For loose play, each tile of a kind not paired off
    // yet gets its possible partners, within the pairings its kind has left.
    sc.pairs.clear();
    int* rule = sc.rule.data();
    for (int k = 0; k < kinds_; ++k) {
        rule[k] = 0;
        if (remainingOfKind_[k] == 0) continue;
        int* v = sc.kindTiles.data();
        size_t r = 0;
        for (int i = kindFirst_[k]; i < kindFirst_[k + 1]; ++i)
            if (present(kindFlat_[i])) v[r++] = kindFlat_[i];
        if (r == 2) {
            if (!canPair(v[0], v[1])) return true;
            sc.pairs.emplace_back(v[0], v[1]);
            rule[k] = 1;
        } else if (r == 4 && settled_[k]) {
            // a settled pairing stays possible: tiles only leave
            sc.pairs.emplace_back(v[0], partner_[v[0]]);
            for (int i = 1; i < 4; ++i)
                if (v[i] != partner_[v[0]]) {
                    sc.pairs.emplace_back(v[i], partner_[v[i]]);
                    break;
                }
            for (int i = 1; i < 4; ++i)
                if (v[i] == partner_[v[0]]) rule[k] = 16 + i;
        } else if (r == 4) {
            // less what was ruled out higher up this line of play
            uint8_t ways = static_cast<uint8_t>(pairableWays(v) & ~dead_[k]);
            sc.ways[k] = ways;
            if (ways == 0) {
                stuckWhy_ = learnAllRuledOut(k);
                return true;
            }
            rule[k] = 32 + ways;
            if (__builtin_popcount(ways) == 1) {
                const int way = __builtin_ctz(ways);
                rule[k] = 16 + way;
                int p[4];
                byWay(v, way, p);
                sc.pairs.emplace_back(p[0], p[1]);
                sc.pairs.emplace_back(p[2], p[3]);
            } else if (sc.mateWays[k] != ways) {
                // way w pairs v[0] with v[w] and the other two with each other (a kind of four
                // keeps its partners while its ways stay the same)
                sc.mateWays[k] = kindFirst_[k + 1] - kindFirst_[k] == 4 ? ways : -1;
                for (int i = 0; i < 4; ++i) mateCount[v[i]] = 0;
                for (int way = 1; way <= 3; ++way) {
                    if (!(ways >> way & 1)) continue;
                    int p[4];
                    byWay(v, way, p);
                    for (int i = 0; i < 4; ++i) mates[mateSlot[p[i]] + mateCount[p[i]]++] = p[i ^ 1];
                }
            }
        } else {
            rule[k] = 64 + static_cast<int>(r);
            for (size_t i = 0; i < r; ++i) {
                int c = 0;
                for (size_t j = 0; j < r; ++j)
                    if (j != i && canPair(v[i], v[j])) mates[mateSlot[v[i]] + c++] = v[j];
                if (c == 0) return true;
                mateCount[v[i]] = c;
            }
        }
    }
    if (!looseClears()) return true;

    // Try each pairing still open for the kinds of four: one that even loose play cannot finish is
    // no pairing at all. A kind left with none is stuck; one left with a single way is settled next.
    // It costs a loose play per pairing, so it is done on every third level only.
    if (!probeHere_) return false;
    // The loose play just made empties the board. Until the first tile of the probed kind leaves
    // there, the same tiles leave in a probe too (nothing before depends on that kind's rule), so
    // each probe starts from that point of it; probing the kinds in the order their first tile
    // leaves lets one running copy of the board serve them all.
    const int* order = sc.order.data();
    sc.probeKinds.clear();
    std::fill(sc.firstLeave.begin(), sc.firstLeave.end(), -1);
    for (int i = 0; i < sc.orderCount; ++i) {
        const int k = kindOf_[order[i]];
        if (sc.firstLeave[k] < 0) sc.firstLeave[k] = i;
    }
    for (int k = 0; k < kinds_; ++k)
        if (remainingOfKind_[k] == 4 && !settled_[k] && __builtin_popcount(sc.ways[k]) >= 2) sc.probeKinds.push_back(k);
    std::sort(sc.probeKinds.begin(), sc.probeKinds.end(),
              [&](int l, int r) { return sc.firstLeave[l] < sc.firstLeave[r]; });
    Word* run = sc.runLive.data();
    std::copy(bits_.begin(), bits_.begin() + words_, run);
    int played = 0;
    setPairs(true);
    bool ways0 = false;
    for (int k : sc.probeKinds) {
        for (; played < sc.firstLeave[k]; ++played) {
            const int t = order[played];
            run[t >> 6] &= ~(Word{1} << (t & 63));
        }
        int v[4];
        fourOf(k, v);
        uint8_t ways = sc.ways[k];
        for (int way = 1; way <= 3; ++way) {
            if (!(ways >> way & 1)) continue;
            int p[4];
            byWay(v, way, p);
            for (int i = 0; i < 4; ++i) sc.pairOf[p[i]] = p[i ^ 1];
            const bool clears = probePlay(k, -1, played);
            // why it stuck, learned before the pairs are undone (the tiles left are in sc.live)
            const int why = clears || !learn_ ? -1 : searchDepth_ == 0 ? kOnDealtBoard : learnStuck(sc.live.data(), k, way);
            for (int i = 0; i < 4; ++i) sc.pairOf[v[i]] = -1;
            if (!clears) {
                // loose play only gets harder down this line of play: the way stays ruled out there
                ways = static_cast<uint8_t>(ways & ~(1 << way));
                trouble_[k] += 1;
                deadLog_.emplace_back(k, dead_[k]);
                dead_[k] = static_cast<uint8_t>(dead_[k] | 1 << way);
                if (learn_) reason_[static_cast<size_t>(k) * 4 + way] = why;
            }
        }
        sc.ways[k] = ways;
        ways0 = ways == 0;
        if (ways0) {
            stuckWhy_ = learnAllRuledOut(k);
            break;
        }
    }
    if (!ways0 && pairProbe_) ways0 = pairProbes();
    setPairs(false);
    return ways0;
}

// Two kinds at once: a pairing of one kind that loose play cannot finish with any open pairing of
// another is no pairing at all. Kinds are taken in the order their first tile leaves the full loose
// play, so each pair of kinds starts from the point where the earlier one first leaves.
bool Solver::pairProbes() {
    Scratch& sc = *scratch_;
    std::vector<int>& kinds = sc.pairKinds;
    kinds.clear();
    for (int k : sc.probeKinds)
        if (__builtin_popcount(sc.ways[k]) >= 2) kinds.push_back(k);
    Word* run = sc.runLive.data();
    std::copy(bits_.begin(), bits_.begin() + words_, run);
    const int* order = sc.order.data();
    int played = 0;
    auto setWay = [&](const int* v, int way, bool on) {
        int p[4];
        byWay(v, way, p);
        for (int i = 0; i < 4; ++i) sc.pairOf[p[i]] = on ? p[i ^ 1] : -1;
    };
    for (size_t i = 0; i < kinds.size(); ++i) {
        // out of time: no verdict (the search stops at its next board)
        if (outOfTime()) return false;
        const int k1 = kinds[i];
        for (; played < sc.firstLeave[k1]; ++played) {
            const int t = order[played];
            run[t >> 6] &= ~(Word{1} << (t & 63));
        }
        int v1[4];
        fourOf(k1, v1);
        for (size_t j = i + 1; j < kinds.size(); ++j) {
            const int k2 = kinds[j];
            if (__builtin_popcount(sc.ways[k1]) < 2) break;
            if (__builtin_popcount(sc.ways[k2]) < 2) continue;
            // two kinds neither of which lies on the other anywhere are left to the single probes:
            // they seldom rule out together what each alone does not, and there are many such pairs
            if (!stacked_[static_cast<size_t>(k1) * kinds_ + k2]) continue;
            int v2[4];
            fourOf(k2, v2);
            uint8_t ok1 = 0, ok2 = 0;
            for (int w1 = 1; w1 <= 3; ++w1) {
                if (!(sc.ways[k1] >> w1 & 1)) continue;
                setWay(v1, w1, true);
                for (int w2 = 1; w2 <= 3; ++w2) {
                    if (!(sc.ways[k2] >> w2 & 1)) continue;
                    // a combination is needed only to show a way of one of the two still possible
                    if ((ok1 >> w1 & 1) && (ok2 >> w2 & 1)) continue;
                    setWay(v2, w2, true);
                    if (probePlay(k1, k2, played)) {
                        ok1 = static_cast<uint8_t>(ok1 | 1 << w1);
                        ok2 = static_cast<uint8_t>(ok2 | 1 << w2);
                    }
                    setWay(v2, w2, false);
                }
                setWay(v1, w1, false);
            }
            for (auto [k, ok] : {std::pair<int, uint8_t>{k1, ok1}, {k2, ok2}}) {
                const uint8_t lost = static_cast<uint8_t>(sc.ways[k] & ~ok);
                if (!lost) continue;
                deadLog_.emplace_back(k, dead_[k]);
                dead_[k] = static_cast<uint8_t>(dead_[k] | lost);
                // two kinds together: no set of pairings is learned from these
                if (learn_)
                    for (int w = 1; w <= 3; ++w)
                        if (lost >> w & 1) reason_[static_cast<size_t>(k) * 4 + w] = searchDepth_ == 0 ? kOnDealtBoard : -1;
                sc.ways[k] = ok;
                if (ok == 0) return true;
            }
        }
    }
    return false;
}

// Play the board loosely: a forced pair leaves when both of its tiles are free; any other tile
// leaves as soon as it is free and some tile of its kind it could pair with is free too or has
// left. Every real clearing is also a loose one (of a pair, the first tile goes while the other is
// free, then the other), and loose play only gets easier as tiles leave, so a board that loose play
// cannot empty is stuck. It catches forced pairs that wait on each other, through tiles lying on
// others as well as through rows, and tiles whose partners all wait on them. The order in which
// tiles leave is kept for the probes.
//
// Where no probe follows, only the verdict counts, and an earlier loose play that emptied a board
// this one is part of serves (the nearest such: the plays are kept as the search goes down, and
// dropped as it backs up past their boards): a kind whose rule is still what it was there plays as
// it did there, so its order is followed and only the kinds whose rule has changed since (fewer
// ways, settled, two left) are watched, as in a probe. The order this play empties the board in is
// kept in turn.
bool Solver::looseClears() {
    Scratch& sc = *scratch_;
    setPairs(true);
    // the earlier plays this board is not part of are of boards the search has left
    auto partOf = [&](const Play& play) {
        for (int w = 0; w < words_; ++w)
            if (bits_[w] & ~play.bits[w]) return false;
        return true;
    };
    while (sc.playCount > 0 && !partOf(sc.plays[static_cast<size_t>(sc.playCount - 1)])) --sc.playCount;
    // a play that empties this board: kept on top (in place of one of the same board)
    Play& fresh = sc.plays[static_cast<size_t>(sc.playCount)];
    auto keep = [&] {
        std::copy(bits_.begin(), bits_.begin() + words_, fresh.bits);
        std::copy(sc.rule.begin(), sc.rule.end(), fresh.rule);
        if (sc.playCount > 0 && std::equal(fresh.bits, fresh.bits + words_, sc.plays[static_cast<size_t>(sc.playCount - 1)].bits))
            std::swap(sc.plays[static_cast<size_t>(sc.playCount - 1)], fresh);
        else
            ++sc.playCount;
    };
    bool clears;
    bool partOfLast = sc.playCount > 0 && !probeHere_;
    if (partOfLast) {
        const Play& last = sc.plays[static_cast<size_t>(sc.playCount - 1)];
        int watchLeft = 0;
        sc.changed.clear();
        for (int k = 0; k < kinds_; ++k)
            if (remainingOfKind_[k] > 0 && sc.rule[k] != last.rule[k]) {
                sc.watched[k] = 1;
                sc.changed.push_back(k);
                watchLeft += remainingOfKind_[k];
            }
        // no rule changed: the same order empties this board
        clears = watchLeft == 0 || replay(bits_.data(), 0, watchLeft, last.order, last.count, &fresh);
        for (int k : sc.changed) sc.watched[k] = 0;
        if (clears && watchLeft > 0) keep();
    } else {
        clears = loosePlay();
        if (clears) {
            std::copy(sc.order.begin(), sc.order.begin() + sc.orderCount, fresh.order);
            fresh.count = sc.orderCount;
            keep();
        }
    }
    if (!clears && learn_ && searchDepth_ > 0) {
        Word* left = sc.stuckAt.data();
        if (partOfLast) {
            std::copy(sc.live.begin(), sc.live.begin() + words_, left);
        } else {
            std::fill(left, left + words_, Word{0});
            for (int t = 0; t < n_; ++t)
                if (!sc.gone[t]) left[t >> 6] |= Word{1} << (t & 63);
        }
        stuckWhy_ = learnStuck(left, -1, 0);
    }
    if (!clears) {
        // the kinds with a tile free where loose play stopped are the ones it stopped on
        for (int t = 0; t < n_; ++t) {
            bool stoppedOn;
            if (partOfLast) {
                const Word* live = sc.live.data();
                stoppedOn = ((live[t >> 6] >> (t & 63)) & 1) &&
                            freeIn(freeMask_ + static_cast<size_t>(t) * 3 * words_, live, words_);
            } else {
                stoppedOn = !sc.gone[t] && sc.sim[3 * t] == 0 && (sc.sim[3 * t + 1] == 0 || sc.sim[3 * t + 2] == 0);
            }
            if (stoppedOn) trouble_[kindOf_[t]] += 1;
        }
    }
    setPairs(false);
    return clears;
}

// Marks the forced pairs for loose play, or clears the marks.
void Solver::setPairs(bool on) {
    Scratch& sc = *scratch_;
    for (const auto& pr : sc.pairs) {
        sc.pairOf[pr.first] = on ? pr.second : -1;
        sc.pairOf[pr.second] = on ? pr.first : -1;
    }
}

// The full loose play of the board, from sc.pairOf and the partners stuck() noted; the order in
// which the tiles leave goes to sc.order.
//
// A stack of tiles that may leave: a tile goes on it when it becomes free, and when a tile of its
// kind leaves or becomes free. Since loose play only gets easier, a tile that cannot leave at the
// moment it would go on the stack is left off: whatever later lets it go puts it on again, above
// that place, so it would have left from there first. Only tiles that can leave are stacked, and
// the order the tiles leave in is the same as stacking them all.
bool Solver::loosePlay() {
    Scratch& sc = *scratch_;
    // plain pointers: the compiler need not reload them after every push onto the work stack
    int* sim = sc.sim.data();
    uint8_t* gone = sc.gone.data();
    int* order = sc.order.data();
    int cleared = 0;
    std::copy(blockers_.begin(), blockers_.end(), sim);
    std::fill(gone, gone + n_, uint8_t{1});
    for (int w = 0; w < words_; ++w)
        for (Word b = bits_[w]; b; b &= b - 1) gone[w * 64 + __builtin_ctzll(b)] = 0;
    const int* pairOf = sc.pairOf.data();
    const int* kindOf = kindOf_.data();
    const int* kindFirst = kindFirst_.data();
    const int* kindFlat = kindFlat_.data();
    const int* depStart = depStart_;
    const int* deps = deps_;
    const int* mateSlot = sc.mateSlot.data();
    const int* mateCount = sc.mateCount.data();
    const int* mates = sc.mates.data();
    // the stack: a tile is pushed when it becomes free and when a tile of its kind leaves or
    // becomes free, so workBound_ entries always suffice
    int* work = sc.workBuf.data();
    size_t top = 0;
    auto simFree = [sim](int t) { return sim[3 * t] == 0 && (sim[3 * t + 1] == 0 || sim[3 * t + 2] == 0); };
    auto hasMate = [&](int t) {
        const int* m = mates + mateSlot[t];
        for (int i = 0; i < mateCount[t]; ++i)
            if (gone[m[i]] || simFree(m[i])) return true;
        return false;
    };
    // a free tile that can leave now
    auto canGo = [&](int t) {
        const int p = pairOf[t];
        return p >= 0 ? simFree(p) : hasMate(t);
    };
    // a tile that became free or left may let the other tiles of its kind go
    // (only the free ones: a tile not free yet is looked at again when it becomes free)
    auto wakeKind = [&](int t) {
        if (pairOf[t] >= 0) return;
        const int k = kindOf[t];
        for (int i = kindFirst[k]; i < kindFirst[k + 1]; ++i) {
            const int u = kindFlat[i];
            if (u != t && !gone[u] && simFree(u) && canGo(u)) work[top++] = u;
        }
    };
    auto leave = [&](int t) {
        gone[t] = 1;
        order[cleared++] = t;
        wakeKind(t);
        for (int i = depStart[t]; i < depStart[t + 1]; ++i) {
            const int e = deps[i];
            if (--sim[e] == 0) {
                const int u = e / 3;
                if (simFree(u)) {
                    if (!gone[u] && canGo(u)) work[top++] = u;
                    wakeKind(u);
                }
            }
        }
    };
    for (int w = 0; w < words_; ++w)
        for (Word b = bits_[w]; b; b &= b - 1) {
            const int t = w * 64 + __builtin_ctzll(b);
            if (simFree(t) && canGo(t)) work[top++] = t;
        }
    while (top > 0) {
        const int t = work[--top];
        if (gone[t]) continue;
        const int p = pairOf[t];
        leave(t);
        if (p >= 0) leave(p);
    }
    sc.orderCount = cleared;
    return cleared == remaining_;
}

// A probe: loose play with the watched kinds (watch2 may be -1) paired as sc.pairOf says, from
// the point `from` of the full loose play on, until the watched tiles have all left (true) or
// nothing more can leave (false).
bool Solver::probePlay(int watch, int watch2, int from) {
    Scratch& sc = *scratch_;
    sc.watched[watch] = 1;
    if (watch2 >= 0) sc.watched[watch2] = 1;
    const bool clears = replay(sc.runLive.data(), from, remainingOfKind_[watch] + (watch2 >= 0 ? remainingOfKind_[watch2] : 0),
                               sc.order.data(), sc.orderCount, nullptr);
    sc.watched[watch] = 0;
    if (watch2 >= 0) sc.watched[watch2] = 0;
    return clears;
}

// Loose play from the board `start` (the present tiles) along the last full loose play's order from
// `from` on, where only the watched kinds (sc.watched, watchLeft tiles of them on the board) may
// play by a stricter rule than they did there: true once the watched tiles have all left, false when
// nothing more can leave. Every other tile then plays as it did there, so the tiles leave in that
// order: while no tile has been passed over, every other tile can go at its turn without a look (the
// board has lost at least what it had lost at that point of the full play), and only the watched
// tiles are looked at. A tile that cannot go yet is held. While some are held, a tile is looked at
// only when one of them is of its kind, or lies on or beside it or one of its kind (else it goes as it
// did in the full play), and the held tiles are looked at again when a tile leaves that could let one
// of them go. Free is read from the present tiles as a bit set.
bool Solver::replay(const Word* start, int from, int watchLeft, const int* order, int count, Play* out) {
    // the bit sets' size known to the compiler for the common boards (up to 256 tiles)
    switch (words_) {
    case 1: return replayIn<1>(start, from, watchLeft, order, count, out);
    case 2: return replayIn<2>(start, from, watchLeft, order, count, out);
    case 3: return replayIn<3>(start, from, watchLeft, order, count, out);
    case 4: return replayIn<4>(start, from, watchLeft, order, count, out);
    default: return replayIn<0>(start, from, watchLeft, order, count, out);
    }
}

template <int kWords>
bool Solver::replayIn(const Word* start, int from, int watchLeft, const int* order, int count, Play* out) {
    Scratch& sc = *scratch_;
    const int words = kWords > 0 ? kWords : words_;
    Word* live = sc.live.data();
    std::copy(start, start + words, live);
    const uint8_t* watched = sc.watched.data();
    Word* heldBits = sc.heldBits.data();   // the held tiles
    const Word* masks = freeMask_;
    const Word* nearKind = nearKind_.data();
    const Word* wakes = wakes_.data();
    const int* pairOf = sc.pairOf.data();
    const int* kindOf = kindOf_.data();
    const int* mateSlot = sc.mateSlot.data();
    const int* mateCount = sc.mateCount.data();
    const int* mates = sc.mates.data();
    int* stack = sc.workBuf.data();
    int waiting = 0;
    size_t top = 0;
    auto here = [live](int t) { return (live[t >> 6] >> (t & 63)) & 1; };
    auto freeNow = [&](int t) { return freeIn(masks + static_cast<size_t>(t) * 3 * words, live, words); };
    auto canGo = [&](int t) {
        if (!freeNow(t)) return false;
        const int p = pairOf[t];
        if (p >= 0) return freeNow(p);
        const int* m = mates + mateSlot[t];
        for (int i = 0; i < mateCount[t]; ++i)
            if (!here(m[i]) || freeNow(m[i])) return true;
        return false;
    };
    // no held tile of its kind, nor on or beside one of its kind
    auto untouched = [&](int k) {
        const Word* m = nearKind + static_cast<size_t>(k) * words;
        Word any = 0;
        for (int w = 0; w < words; ++w) any |= m[w] & heldBits[w];
        return any == 0;
    };
    auto hold = [&](int t) {
        heldBits[t >> 6] |= Word{1} << (t & 63);
        ++waiting;
    };
    auto release = [&](int t) {
        heldBits[t >> 6] &= ~(Word{1} << (t & 63));
        --waiting;
    };
    // the order the tiles leave in, when asked for
    int* left = out != nullptr ? out->order : nullptr;
    int leftCount = 0;
    auto goOne = [&](int t) {
        live[t >> 6] &= ~(Word{1} << (t & 63));
        if (left != nullptr) left[leftCount++] = t;
        if (watched[kindOf[t]]) --watchLeft;
        if ((heldBits[t >> 6] >> (t & 63)) & 1) release(t);
    };
    // after t left: the held tiles of its kind, and of the kinds of the tiles it lay on or beside,
    // that can go now: off hold and onto the stack (once each)
    auto wakeAfter = [&](int t) {
        if (waiting == 0) return;
        const Word* m = wakes + static_cast<size_t>(t) * words;
        for (int w = 0; w < words; ++w)
            for (Word b = m[w] & heldBits[w]; b; b &= b - 1) {
                const int u = w * 64 + __builtin_ctzll(b);
                if (canGo(u)) {
                    release(u);
                    stack[top++] = u;
                }
            }
    };
    for (int i = from; i < count && watchLeft > 0; ++i) {
        const int t = order[i];
        if (!here(t)) continue;
        const int k = kindOf[t];
        const bool strict = watched[k];
        if (!strict && waiting == 0) {
            live[t >> 6] &= ~(Word{1} << (t & 63));
            if (left != nullptr) left[leftCount++] = t;
            continue;
        }
        if (!(strict ? canGo(t) : untouched(k) || canGo(t))) {
            hold(t);
            continue;
        }
        stack[top++] = t;
        while (top > 0 && watchLeft > 0) {
            const int x = stack[--top];
            if (!here(x)) continue;
            const int p = pairOf[x];
            goOne(x);
            if (p >= 0) goOne(p);
            wakeAfter(x);
            if (p >= 0) wakeAfter(p);
        }
        top = 0;
    }
    if (waiting > 0) std::fill(heldBits, heldBits + words, Word{0});
    if (watchLeft == 0 && left != nullptr) {
        // The watched tiles have all left: the rest can then leave in the old order (each finds
        // gone at least what had gone before it there), which makes a whole order of this board.
        for (int i = 0; i < count; ++i)
            if (here(order[i])) left[leftCount++] = order[i];
        out->count = leftCount;
    }
    return watchLeft == 0;
}

// The pairing the board holds each kind to, as bit sets: word w - 1 holds bit k when kind k is
// paired by way w (1..3), read from its taken pairs or its settled partners. Kinds still open are
// in no word.
void Solver::pairingsNow(uint64_t* held) const {
    held[0] = held[1] = held[2] = 0;
    for (const auto& [a, b] : path_) {
        const int k = kindOf_[a];
        if (tilesOfKind_[k].size() == 4) held[wayOfIndices(indexInKind_[a], indexInKind_[b]) - 1] |= uint64_t{1} << k;
    }
    for (int k = 0; k < kinds_; ++k)
        if (settled_[k] && remainingOfKind_[k] == 4) held[indexInKind_[partner_[tilesOfKind_[k][0]]] - 1] |= uint64_t{1} << k;
}

// Applies the learned sets to this board: one whose pairings all hold makes it stuck (its index is
// returned); one whose pairings hold but for one of a kind still open rules that one out here.
// -1 when no set makes the board stuck.
int Solver::nogoodsRuleOut() {
    if (nogoods_.empty()) return -1;
    uint64_t held[3];
    pairingsNow(held);
    const uint64_t settled = held[0] | held[1] | held[2];
    uint64_t out[3] = {0, 0, 0};   // the pairings ruled out here, which no set can then hold to
    for (int k = 0; k < kinds_; ++k)
        if (remainingOfKind_[k] == 4 && !settled_[k])
            for (int w = 1; w <= 3; ++w)
                if (dead_[k] >> w & 1) out[w - 1] |= uint64_t{1} << k;
    for (size_t i = 0; i < nogoods_.size(); ++i) {
        // most sets have two kinds or more still open here, and say nothing: read from their kinds alone
        const uint64_t kinds = nogoodKinds_[i];
        const uint64_t open = kinds & ~settled;
        if (open & (open - 1)) continue;
        const Nogood& ng = nogoods_[i];
        if ((ng[0] & out[0]) | (ng[1] & out[1]) | (ng[2] & out[2])) continue;
        const uint64_t holds = (ng[0] & held[0]) | (ng[1] & held[1]) | (ng[2] & held[2]);
        if ((kinds & settled) != holds) continue;   // a kind of it is paired another way
        if (open == 0) return static_cast<int>(i);
        const int k = __builtin_ctzll(open);
        const int w = (ng[0] >> k & 1) ? 1 : (ng[1] >> k & 1) ? 2 : 3;
        if (remainingOfKind_[k] != 4 || settled_[k]) continue;
        deadLog_.emplace_back(k, dead_[k]);
        dead_[k] = static_cast<uint8_t>(dead_[k] | 1 << w);
        reason_[static_cast<size_t>(k) * 4 + w] = static_cast<int>(i);
        out[w - 1] |= uint64_t{1} << k;
    }
    return -1;
}

// Loose play stuck with the tiles of `left` still on the board: a probe of `kind` paired by `way`,
// or (kind -1) the search's own. Learns why, as a set of pairings no clearing of the dealt board
// can have all of, and gives its index (-1 when nothing is learned).
//
// Start from a tile of the probed kind free there (or of a settled kind, for the search's own) and
// gather the tiles that keep it there: a tile free there stays because its partner is not free (the
// partner joins), a tile not free because of one tile on it, or one on each side (they join). Then
// nothing of the gathered tiles can leave even with every other tile gone, and only the pairings of
// the kinds with a gathered tile free need to hold for that: so under those pairings no loose play
// of the dealt board gets past these tiles, nor does any clearing. A gathered free tile of a kind
// still open must stay even with every pairing the dealt board allows that kind; for each such
// pairing that would let it go, the set that ruled the pairing out on the way here joins (without
// that pairing), and when none did, nothing is learned.
int Solver::learnStuck(const Word* left, int kind, int way) {
    if (nogoods_.size() >= kMaxNogoods) return -1;
    Scratch& sc = *scratch_;
    uint64_t held[3];
    pairingsNow(held);
    if (kind >= 0) held[way - 1] |= uint64_t{1} << kind;
    const uint64_t settled = held[0] | held[1] | held[2];
    auto onBoard = [&](int t) { return (left[t >> 6] >> (t & 63)) & 1; };
    auto freeThere = [&](int t) { return freeIn(freeMask_ + static_cast<size_t>(t) * 3 * words_, left, words_); };
    // the partner of the tile at index i of its kind when paired by way w
    auto mateIndex = [](int i, int w) { return i == 0 ? w : i == w ? 0 : 6 - w - i; };
    Word* in = sc.coreIn.data();
    std::vector<int>& todo = sc.coreTodo;
    // the tiles gathered from `seed`; false when one of them cannot be accounted for
    auto gather = [&](int seed, Nogood& ng) {
        std::fill(in, in + words_, Word{0});
        todo.clear();
        auto add = [&](int t) {
            if ((in[t >> 6] >> (t & 63)) & 1) return;
            in[t >> 6] |= Word{1} << (t & 63);
            todo.push_back(t);
        };
        // a tile of mask m still on the board, one already gathered when there is one
        auto pick = [&](const Word* m) {
            int any = -1;
            for (int w = 0; w < words_; ++w) {
                const Word b = m[w] & left[w];
                if (b & in[w]) return w * 64 + __builtin_ctzll(b & in[w]);
                if (b && any < 0) any = w * 64 + __builtin_ctzll(b);
            }
            return any;
        };
        add(seed);
        while (!todo.empty()) {
            const int x = todo.back();
            todo.pop_back();
            if (!freeThere(x)) {
                const Word* m = freeMask_ + static_cast<size_t>(x) * 3 * words_;
                const int on = pick(m);
                if (on >= 0) {
                    add(on);
                } else {
                    const int l = pick(m + words_), r = pick(m + 2 * words_);
                    if (l < 0 || r < 0) return false;
                    add(l);
                    add(r);
                }
                continue;
            }
            const int j = kindOf_[x];
            if (tilesOfKind_[j].size() != 4) return false;
            const int* v = tilesOfKind_[j].data();
            const int i = indexInKind_[x];
            const uint64_t bit = uint64_t{1} << j;
            if (settled & bit) {
                int w = 1;
                while (!(held[w - 1] & bit)) ++w;
                ng[w - 1] |= bit;
                const int m = v[mateIndex(i, w)];
                if (!onBoard(m)) return false;
                add(m);
                continue;
            }
            const uint8_t ways = static_cast<uint8_t>(pairableWays(v) & ~ruledOutAtRoot_[j]);
            for (int w = 1; w <= 3; ++w) {
                if (!(ways >> w & 1)) continue;
                const int m = v[mateIndex(i, w)];
                if (onBoard(m) && !freeThere(m)) {
                    add(m);
                    continue;
                }
                if (!joinReasons(j, static_cast<uint8_t>(1 << w), ng)) return false;
            }
        }
        return true;
    };
    std::vector<int>& seeds = sc.seeds;
    seeds.clear();
    if (kind >= 0) {
        for (int t : tilesOfKind_[kind])
            if (onBoard(t) && freeThere(t)) seeds.push_back(t);
    } else {
        for (int w = 0; w < words_ && seeds.size() < 4; ++w)
            for (Word b = left[w]; b && seeds.size() < 4; b &= b - 1) {
                const int t = w * 64 + __builtin_ctzll(b);
                if (freeThere(t) && (settled >> kindOf_[t] & 1)) seeds.push_back(t);
            }
    }
    // of the seeds, the one whose set is smallest
    Nogood best{0, 0, 0};
    int bestSize = 65;
    for (int t : seeds) {
        Nogood ng{0, 0, 0};
        if (!gather(t, ng)) continue;
        const int size = __builtin_popcountll(ng[0] | ng[1] | ng[2]);
        if (size > 0 && size < bestSize) {
            best = ng;
            bestSize = size;
        }
    }
    if (bestSize > 64) return -1;
    return addNogood(best);
}

int Solver::addNogood(const Nogood& ng) {
    nogoods_.push_back(ng);
    nogoodKinds_.push_back(ng[0] | ng[1] | ng[2]);
    return static_cast<int>(nogoods_.size()) - 1;
}

// Joins into ng the sets that ruled out `ways` (bits 1..3) of `kind` on this line of play, each
// without that kind (the set that rules out a way of a kind holds no other pairing of it: the kind
// was open wherever that set and the sets it joined were learned). False when a way is not ruled
// out or its reason is not known.
bool Solver::joinReasons(int kind, uint8_t ways, Nogood& ng) const {
    const uint64_t bit = uint64_t{1} << kind;
    for (int w = 1; w <= 3; ++w) {
        if (!(ways >> w & 1)) continue;
        const int r = (dead_[kind] >> w & 1) ? reason_[static_cast<size_t>(kind) * 4 + w] : -1;
        if (r < 0) return false;
        for (int q = 0; q < 3; ++q) ng[q] |= nogoods_[static_cast<size_t>(r)][q] & ~bit;
    }
    return true;
}

// Every pairing of `kind` is ruled out on this board: the sets that ruled them out, together and
// without that kind, are a set no clearing can have all of. Gives its index, or -1.
int Solver::learnAllRuledOut(int kind) {
    if (!learn_ || searchDepth_ == 0 || nogoods_.size() >= kMaxNogoods || tilesOfKind_[kind].size() != 4) return -1;
    Nogood ng{0, 0, 0};
    if (!joinReasons(kind, static_cast<uint8_t>(pairableWays(tilesOfKind_[kind].data()) & ~ruledOutAtRoot_[kind]), ng) ||
        (ng[0] | ng[1] | ng[2]) == 0)
        return -1;
    return addNogood(ng);
}
