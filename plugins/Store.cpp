#include "plugins/Store.h"

#include "engine/eng.h"

namespace plugins {

bool Store::isAcceptableUrl(const std::string& url) {
    // Only a plain web address goes to the platform's opener: no file:, javascript: or custom
    // schemes, no spaces or control characters that an opener might split on.
    static const std::string prefix = "https://";
    if (url.size() <= prefix.size() || url.compare(0, prefix.size(), prefix) != 0 || url.size() > 2048) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7f || c == '"' || c == '\'' || c == '\\' || c == '`') return false;
    return true;
}

std::string Store::pageUrl() {
    const std::string setting = eng::UserDefault::getInstance()->getStringForKey(kSettingKey);
    if (setting.empty()) return kDefaultUrl;
    if (isAcceptableUrl(setting)) return setting;
    eng::log("settings: %s is not a plain https address; the default store page is used", kSettingKey);
    return kDefaultUrl;
}

namespace {
std::string& lastUrl() {
    static std::string url;
    return url;
}
}  // namespace

const std::string& Store::lastOpened() { return lastUrl(); }

bool Store::openPage() {
    lastUrl() = pageUrl();
    eng::Application* app = eng::Application::getInstance();
    return app && app->openURL(lastUrl());
}

}  // namespace plugins
