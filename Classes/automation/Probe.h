#pragma once
// What the script runner, the soak and the test hooks learn of the running game: a node by name,
// the game's state as one JSON line, and a free pair a finger can reach (the next pair of a
// clearing plan when there is one).
#include <string>

#include "engine/eng.h"

namespace probe {
// The state of the running game as one JSON object on one line.
std::string dumpState();
// A node of the running scene by name or "a/b" path (b under the first node named a); depth first.
eng::Node* findNode(const std::string& path);   // the open popup is searched first
eng::Node* findPath(eng::Node* root, const std::string& path);
std::string describeNode(const std::string& path);
// Centre of a node in design units of the visible area.
eng::Vec2 centreOf(const eng::Node* node);
// A free pair worth taking, as two tap points a finger can reach; false when none is or no board is up.
bool freePair(eng::Vec2& first, eng::Vec2& second, int* tiles = nullptr);   // tiles: the two tile numbers
// A careless player's pair: a free pair whose taking leaves the board unclearable though a pair is
// still free (so the board does not shuffle itself); while none is free, what freePair gives. False
// once the board cannot be cleared, or as freePair.
bool deadEndPair(eng::Vec2& first, eng::Vec2& second);
// The pair the last hint shows, as two tap points; false when it shows none (or it is taken already).
bool hintedPair(eng::Vec2& first, eng::Vec2& second);
// Registers "dump", "node" and "hint" with the engine's automation hooks.
void registerHooks();
}   // namespace probe
