// The application object: initialises the plugins, sets up the view and the file search path, and
// runs the splash; pauses and resumes the music when the game goes to the background and back.
#pragma once

#include "engine/eng.h"

class AppDelegate : public eng::Application {
public:
    ~AppDelegate() override;   // the program is ending: the font caches go too
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    struct ContextAttributes { int red, green, blue, alpha, depth, stencil; };
    static ContextAttributes contextAttributes() { return {8, 8, 8, 8, 24, 8}; }
};
