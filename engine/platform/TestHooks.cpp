/*
 * Keeps a map from name to handler, built on first use so that registration works even during
 * static initialisation; a name with an empty handler answers like an unknown one.
 */
#include "engine/platform/TestHooks.h"

#include <map>

namespace eng::hooks {

namespace {
std::map<std::string, Handler>& handlers() {
    static std::map<std::string, Handler> h;
    return h;
}
}  // namespace

void registerQuery(const std::string& name, Handler handler) { handlers()[name] = std::move(handler); }

std::string ask(const std::string& name, const std::string& argument) {
    auto it = handlers().find(name);
    if (it == handlers().end() || !it->second) return "{\"error\":\"unknown query\"}";
    return it->second(argument);
}

}  // namespace eng::hooks
