#include "ClearingPlan.h"

#include <algorithm>
#include <unordered_map>

std::string ClearingPlan::key(const board::Board& b) const {
    // the tiles still on the board, and any that the rescue moved with where they lie now
    std::string k((b.size() + 7) / 8, '\0');
    for (int t : b.order())
        k[static_cast<size_t>(t) / 8] = static_cast<char>(k[static_cast<size_t>(t) / 8] | (1 << (t % 8)));
    for (int t : b.order()) {
        const board::Pos& p = b.tile(t).pos;
        if (p == start_[static_cast<size_t>(t)]) continue;
        for (int v : {t, p.x, p.y, p.z}) k += static_cast<char>(v);
    }
    return k;
}

bool ClearingPlan::search(size_t depth) {
    // levels_[depth] is the board here; the level above is scratch for the moves tried from it
    // (build sized levels_ for the deepest search: it never grows while references are held)
    const board::Board& b = levels_[depth];
    board::Board& after = levels_[depth + 1];
    if (b.empty()) return true;
    if (budget_ < 0) return false;
    std::string k = key(b);
    if (deadEnds_.count(k)) return false;
    std::vector<int> free;
    for (int t : b.order())
        if (b.isFree(t)) free.push_back(t);
    // Plays x and y on the scratch board; false when the model would have to shuffle after it.
    auto play = [&](int x, int y) {
        --budget_;
        after = b;
        return !after.match(x, y).shuffled;
    };
    auto descend = [&](int x, int y) {
        if (!play(x, y)) return false;
        path_.push_back({x, y});
        if (search(depth + 1)) return true;
        path_.pop_back();
        return false;
    };
    // A kind whose every remaining tile is free can be taken without a choice: nothing else
    // wants those tiles, and taking them only frees others.
    std::unordered_map<int, int> remaining, freeOfKind;
    for (int t : b.order()) ++remaining[b.tile(t).kind];
    for (int t : free) ++freeOfKind[b.tile(t).kind];
    for (size_t x = 0; x < free.size(); ++x) {
        const int kind = b.tile(free[x]).kind;
        if (freeOfKind[kind] != remaining[kind] || freeOfKind[kind] % 2) continue;
        for (size_t y = x + 1; y < free.size(); ++y) {
            if (b.tile(free[y]).kind != kind) continue;
            if (descend(free[x], free[y])) return true;
            deadEnds_.insert(std::move(k));
            return false;
        }
    }
    // Every pair of one kind, tried in the order of what it opens: the free tiles left after it,
    // then how high its tiles lie and how many neighbours they hold beside them.
    auto worth = [&b](int t) { return 8 * b.tile(t).pos.z + static_cast<int>(b.sideNeighbours(t).size()); };
    struct Move {
        int opens, worth, x, y;
    };
    std::vector<Move> moves;
    for (size_t x = 0; x < free.size(); ++x)
        for (size_t y = x + 1; y < free.size(); ++y) {
            if (b.check(free[x], free[y]) != board::MoveError::None || !play(free[x], free[y])) continue;
            moves.push_back({after.freeCount(), worth(free[x]) + worth(free[y]), free[x], free[y]});
        }
    std::stable_sort(moves.begin(), moves.end(), [](const Move& l, const Move& r) {
        return l.opens != r.opens ? l.opens > r.opens : l.worth > r.worth;
    });
    for (const Move& m : moves) {
        if (descend(m.x, m.y)) return true;
        if (budget_ < 0) return false;
    }
    deadEnds_.insert(std::move(k));
    return false;
}

bool ClearingPlan::build(const board::Board& b) {
    plan_.clear();
    step_ = 0;
    planTiles_ = b.order().size();
    start_.clear();
    for (size_t i = 0; i < b.size(); ++i) start_.push_back(b.tile(static_cast<int>(i)).pos);
    for (int t : b.order())
        if (b.tile(t).kind < 0) return false;
    deadEnds_.clear();
    path_.clear();
    budget_ = kBudget;
    levels_.assign(b.order().size() / 2 + 2, board::Board());
    levels_[0] = b;
    const bool found = search(0);
    plan_ = path_;
    deadEnds_.clear();
    levels_.clear();
    return found;
}

bool ClearingPlan::onPlan(const board::Board& b) {
    // where the board stands on the plan: every pair taken since it was made is one step, and the
    // pair due must be there to take (a new play, an undo or a shuffle changes that)
    const size_t left = b.order().size();
    if (left > planTiles_ || (planTiles_ - left) % 2) return false;
    step_ = (planTiles_ - left) / 2;
    if (step_ >= plan_.size()) return false;
    const auto [x, y] = plan_[step_];
    return x >= 0 && y >= 0 && static_cast<size_t>(x) < b.size() && static_cast<size_t>(y) < b.size() &&
           b.check(x, y) == board::MoveError::None;
}

bool ClearingPlan::next(const board::Board& b, int& first, int& second) {
    if (!onPlan(b)) {
        // a search that found no way is not repeated for the next few moves: it is the costly kind
        const size_t left = b.order().size();
        if (failedAt_ && left + 6 >= failedAt_ && left <= failedAt_) return false;
        failedAt_ = 0;
        if (!build(b)) {
            failedAt_ = left;
            return false;
        }
        if (!onPlan(b)) return false;
    }
    first = plan_[step_].first;
    second = plan_[step_].second;
    return true;
}
