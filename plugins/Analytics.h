// Analytics stand-in. Off unless a log file is given (--analytics-log FILE): then every screen and
// event becomes one JSON line in that file, written when the game dispatches.
#pragma once

#include <string>
#include <vector>

namespace plugins {

class Analytics {
public:
    static Analytics* getInstance();

    void init(const char* configuration);   // null: the default (nothing to configure locally)
    void setLogFile(const std::string& path);   // "" switches logging off
    void logScreen(const std::string& name);
    void logEvent(const std::string& category, const std::string& action, const std::string& label, int value);
    void dispatch();
    void setIdfaEnabled(bool on);

    // every line dispatched this run while recording (tests turn it on; the game keeps none)
    void setRecording(bool on) { recording_ = on; }
    const std::vector<std::string>& sent() const { return sent_; }
    void clearSent() { sent_.clear(); }

private:
    std::string path_;
    bool recording_ = false;
    std::vector<std::string> queue_;
    std::vector<std::string> sent_;
};

}  // namespace plugins
