#pragma once
// Named queries that automation can ask a running game: the browser test asks the web build through
// the page, where there is no stdout for a script's `dump`. The game registers what it can answer
// ("dump", "node", "hint"); the web platform exports ask() to the page. Answers are JSON texts.
#include <functional>
#include <string>

namespace eng::hooks {

using Handler = std::function<std::string(const std::string& argument)>;

void registerQuery(const std::string& name, Handler handler);   // replaces an earlier one of that name
// The handler's answer, or {"error": "..."} for an unknown name.
std::string ask(const std::string& name, const std::string& argument);

}  // namespace eng::hooks
