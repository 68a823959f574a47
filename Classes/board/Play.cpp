#include "Play.h"

#include <algorithm>
#include <cmath>

namespace board {

int scoreFor(double timeLeft) {
    const double left = std::min(std::max(timeLeft, 0.0), kTimeLimit);
    const int s = static_cast<int>(left / kTimeLimit * 100.0 * 100.0);
    return std::min(std::max(s, 0), kMaxScore);
}

Play::Play(const LevelMap& map, std::string mapName, long deal)
    : mapName_(std::move(mapName)), mapDigest_(digestOf(map)) {
    board_ = Board::provenDeal(map, deal, &deal_);
}

Play Play::replaying(const LevelMap& map, std::string mapName, long shown, std::vector<int> shuffleTries, bool strict) {
    Play p;
    p.mapName_ = std::move(mapName);
    p.mapDigest_ = digestOf(map);
    p.board_ = Board::dealt(map, shown);
    p.board_.followShuffles(std::move(shuffleTries), strict);
    p.deal_ = shown;
    return p;
}

void Play::advance(double seconds) {
    if (!(seconds > 0) || !std::isfinite(seconds)) return;
    now_ += seconds;
}

bool Play::setTime(double t) {
    if (!(t >= now_) || !std::isfinite(t)) return false;
    now_ = t;
    return true;
}

double Play::timeLeft() const { return std::max(0.0, anchorLeft_ - (now_ - anchorTime_)); }

void Play::drainTo(double t) {
    anchorLeft_ = std::max(0.0, anchorLeft_ - (t - anchorTime_));
    anchorTime_ = t;
}

void Play::addTime(double seconds) {
    drainTo(now_);
    anchorLeft_ = std::min(kTimeLimit, std::max(0.0, anchorLeft_ + seconds));
}

MoveError Play::pair(int left, int right, Outcome* outcome) {
    if (cleared_) return MoveError::Cleared;
    const MoveError e = board_.check(left, right);
    if (e != MoveError::None) return e;
    const Outcome o = board_.match(left, right);
    drainTo(now_);
    const double before = anchorLeft_;
    addTime(kMatchBonus);
    bonusOfTaken_.push_back(anchorLeft_ - before);
    events_.push_back(Event{now_, Event::Kind::Pair, left, right});
    if (o.cleared) {
        cleared_ = true;
        clearAt_ = now_ + kScoreDelay;
        score_ = scoreFor(std::max(0.0, anchorLeft_ - kScoreDelay));
    }
    if (outcome) *outcome = o;
    return MoveError::None;
}

bool Play::undo(std::pair<int, int>* pair) {
    if (cleared_ || !board_.undo(pair)) return false;
    const double bonus = bonusOfTaken_.empty() ? 0.0 : bonusOfTaken_.back();
    if (!bonusOfTaken_.empty()) bonusOfTaken_.pop_back();
    addTime(-bonus);
    events_.push_back(Event{now_, Event::Kind::Undo, -1, -1});
    return true;
}

bool Play::redo(std::pair<int, int>* pair, Outcome* outcome) {
    if (cleared_) return false;
    std::pair<int, int> p;
    Outcome o;
    if (!board_.redo(&p, &o)) return false;
    bonusOfTaken_.push_back(0.0);
    drainTo(now_);
    events_.push_back(Event{now_, Event::Kind::Redo, -1, -1});
    if (o.cleared) {
        cleared_ = true;
        clearAt_ = now_ + kScoreDelay;
        score_ = scoreFor(std::max(0.0, anchorLeft_ - kScoreDelay));
    }
    if (pair) *pair = p;
    if (outcome) *outcome = o;
    return true;
}

std::optional<std::pair<int, int>> Play::hint() {
    if (cleared_) return std::nullopt;
    addTime(-kPenalty);
    events_.push_back(Event{now_, Event::Kind::Hint, -1, -1});
    return board_.hint();
}

bool Play::shuffle() {
    if (cleared_ || board_.empty()) return false;
    addTime(-kPenalty);
    board_.shuffle();
    events_.push_back(Event{now_, Event::Kind::Shuffle, -1, -1});
    return true;
}

}  // namespace board
