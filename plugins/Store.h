// The game's store page. Its address is a setting; it is handed to the platform's own opener
// (eng::Application::openURL), never to a shell.
#pragma once

#include <string>

namespace plugins {

class Store {
public:
    // The project's address, set when the build is configured (MAHJONG_HOMEPAGE in CMake).
    static constexpr const char* kDefaultUrl = MAHJONG_HOMEPAGE;
    static constexpr const char* kSettingKey = "storeUrl";   // optional override in the settings store

    static std::string pageUrl();     // the setting when it is a plain https address, else the default
    static bool openPage();           // false when the platform could not open it
    static bool isAcceptableUrl(const std::string& url);
    static const std::string& lastOpened();   // the last address handed to the platform, "" before
};

}  // namespace plugins
