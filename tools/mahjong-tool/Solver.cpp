/*
 * Decides whether a board can be cleared by searching depth first over the sets of tiles left. The
 * constructor works out once which tiles block which; solve then sets up the counters for a full
 * board and calls search, which calls itself after each step. take and putBack keep the counters,
 * the bit set and the hash in agreement, and each call of search leaves the board as it found it.
 * A solution survives in path_, while sets proven stuck go into the memo. A search cut short by
 * the limit proves nothing, so it stores nothing.
 */
#include "Solver.h"

#include <algorithm>
#include <cstring>
#include <map>

// Sets of present tiles already known to be stuck. Open addressing on the set's Zobrist hash; each
// entry keeps the whole bit set, so two sets with one hash are still told apart.
struct Solver::Memo {
    // The capacity starts at 4096 and only doubles, so it stays a power of two and mask can stand
    // in for a modulo.
    explicit Memo(size_t words) : words(words) { resize(1 << 12); }

    bool contains(const uint64_t* key, uint64_t hash) const {
        // The probe ends because insert keeps at least half of the slots empty.
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            if (!used[i]) return false;
            if (hashes[i] == hash && std::memcmp(&keys[i * words], key, words * sizeof(uint64_t)) == 0) return true;
        }
    }

    void insert(const uint64_t* key, uint64_t hash) {
        // Growing comes before placing, since it moves every entry to a new slot. With 4096 slots
        // the table grows at the 2049th entry.
        if ((count + 1) * 2 > used.size()) grow();
        place(key, hash);
        ++count;
    }

    // Does not look for an equal key, so the caller must know the set is new. search does: it asks
    // contains first, and the calls below it only store smaller sets.
    void place(const uint64_t* key, uint64_t hash) {
        size_t i = hash & mask;
        while (used[i]) i = (i + 1) & mask;
        used[i] = 1;
        hashes[i] = hash;
        std::memcpy(&keys[i * words], key, words * sizeof(uint64_t));
    }

    void resize(size_t capacity) {
        used.assign(capacity, 0);
        hashes.assign(capacity, 0);
        keys.assign(capacity * words, 0);
        mask = capacity - 1;
    }

    void grow() {
        std::vector<uint8_t> oldUsed;
        std::vector<uint64_t> oldHashes, oldKeys;
        oldUsed.swap(used);
        oldHashes.swap(hashes);
        oldKeys.swap(keys);
        resize(oldUsed.size() * 2);
        for (size_t i = 0; i < oldUsed.size(); ++i)
            if (oldUsed[i]) place(&oldKeys[i * words], oldHashes[i]);
    }

    size_t words;
    size_t mask = 0;
    size_t count = 0;
    std::vector<uint8_t> used;
    std::vector<uint64_t> hashes;
    std::vector<uint64_t> keys;
};

Solver::Solver(std::vector<SolverTile> tiles) : tiles_(std::move(tiles)) {
    const int n = static_cast<int>(tiles_.size());
    std::map<int, int> dense;
    kindOf_.resize(n);
    for (int i = 0; i < n; ++i) {
        // The size is taken before the insertion, so a new type gets the next number and a known
        // one keeps its own: types 7, 3, 7 become 0, 1, 0.
        auto it = dense.emplace(tiles_[i].type, static_cast<int>(dense.size())).first;
        kindOf_[i] = it->second;
    }
    kinds_ = static_cast<int>(dense.size());
    tilesOfKind_.assign(kinds_, {});
    for (int i = 0; i < n; ++i) tilesOfKind_[kindOf_[i]].push_back(i);

    coversOf_.assign(n, {});
    leftOf_.assign(n, {});
    rightOf_.assign(n, {});
    for (int t = 0; t < n; ++t) {
        for (int p = 0; p < n; ++p) {
            if (p == t) continue;
            // Tiles are two units wide and high, so a difference of one in y still overlaps by
            // half. A neighbour at x 4 touches a tile at x 6 (dx -2), and a tile one layer up
            // covers it when both dx and dy are within one.
            const int dx = tiles_[p].x - tiles_[t].x, dy = tiles_[p].y - tiles_[t].y, dz = tiles_[p].z - tiles_[t].z;
            if (dy < -1 || dy > 1) continue;
            if (dz == 0 && dx == -2) leftOf_[p].push_back(t);        // p stands on t's left
            else if (dz == 0 && dx == 2) rightOf_[p].push_back(t);
            else if (dz == 1 && dx >= -1 && dx <= 1) coversOf_[p].push_back(t);
        }
    }
    // A fixed nonzero start for the xorshift steps gives the same hashes on every run; from zero
    // they would yield only zeros.
    uint64_t s = 0x9E3779B97F4A7C15ull;
    zobrist_.resize(n);
    for (auto& z : zobrist_) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        z = s;
    }
}

