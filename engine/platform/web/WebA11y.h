#pragma once
// The browser's side of accessibility (web/a11y.js holds the page's): announcements go into the
// page's live region, the page's stand-in buttons ask which controls are on screen and press them,
// and the player's prefers-reduced-motion reaches the game.
namespace eng {
class Application;
void installWebA11y(Application& app);
}  // namespace eng
