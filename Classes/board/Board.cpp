/*
 * Holds one board of stacked tiles and decides which may be taken, what a move leads to and how
 * kinds are spread over the places. A tile is known by its index in tiles_; order_ lists those
 * still on the board and present_ flags the same set, so the two change together. link turns
 * positions into neighbour lists, on which the free rule rests. match goes through take to settle,
 * which may move a tile or shuffle; taken_ and undone_ hold the pairs for undo and redo. Chance
 * comes from random_, set up with the deal number.
 */
#include "Board.h"
#include "Solver.h"

#include <algorithm>
#include <cstdlib>

namespace board {

const char* describe(MoveError e) {
    switch (e) {
    case MoveError::None: return "ok";
    case MoveError::OutOfRange: return "index out of range";
    case MoveError::SameTile: return "the same tile twice";
    case MoveError::NotOnBoard: return "tile not on the board";
    case MoveError::NotFree: return "tile not free";
    case MoveError::KindsDiffer: return "kinds differ";
    case MoveError::Cleared: return "the board is cleared";
    }
    return "?";
}

Board::Board(const LevelMap& map, long deal) : random_(deal) {
    height_ = map.height;
    tiles_.reserve(map.tiles.size());
    for (const Pos& p : map.tiles) tiles_.push_back(Tile{p, -1, -1});
    present_.assign(tiles_.size(), 1);
    order_.resize(tiles_.size());
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<int>(i);
    link();
}

Board Board::dealt(const LevelMap& map, long deal) {
    Board b(map, deal);
    b.firstChoice();
    b.shuffleOnce();
    return b;
}

// Tries deal, deal + 1 and so on, a fresh board each time, and keeps the first that is proven. If
// 100 and 101 fail and 102 passes, *shown becomes 102, the number that builds this same board
// again through dealt.
Board Board::provenDeal(const LevelMap& map, long deal, long* shown) {
    for (long d = deal; d < deal + kProofDeals; ++d) {
        Board b = dealt(map, d);
        if (!b.dealtClearable()) continue;
        if (shown) *shown = d;
        return b;
    }
    if (shown) *shown = deal;   // none proven (a map no deal clears): the deal asked for
    return dealt(map, deal);
}

bool Board::dealtClearable() const {
    // A deal that placed every pair on two tiles free at that moment carries its own proof: the
    // order it placed them in clears the board. Only a deal that split a pair (or was forced)
    // needs the solver.
    return dealProvesItself() || provenClearable(kProofNodes);
}

// False means not proven, which covers a solver that ran out of budget as well as a board it found
// unsolvable, and a tile without a kind. An empty board counts as cleared.
bool Board::provenClearable(uint64_t nodeBudget) const {
    if (order_.empty()) return true;
    std::vector<SolverTile> tiles;
    tiles.reserve(order_.size());
    for (int t : order_) {
        const Tile& tile = tiles_[static_cast<size_t>(t)];
        if (tile.kind < 0) return false;
        tiles.push_back(SolverTile{tile.pos.x, tile.pos.y, tile.pos.z, tile.kind});
    }
    Solver solver(std::move(tiles));
    const SolveResult r = solver.solve(nodeBudget, 0);
    return r.decided && r.solvable;
}

Links linksOf(const std::vector<Pos>& places) {
    const size_t n = places.size();
    Links l;
    l.above.assign(n, {});
    l.below.assign(n, {});
    l.left.assign(n, {});
    l.right.assign(n, {});
    // Tiles touch only within one row of each other, so each tile looks at the tiles of its own row
    // and of the rows beside it, taken from a list of all tiles ordered by row; each relation's list
    // is kept in tile order.
    std::vector<int> byRow(n);
    for (size_t i = 0; i < n; ++i) byRow[i] = static_cast<int>(i);
    std::stable_sort(byRow.begin(), byRow.end(), [&](int a, int b) { return places[static_cast<size_t>(a)].y < places[static_cast<size_t>(b)].y; });
    size_t from = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t a = static_cast<size_t>(byRow[i]);
        const Pos& p = places[a];
        while (places[static_cast<size_t>(byRow[from])].y < p.y - 1) ++from;
        for (size_t j = from; j < n; ++j) {
            const size_t b = static_cast<size_t>(byRow[j]);
            const Pos& q = places[b];
            if (q.y > p.y + 1) break;
            if (a == b) continue;
            // For a tile at x 4, tiles at x 2 and 6 on its own layer are its sides, and tiles at x
            // 3 to 5 one layer up cover it. A tile two layers up is not linked.
            const int dx = q.x - p.x, dz = q.z - p.z;
            if (dz == 0) {
                if (dx == -2) l.left[a].push_back(static_cast<int>(b));
                else if (dx == 2) l.right[a].push_back(static_cast<int>(b));
            } else if (dz == 1 && dx >= -1 && dx <= 1) {
                l.above[a].push_back(static_cast<int>(b));
            } else if (dz == -1 && dx >= -1 && dx <= 1) {
                l.below[a].push_back(static_cast<int>(b));
            }
        }
        for (auto* list : {&l.above[a], &l.below[a], &l.left[a], &l.right[a]}) std::sort(list->begin(), list->end());
    }
    return l;
}