// The tile must be present: the XOR and the counters are undone exactly by one putBack, and a
// second take would corrupt them.
void Solver::take(int t) {
    present_[t] = 0;
    bits_[t >> 6] &= ~(1ull << (t & 63));
    hash_ ^= zobrist_[t];
    --remaining_;
    for (int u : coversOf_[t]) --covers_[u];
    for (int u : leftOf_[t]) --lefts_[u];
    for (int u : rightOf_[t]) --rights_[u];
}

void Solver::putBack(int t) {
    present_[t] = 1;
    bits_[t >> 6] |= 1ull << (t & 63);
    hash_ ^= zobrist_[t];
    ++remaining_;
    for (int u : coversOf_[t]) ++covers_[u];
    for (int u : leftOf_[t]) ++lefts_[u];
    for (int u : rightOf_[t]) ++rights_[u];
}

SolveResult Solver::solve(uint64_t nodeLimit) {
    const int n = static_cast<int>(tiles_.size());
    present_.assign(n, 1);
    bits_.assign((n + 63) / 64, 0);
    for (int t = 0; t < n; ++t) bits_[t >> 6] |= 1ull << (t & 63);
    covers_.assign(n, 0);
    lefts_.assign(n, 0);
    rights_.assign(n, 0);
    for (int t = 0; t < n; ++t) {
        for (int u : coversOf_[t]) ++covers_[u];
        for (int u : leftOf_[t]) ++lefts_[u];
        for (int u : rightOf_[t]) ++rights_[u];
    }
    hash_ = 0;
    for (int t = 0; t < n; ++t) hash_ ^= zobrist_[t];
    remaining_ = n;
    nodes_ = 0;
    limit_ = nodeLimit;
    aborted_ = false;
    path_.clear();

    SolveResult result;
    // a kind with an odd number of tiles can never be cleared
    for (const auto& group : tilesOfKind_) {
        // Tiles leave in pairs of one kind, so this answer is final without any search: decided
        // stays true and nodes stays 0.
        if (group.size() % 2 != 0) {
            result.solvable = false;
            return result;
        }
    }
    Memo memo(bits_.size());
    result.solvable = search(memo);
    result.decided = !aborted_;
    result.nodes = nodes_;
    if (result.solvable) result.moves = path_;
    return result;
}

bool Solver::search(Memo& memo) {
    if (remaining_ == 0) return true;
    // Counted before the memo is asked, so states already known as stuck use up the limit too.
    if (++nodes_ > limit_) {
        aborted_ = true;
        return false;
    }
    if (memo.contains(bits_.data(), hash_)) return false;

    // free tiles of each kind, and how many of the kind are still on the board
    std::vector<std::vector<int>> freeOf(kinds_);
    std::vector<int> left(kinds_, 0);
    const int n = static_cast<int>(tiles_.size());
    for (int t = 0; t < n; ++t) {
        if (!present_[t]) continue;
        ++left[kindOf_[t]];
        if (isFree(t)) freeOf[kindOf_[t]].push_back(t);
    }

    for (int k = 0; k < kinds_; ++k) {
        const auto& f = freeOf[k];
        // The kind's count is even here, because solve refused odd kinds and each step removes
        // two, so the pairing below leaves no tile over.
        if (f.empty() || static_cast<int>(f.size()) != left[k]) continue;
        // the safe reduction: every tile of this kind is free, take them all
        const size_t mark = path_.size();
        for (size_t i = 0; i + 1 < f.size(); i += 2) {
            take(f[i]);
            take(f[i + 1]);
            path_.emplace_back(f[i], f[i + 1]);
        }
        const bool ok = search(memo);
        for (size_t i = f.size(); i-- > 0;) putBack(f[i]);
        if (ok) return true;
        path_.resize(mark);
        // If this branch is stuck, so is the whole set, and no other move needs a try. After an
        // abort that is not known, and storing it would make later answers wrong.
        if (!aborted_) memo.insert(bits_.data(), hash_);
        return false;
    }

    struct Move {
        int a, b, weight;
    };
    std::vector<Move> moves;
    for (int k = 0; k < kinds_; ++k) {
        const auto& f = freeOf[k];
        for (size_t i = 0; i < f.size(); ++i)
            for (size_t j = i + 1; j < f.size(); ++j) {
                const int a = f[i], b = f[j];
                // tiles that still hold others back go first
                const int weight = static_cast<int>(coversOf_[a].size() + coversOf_[b].size() + leftOf_[a].size() +
                                                    leftOf_[b].size() + rightOf_[a].size() + rightOf_[b].size()) +
                                   2 * (tiles_[a].z + tiles_[b].z);
                moves.push_back(Move{a, b, weight});
            }
    }
    // Stable, so equal weights keep the order of kinds and indices and a board gives the same
    // moves each time.
    std::stable_sort(moves.begin(), moves.end(), [](const Move& l, const Move& r) { return l.weight > r.weight; });
    for (const Move& m : moves) {
        take(m.a);
        take(m.b);
        path_.emplace_back(m.a, m.b);
        const bool ok = search(memo);
        putBack(m.b);
        putBack(m.a);
        if (ok) return true;
        path_.pop_back();
        if (aborted_) return false;
    }
    memo.insert(bits_.data(), hash_);
    return false;
}
