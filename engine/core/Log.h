#pragma once
// One formatted line per call, to stderr or to the sink a test installed.
#include <functional>
#include <string>

namespace eng {

void log(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
void setLogSink(std::function<void(const std::string&)> sink);   // nullptr restores stderr

}  // namespace eng