// Works from tiles_, taken tiles included, so take and undo need no new links: present_ says which
// neighbours count. A changed position does need a call, as in rescue.
void Board::link() {
    std::vector<Pos> places;
    places.reserve(tiles_.size());
    for (const Tile& t : tiles_) places.push_back(t.pos);
    Links l = linksOf(places);
    above_ = std::move(l.above);
    below_ = std::move(l.below);
    left_ = std::move(l.left);
    right_ = std::move(l.right);
}

// ---- the free rule -------------------------------------------------------------------------------

bool Board::freeAmong(int i, const std::vector<char>& blocking) const {
    // Free means no blocking tile above and at least one side without a blocking neighbour. The
    // flags are a parameter so that shuffleOnce can ask about a half-emptied board. The tile's own
    // flag is not looked at, so callers must know that i is in play.
    const size_t t = static_cast<size_t>(i);
    for (int a : above_[t])
        if (blocking[static_cast<size_t>(a)]) return false;
    bool left = false, right = false;
    for (int a : left_[t]) left |= blocking[static_cast<size_t>(a)] != 0;
    if (!left) return true;
    for (int a : right_[t]) right |= blocking[static_cast<size_t>(a)] != 0;
    return !right;
}

bool Board::isFree(int i) const { return freeAmong(i, present_); }

std::vector<int> Board::sideNeighbours(int i) const {
    std::vector<int> out;
    for (const auto* side : {&left_[static_cast<size_t>(i)], &right_[static_cast<size_t>(i)]})
        for (int a : *side)
            if (present_[static_cast<size_t>(a)]) out.push_back(a);
    return out;
}

int Board::freeCount() const {
    int count = 0;
    for (int t : order_)
        if (tiles_[static_cast<size_t>(t)].kind != -1 && isFree(t)) ++count;
    return count;
}

bool Board::hasFreePair() const {
    bool seen[kPictures] = {};
    for (int t : order_) {
        const int kind = tiles_[static_cast<size_t>(t)].kind;
        if (kind < 0 || kind >= kPictures || !isFree(t)) continue;
        if (seen[kind]) return true;
        seen[kind] = true;
    }
    return false;
}

int Board::freePairs() const {
    int seen[kPictures] = {};
    int pairs = 0;
    for (int t : order_) {
        const int kind = tiles_[static_cast<size_t>(t)].kind;
        if (kind < 0 || kind >= kPictures || !isFree(t)) continue;
        // Each free tile pairs with those of its kind seen before it: three alike add 0 + 1 + 2 =
        // 3 pairs, four give 6.
        pairs += seen[kind]++;
    }
    return pairs;
}

std::optional<std::pair<int, int>> Board::hint() const {
    for (size_t i = 0; i < order_.size(); ++i) {
        const int a = order_[i];
        const int kind = tiles_[static_cast<size_t>(a)].kind;
        if (kind < 0 || !isFree(a)) continue;
        for (size_t j = 0; j < order_.size(); ++j) {
            const int b = order_[j];
            if (j != i && tiles_[static_cast<size_t>(b)].kind == kind && isFree(b)) return std::make_pair(a, b);
        }
    }
    return std::nullopt;
}

// ---- moves ---------------------------------------------------------------------------------------

MoveError Board::check(int a, int b) const {
    const int n = static_cast<int>(tiles_.size());
    // The range comes first because the later tests index by a and b. isFree alone would not do:
    // it can be true for a tile already taken.
    if (a < 0 || b < 0 || a >= n || b >= n) return MoveError::OutOfRange;
    if (a == b) return MoveError::SameTile;
    if (!onBoard(a) || !onBoard(b)) return MoveError::NotOnBoard;
    if (!isFree(a) || !isFree(b)) return MoveError::NotFree;
    if (tile(a).kind < 0 || tile(a).kind != tile(b).kind) return MoveError::KindsDiffer;
    return MoveError::None;
}

