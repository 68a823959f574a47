#pragma once
// Texts of every screen: the statistics, the daily challenge, the play scene's board notes, the
// Yes/No questions, the title, the selections, the options, the result and the leaderboard overlay in the game's twelve languages (slots as in
// GameData::languageSlot: en, ko, zh-CN, zh-TW, ja, es, fr, de, it, ru, pt, id).
#include <string>

namespace texts {

enum Id {
    STATISTICS, DAILY_CHALLENGE, ROUND, ALL, PLAYS, CLEARS, CLEAR_RATE, STARS, BEST_TIME, AVERAGE_TIME,
    STREAK, LONGEST_STREAK, HINTS, SHUFFLES, UNDOS, DAILY_DONE, DAY_STREAK, PLAY, DONE,
    // the play scene: printf patterns with one %d
    FREE_PAIRS, DEAD_UNDO, DEAD_SHUFFLE,
    DEAD_UNDO_ONE,   // DEAD_UNDO for one move (no %d)
    // the two questions (a line and a note each) and their answers
    EXIT_ASK, EXIT_NOTE, REVIEW_ASK, REVIEW_NOTE, YES, NO,
    // the title, the selections, the options and pause popups, and the result
    TITLE_HINT, CHOOSE_ROUND, OPTIONS, PAUSED, MUSIC, SOUND, AUTO_ZOOM, THEME, TILES,
    RESULT_0, RESULT_1, RESULT_2, RESULT_3, SCORE, TIME, BEST,
    // a round card's count of open stages: a printf pattern with two %d (open, all)
    STAGES_OPEN,
    // the leaderboard and achievement overlays; ROUND_N and NOT_SENT hold one %d
    LEADERBOARDS, ROUND_N, TAP_TO_CLOSE, NO_SCORE_YET, LOADING, BOARD_UNREACHABLE, NOT_SENT, NOT_SENT_ONE,
    PLAYER_YOU, ACHIEVEMENTS, NO_ACHIEVEMENTS,
    COUNT
};

const char* get(Id id, int slot);
std::string monthYear(int year, int month, int slot);   // "December 2026", "2026年12月", ...
const char* weekday(int day, int slot);                  // 0 Monday .. 6 Sunday, short form

}  // namespace texts
