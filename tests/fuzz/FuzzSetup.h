#pragma once
// What every fuzz target does once: log lines go nowhere (a malformed input is expected to log),
// and data files are looked up in tests/data, so that inputs naming pictures, atlases or nested
// layouts reach the code behind those names.
#include <string>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

inline void fuzzSetUpOnce() {
    static const bool done = [] {
        eng::setLogSink([](const std::string&) {});
        eng::FileUtils::getInstance()->setDefaultResourceRootPath(std::string(MAHJONG_SOURCE_DIR) + "/tests/data");
        return true;
    }();
    (void)done;
}
