// Drives the game from a script, one command a line, as a player would: taps, the back key, time
// passing. Called before every frame's input step; in headless runs `wait` advances the virtual
// clock, so a whole play takes a fraction of a second.
//
//   wait SECONDS        let time pass
//   tap X Y             press and release at (X, Y), design units of the visible area, y up
//   down X Y / move X Y / up X Y / cancel X Y
//                       one phase of a touch; an optional third number is the finger (0 to 9)
//   rdown X Y / rmove X Y / rup X Y
//                       one phase of a drag with the mouse's right button (the secondary pointer)
//   wheel X Y NOTCHES   the mouse wheel turned at (X, Y); positive notches zoom in
//   tapnode PATH        tap the centre of a node: "btnStart", or "sprRound0/round" (the node "round"
//                       under the first node named "sprRound0"), popups included
//   back                the back key
//   key NAME            a key pressed and released: h, s, z, y, p, space, enter, left, right, up, down,
//                       escape, backspace, ctrl, shift, 0; "ctrl+shift+z" holds the keys before each plus
//   pair                tap a free pair as a careful player would (high and crowded tiles first,
//                       each where no button or other tile covers it); a board still dealing or
//                       shuffling is waited for, up to 10 s; nothing when no pair is free
//   deadpair            tap a free pair that leaves the board unclearable (a pair still free, so it
//                       does not shuffle itself), as a careless player might; while no such pair is
//                       free, a pair as `pair` takes it; nothing once the board cannot be cleared
//   hintpair            press the hint as the player would (it costs its time), then tap the two tiles
//                       it shows; a board still dealing or shuffling is waited for, up to 10 s;
//                       nothing is tapped when the hint shows no pair
//   shot FILE.png       a screenshot (GL backends only)
//   background          the application goes to the background (drawing and music stop)
//   foreground          and comes back
//   dump                one JSON line of the game's state on the output
//   node PATH           one JSON line describing a node
//   quit                end the program (the store is written as the scene leaves)
//   kill                end the program at once, as if it were killed (nothing more is written)
// Blank lines and lines starting with '#' are skipped.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/eng.h"

class ScriptRunner {
public:
    // Parses a script; bad lines are logged (file, line, reason) and skipped. False when unreadable.
    bool loadFile(const std::string& path);
    void loadText(std::string_view text, const std::string& nameForLog);

    void onFrame();   // runs what is due this frame
    bool finished() const { return next_ >= commands_.size() && steps_.empty() && waitFrames_ == 0; }
    void setQuitAtEnd(bool quit) { quitAtEnd_ = quit; }
    void setOutput(std::function<void(const std::string&)> out) { out_ = std::move(out); }
    size_t size() const { return commands_.size(); }

private:
    struct Command {
        std::string verb;
        std::string arg;
        float x = 0, y = 0;
        int id = 0;   // the finger of a touch phase
        float amount = 0;   // the wheel's notches
        int line = 0;
    };
    void run(const Command& c);   // false when the command keeps the rest for later frames
    void tapAt(const eng::Vec2& p);
    void pairWhenInPlay(int framesLeft, bool careless = false);
    void hintPairWhenInPlay(int framesLeft);
    void tapHinted();

    std::vector<Command> commands_;
    std::string name_;
    size_t next_ = 0;
    long waitFrames_ = 0;
    std::deque<std::function<void()>> steps_;   // one input step per frame
    bool quitAtEnd_ = false;
    bool quitSent_ = false;
    std::function<void(const std::string&)> out_;
};
