/*
 * Queues screens and events as JSON text and handles the whole queue at dispatch, which appends it
 * to the log file if one is set, copies it to sent_ while recording, and then empties it.
 */
#include "plugins/Analytics.h"

#include <cstdio>
#include <fstream>

#include "engine/eng.h"

namespace plugins {

using eng::jsonQuote;

Analytics* Analytics::getInstance() {
    static Analytics instance;
    return &instance;
}

void Analytics::init(const char*) {}

void Analytics::setLogFile(const std::string& path) { path_ = path; }

void Analytics::logScreen(const std::string& name) {
    queue_.push_back("{\"type\":\"screen\",\"name\":" + jsonQuote(name) + "}");
}

void Analytics::logEvent(const std::string& category, const std::string& action, const std::string& label,
                         int value) {
    // jsonQuote supplies the quotes round each text value, so none are written here.
    queue_.push_back("{\"type\":\"event\",\"category\":" + jsonQuote(category) + ",\"action\":" +
                     jsonQuote(action) + ",\"label\":" + jsonQuote(label) + ",\"value\":" +
                     std::to_string(value) + "}");
}

void Analytics::dispatch() {
    if (queue_.empty()) return;
    if (!path_.empty()) {
        std::ofstream out(path_, std::ios::app);
        if (!out) {
            eng::log("analytics: cannot write %s; logging switched off", path_.c_str());
            // With the path cleared, later dispatches do not try the file again; the lines queued
            // now can still reach sent_ but are not written.
            path_.clear();
        } else {
            for (const std::string& line : queue_) out << line << '\n';
        }
    }
    if (recording_) sent_.insert(sent_.end(), queue_.begin(), queue_.end());
    queue_.clear();
}

void Analytics::setIdfaEnabled(bool) {}

}  // namespace plugins