void Board::take(int left, int right) {
    for (int t : {left, right}) {
        order_.erase(std::find(order_.begin(), order_.end(), t));
        present_[static_cast<size_t>(t)] = 0;
    }
    taken_.emplace_back(left, right);
}

// Does not test the pair: check must have returned None for it.
Outcome Board::match(int left, int right) {
    take(left, right);
    // A new move ends what could be redone. redo calls take and settle itself so that this line
    // does not drop its remaining pairs.
    undone_.clear();
    return settle();
}

Outcome Board::settle() {
    Outcome o;
    if (order_.empty()) {
        o.cleared = true;
        return o;
    }
    // The rescue comes before the pair test because moving the one free tile may free others and
    // spare the shuffle.
    if (freeCount() == 1) o.rescued = rescue();
    if (!hasFreePair()) {
        shuffle();
        o.shuffled = true;
    }
    return o;
}

int Board::rescue() {
    // Beside the tiles of the table layer: three columns left of them where there is room, else
    // three right; the same for the rows. The extent starts from 23 and 0, as it always has.
    int minX = 23, maxX = 0, minY = 23, maxY = 0;
    for (int t : order_) {
        const Pos& p = tiles_[static_cast<size_t>(t)].pos;
        if (p.z != 0) continue;
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // With minX 10 the tile goes to x 7; with minX 3 there is no room (0 is not above 0), so a
    // maxX of 20 sends it to 23.
    const int nx = minX - 3 > 0 ? minX - 3 : maxX + 3;
    const int ny = minY - 3 > 0 ? minY - 3 : maxY + 3;
    for (int t : order_) {
        if (tiles_[static_cast<size_t>(t)].kind == -1 || !isFree(t)) continue;
        tiles_[static_cast<size_t>(t)].pos = Pos{nx, ny, 0};
        link();
        return t;
    }
    return -1;
}

bool Board::undo(std::pair<int, int>* pair) {
    if (taken_.empty()) return false;
    const auto [left, right] = taken_.back();
    taken_.pop_back();
    // Kinds are left as they were when the pair was taken, since shuffleOnce touches just the
    // tiles in order_; the two still match after a shuffle in between.
    for (int t : {right, left}) {
        order_.push_back(t);
        present_[static_cast<size_t>(t)] = 1;
    }
    undone_.emplace_back(left, right);
    if (pair) *pair = {left, right};
    return true;
}

bool Board::redo(std::pair<int, int>* pair, Outcome* outcome) {
    if (undone_.empty()) return false;
    const auto [left, right] = undone_.back();
    // Tested before the pop, so a refused redo leaves the pair where it was.
    if (check(left, right) != MoveError::None) return false;
    undone_.pop_back();
    take(left, right);
    const Outcome o = settle();
    if (pair) *pair = {left, right};
    if (outcome) *outcome = o;
    return true;
}

// ---- deal and shuffle ----------------------------------------------------------------------------

void Board::firstChoice() {
    int deck[37];
    for (int i = 0; i < 35; ++i) deck[i] = i;
    deck[35] = kFlower;
    deck[36] = kSeason;
    for (int r = 0; r < 37; ++r) std::swap(deck[r], deck[random_.below(37)]);
    int q = 0;
    int f = random_.below(4);
    int s = random_.below(4);
    // Two tiles in a row share a kind and the deck starts over after 37 pairs: 144 tiles make 72
    // pairs, so the first 35 deck entries serve four tiles each and the last two serve two.
    for (size_t i = 0; i < order_.size(); i += 2) {
        const int k = deck[q];
        for (size_t j = i; j < i + 2 && j < order_.size(); ++j) {
            Tile& t = tiles_[static_cast<size_t>(order_[j])];
            t.kind = k;
            if (k < kFlower) {
                t.picture = k;
            } else if (k == kFlower) {
                t.picture = kFlower + f;
                if (++f > 3) f = 0;
            } else {
                t.picture = kSeason + s;
                if (++s > 3) s = 0;
            }
        }
        if (++q == 37) q = 0;
    }
}

void Board::shuffle() {
    if (following_) {
        int tries = 1;
        // Replays a recorded number of attempts in place of the solver. Past the end of the list
        // one attempt is made, which counts as broken just in strict mode.
        if (followNext_ < follow_.size()) tries = follow_[followNext_++];
        else if (followStrict_) followBroken_ = true;
        if (tries < 1 || tries > kProofShuffles) {
            followBroken_ = true;
            tries = std::min(std::max(tries, 1), kProofShuffles);
        }
        for (int i = 1; i <= tries; ++i) {
            shuffleOnce();
            // An attempt that proves itself would have ended a normal shuffle there, so finding
            // one before the last means the recorded counts do not fit this board.
            if (i < tries && dealProvesItself()) followBroken_ = true;
        }
        shuffleTries_.push_back(tries);
        return;
    }
    for (int i = 1; i <= kProofShuffles; ++i) {
        shuffleOnce();
        // The last attempt is kept without asking for a proof. Each attempt goes on from where
        // random_ stands, which is why the count alone is enough to repeat the result later.
        if (i == kProofShuffles || dealtClearable()) {
            shuffleTries_.push_back(i);
            return;
        }
    }
}

void Board::followShuffles(std::vector<int> tries, bool strict) {
    following_ = true;
    followStrict_ = strict;
    followBroken_ = false;
    follow_ = std::move(tries);
    followNext_ = 0;
}

void Board::shuffleOnce() {
    // Kinds change here, so a pair waiting for redo may no longer match.
    undone_.clear();
    int counts[kPictures] = {};
    std::vector<int> flowers, seasons;
    for (int i : order_) {
        Tile& t = tiles_[static_cast<size_t>(i)];
        if (t.kind >= 0 && t.kind < kPictures) ++counts[t.kind];
        if (t.kind == kFlower) flowers.push_back(t.picture);
        if (t.kind == kSeason) seasons.push_back(t.picture);
        t.kind = t.picture = -1;
    }
    std::vector<int> pairs;
    for (int k = 0; k < kPictures; ++k)
        for (int c = 0; c < counts[k]; c += 2) pairs.push_back(k);
    const int k = static_cast<int>(pairs.size());
    // Four pairs make 4 + 3 + 2 + 1 = 10 swaps with one draw each; another number of draws would
    // change the boards that deal numbers yield.
    for (int m = 0; m < k; ++m)
        for (int v = m; v < k; ++v) std::swap(pairs[static_cast<size_t>(v)], pairs[static_cast<size_t>(random_.below(k))]);

    // Each pass places the next pair on two tiles that are free now, as if the board were being
    // cleared; a placed tile counts as taken, which may free the tiles it covered.
    std::vector<char> blocking = present_;
    int p = 0, n = 0;
    size_t nextFlower = 0, nextSeason = 0;
    splitPasses_ = 0;
    forced_ = false;
    std::vector<int> freeList;
    freeList.reserve(order_.size());
    while (p < k) {
        freeList.clear();
        for (int i : order_)
            if (blocking[static_cast<size_t>(i)] && freeAmong(i, blocking)) freeList.push_back(i);
        if (freeList.empty()) {
            // every tile left is blocked: place the rest anywhere so the deal ends
            for (int i : order_)
                if (blocking[static_cast<size_t>(i)]) freeList.push_back(i);
            if (freeList.empty()) break;
            forced_ = true;
        } else {
            const int len = static_cast<int>(freeList.size());
            for (int m = 0; m < len; ++m) std::swap(freeList[static_cast<size_t>(m)], freeList[static_cast<size_t>(random_.below(len))]);
        }
        // With a single free tile just one is placed and the pair is split. If the next pass finds
        // two, the first completes that pair and the second starts another, so n is 1 again and
        // splitPasses_ reaches 2.
        const size_t take = std::min<size_t>(2, freeList.size());
        for (size_t e = 0; e < take && p < k; ++e) {
            const int kind = pairs[static_cast<size_t>(p)];
            int picture = kind;
            if (kind == kFlower && nextFlower < flowers.size()) picture = flowers[nextFlower++];
            if (kind == kSeason && nextSeason < seasons.size()) picture = seasons[nextSeason++];
            Tile& t = tiles_[static_cast<size_t>(freeList[e])];
            t.kind = kind;
            t.picture = picture;
            blocking[static_cast<size_t>(freeList[e])] = 0;
            if (++n == 2) {
                ++p;
                n = 0;
            }
        }
        if (n == 1) ++splitPasses_;
    }
}

void Board::setPicture(int i, int picture) {
    Tile& t = tiles_[static_cast<size_t>(i)];
    t.picture = picture;
    // A negative picture clears the kind as well, which takes the tile out of freeCount,
    // hasFreePair and hint.
    t.kind = picture < 0 ? -1 : kindOfPicture(picture);
}

}  // namespace board
