/*
 * Copies the tiles left into the solver, turns its verdict into 1, 0 or -1, and lets that verdict
 * choose between a pair and a search back through undos on a copy of the board.
 */
#include "HintAdvisor.h"

#include <vector>

#include "Solver.h"

int clearsFrom(const board::Board& b, uint64_t nodeBudget, std::pair<int, int>* first) {
    if (b.empty()) return 1;
    const std::vector<int>& order = b.order();
    std::vector<SolverTile> tiles;
    tiles.reserve(order.size());
    for (int t : order) {
        const board::Tile& tile = b.tile(t);
        tiles.push_back(SolverTile{tile.pos.x, tile.pos.y, tile.pos.z, tile.kind});
    }
    Solver solver(std::move(tiles));
    const SolveResult r = solver.solve(nodeBudget, 0);
    // Tested before solvable, so that a search cut short by the budget isn't reported as a dead
    // board.
    if (!r.decided) return -1;
    if (!r.solvable) return 0;
    if (first && !r.moves.empty()) {
        // The solver numbers tiles by their place in the list, so order maps them back to the
        // model's numbers.
        const auto& m = r.moves.front();
        *first = {order[static_cast<size_t>(m.first)], order[static_cast<size_t>(m.second)]};
    }
    return 1;
}

HintAdvice adviseHint(const board::Board& b, uint64_t nodeBudget) {
    HintAdvice out;
    std::pair<int, int> first{-1, -1};
    const int verdict = clearsFrom(b, nodeBudget, &first);
    if (verdict == 1 && first.first >= 0 && b.check(first.first, first.second) == board::MoveError::None) {
        out.kind = HintAdvice::Kind::Pair;
        out.pair = first;
        return out;
    }
    if (verdict != 0) {
        if (const auto h = b.hint()) {
            out.kind = HintAdvice::Kind::Pair;
            out.pair = *h;
        }
        return out;
    }
    out.kind = HintAdvice::Kind::Dead;
    board::Board back = b;
    const int depth = static_cast<int>(std::min<size_t>(b.undoable(), kHintMaxUndos));
    // The undos add up on one copy, so the first success is the fewest; undecided boards are
    // passed over: verdicts 0, -1, 1 give undos = 3.
    for (int k = 1; k <= depth; ++k) {
        if (!back.undo()) break;
        if (clearsFrom(back, nodeBudget) == 1) {
            out.undos = k;
            break;
        }
    }
    return out;
}
