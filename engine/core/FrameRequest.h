#pragma once
// Frames are drawn on demand. Anything that changes what is on screen outside the frame's own steps
// (a node moved, a label's text, a texture back after a lost context, a resize) calls
// frames::request(); the director draws the next frame and clears the flag. A platform that sleeps
// while nothing is asked for sets onWake to be woken by the first request of a quiet spell.
namespace eng::frames {

inline bool requested = true;           // the very first frame is always drawn
inline void (*onWake)() = nullptr;      // called when the flag goes from clear to set

inline void request() {
    if (requested) return;
    requested = true;
    if (onWake) onWake();
}

}  // namespace eng::frames
