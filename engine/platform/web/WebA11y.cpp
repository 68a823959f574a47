#include "engine/platform/web/WebA11y.h"

#include <emscripten.h>

#include <string>

#include "engine/core/FrameRequest.h"
#include "engine/core/JsonQuote.h"
#include "engine/platform/Application.h"
#include "engine/platform/TestHooks.h"

// The live region's text (web/a11y.js makes the region; before it is there the text waits on Module).
EM_JS(void, eng_web_say, (const char* text, const char* lang), {
  var t = UTF8ToString(text), l = UTF8ToString(lang);
  if (Module.a11ySay) Module.a11ySay(t, l); else Module.a11yPending = [t, l];
});

EM_JS(int, eng_web_reduced_motion, (), {
  return (self.matchMedia && matchMedia('(prefers-reduced-motion: reduce)').matches) ? 1 : 0;
});

namespace eng {
namespace {
// The game's language as a BCP 47 tag, as the page's lang attributes take it.
std::string pageLanguage(const Application& app) {
    std::string lang = app.getCurrentLanguageCode();
    if (lang == "zh-Hans") lang = "zh-CN";
    if (lang == "zh-Hant") lang = "zh-TW";
    return lang;
}
}  // namespace

void installWebA11y(Application& app) {
    Application* a = &app;
    app.setSpeaker([a](const std::string& text) { eng_web_say(text.c_str(), pageLanguage(*a).c_str()); });
    if (eng_web_reduced_motion()) app.setReducedMotion(true);
    // the page tells a change of the preference while the game runs
    hooks::registerQuery("reducedMotion", [a](const std::string& on) {
        a->setReducedMotion(on == "1");
        return std::string("{\"reducedMotion\":") + (a->reducedMotion() ? "true" : "false") + "}";
    });
    hooks::registerQuery("controls", [a](const std::string&) {
        std::string out = "[";
        for (const Application::Control& c : a->controls()) {
            if (out.size() > 1) out += ',';
            out += "{\"id\":" + jsonQuote(c.id) + ",\"label\":" + jsonQuote(c.label) + "}";
        }
        return out + "]";
    });
    hooks::registerQuery("labels", [a](const std::string&) {
        const Application::Labels l = a->labels();
        return "{\"group\":" + jsonQuote(l.group) + ",\"board\":" + jsonQuote(l.board) + ",\"lang\":" +
               jsonQuote(pageLanguage(*a)) + "}";
    });
    hooks::registerQuery("press", [a](const std::string& id) {
        const bool pressed = a->pressControl(id);
        frames::request();
        return std::string("{\"pressed\":") + (pressed ? "true" : "false") + "}";
    });
}

}  // namespace eng
