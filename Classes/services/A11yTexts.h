#pragma once
// What a screen reader is told, in the game's twelve languages (slots as GameData::languageSlot:
// en, ko, zh-CN, zh-TW, ja, es, fr, de, it, ru, pt, id): the tiles' names, the controls' names and
// what a move did. Only the texts live here; the scenes decide when to announce them
// (eng::Application::announce).
#include <string>

namespace a11y {

// A tile's picture (0..42) by name: "three of bamboo", "red dragon", "plum flower".
std::string tileName(int picture, int slot);
// The tile and whether it can be taken: "three of bamboo, free", "red dragon, covered".
std::string tileState(int picture, bool free, int slot);
// A control by its node name ("btnHint", "cbSnd", "sprRound2", "stage5"), with a check box's
// state; "" for a name without a label.
std::string controlLabel(const std::string& node, int slot, bool checked = false);

enum class Say { Selected, Pair, NotPair, NotFree, StarLost, StarWon, Cleared, Shuffled, Hint, Undone, Redone };
// A message with its blanks filled: {t} a tile, {a} and {b} two tiles, {n} a count, {score} and
// {time} the result.
struct Fill {
    std::string t = {}, a = {}, b = {}, time = {};
    int n = 0, score = 0;
};
std::string say(Say what, int slot, const Fill& fill = {});

// The page's labels: its group of stand-in buttons ("Game controls") and the board's canvas.
std::string groupLabel(int slot);
std::string boardLabel(int slot);

// The slot of the game's language now.
int slot();
// Says text through the platform (the page's live region in the browser).
void announce(const std::string& text);
// The player asked for less motion: shorter flights, no particle bursts.
bool reducedMotion();

}  // namespace a11y
