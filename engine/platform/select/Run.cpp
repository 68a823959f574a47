// The one place that knows which backends this build has. engine_run is built with
// ENG_BACKEND_SDL or ENG_BACKEND_WEB when the build has that backend and links it; the program
// asks for a window or for none and never names a backend itself.
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace eng {

bool hasWindowBackend() {
#if defined(ENG_BACKEND_SDL) || defined(ENG_BACKEND_WEB)
    return true;
#else
    return false;
#endif
}

int run(Application& app, const PlatformConfig& config, bool headless) {
#if defined(ENG_BACKEND_WEB)
    (void)headless;   // the browser's page is the only way a web build runs
    return runWeb(app, config);
#else
    if (!headless && !hasWindowBackend()) {
        log("%s: built without a window backend; running headless", config.title.c_str());
        headless = true;
    }
    if (headless) return runHeadless(app, config);
#if defined(ENG_BACKEND_SDL)
    return runDesktop(app, config);
#else
    return runHeadless(app, config);
#endif
#endif
}

std::string defaultDataDir(const std::string& name) {
#if defined(ENG_BACKEND_WEB)
    (void)name;   // the browser keeps the store in localStorage (web/LocalStorage)
    return std::string();
#else
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/" + name;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/" + name;
    return name + "-data";
#endif
}

}  // namespace eng
