/*
 * Looks depth first for an order of matches that empties the board, playing each try on a copy so
 * that the board it came from stays ready for the next pair. The node budget and the set of boards
 * known to fail are shared by the whole recursion and never reset, so one Search serves one run.
 */
#include "Clearable.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Board.h"

namespace board {

namespace {

class Search {
public:
    explicit Search(uint64_t limit) : left_(limit) {}

    Clearable run(const Board& start) {
        if (search(start)) return Clearable::Yes;
        // No needs budget left over; a search that fails just as it spends its last board says
        // Undecided.
        return left_ == 0 ? Clearable::Undecided : Clearable::No;
    }

private:
    // The tiles still on the board and where each lies (the rescue moves one).
    static std::string key(const Board& b) {
        std::string k(b.size(), '\0');
        for (int t : b.order()) k[static_cast<size_t>(t)] = 1;
        for (int t : b.order()) {
            const Pos& p = b.tile(t).pos;
            k += static_cast<char>(p.x);
            k += static_cast<char>(p.y);
            k += static_cast<char>(p.z);
        }
        return k;
    }

    bool search(const Board& b) {
        // Tested before the budget, since an empty board costs nothing: with a limit of 1, two
        // free tiles still give Yes.
        if (b.empty()) return true;
        if (left_ == 0) return false;
        --left_;
        std::string k = key(b);
        if (dead_.count(k)) return false;
        // Pairs of free tiles, those that open the most first: tiles high up, then tiles that
        // hold neighbours beside them.
        std::vector<std::pair<int, int>> free;
        // Weights are negative so that an ascending sort puts the heaviest first: layer 2 with one
        // neighbour gives -17, layer 0 with one gives -1.
        for (int t : b.order())
            if (b.isFree(t)) free.push_back({-(8 * b.tile(t).pos.z + static_cast<int>(b.sideNeighbours(t).size())), t});
        std::sort(free.begin(), free.end());
        std::vector<std::pair<int, std::pair<int, int>>> pairs;
        for (size_t i = 0; i < free.size(); ++i)
            for (size_t j = i + 1; j < free.size(); ++j)
                pairs.push_back({free[i].first + free[j].first, {free[i].second, free[j].second}});
        std::stable_sort(pairs.begin(), pairs.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
        for (const auto& p : pairs) {
            Board next = b;
            if (next.check(p.second.first, p.second.second) != MoveError::None) continue;
            next.match(p.second.first, p.second.second);
            if (search(next)) return true;
            // Leaves before the insert below, because a board cut short by the limit is not known
            // to fail.
            if (left_ == 0) return false;
        }
        dead_.insert(std::move(k));
        return false;
    }

    uint64_t left_;
    std::unordered_set<std::string> dead_;
};

}   // namespace

Clearable someDealClears(const LevelMap& map, uint64_t nodeLimit) {
    Board b(map);
    for (size_t i = 0; i < b.size(); ++i) b.setPicture(static_cast<int>(i), 0);
    return Search(nodeLimit).run(b);
}

}   // namespace board
