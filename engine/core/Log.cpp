/*
 * Formats a printf-style message into one line and passes it to the installed sink, or to stderr
 * when there is none.
 */
#include "engine/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace eng {

namespace {
std::function<void(const std::string&)>& sink() {
    static std::function<void(const std::string&)> s;
    return s;
}
}  // namespace

void setLogSink(std::function<void(const std::string&)> s) { sink() = std::move(s); }

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass uses up its argument list, so it gets a copy and args stays fresh for the
    // second pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (n > 0) {
        std::vector<char> buf(static_cast<size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), format, args);
        line.assign(buf.data(), static_cast<size_t>(n));
    }
    va_end(args);
    // Only one trailing newline is dropped, as stderr output adds its own.
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (sink()) {
        sink()(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
}

}  // namespace eng
