/*
 * Keeps the newest Application as the process-wide instance and sends requests on through optional
 * callbacks. openURL and announce record what was asked first, then pass it to the opener or
 * speaker if one is installed.
 */
#include "engine/platform/Application.h"

#include <cctype>

namespace eng {

namespace {
Application* gInstance = nullptr;
}

Application::Application() { gInstance = this; }

Application::~Application() {
    // An older object destroyed after a newer one took over must not clear the newer one's
    // registration.
    if (gInstance == this) gInstance = nullptr;
}

Application* Application::getInstance() { return gInstance; }

std::string Application::normaliseLanguage(const std::string& tagOrLocale) {
    // "zh_TW.UTF-8@x" -> language "zh", region "tw"; "zh-Hant-HK" -> "zh", script "hant", region "hk"
    std::string s = tagOrLocale.substr(0, tagOrLocale.find_first_of(".@"));
    std::string parts[3];
    int n = 0;
    for (char c : s) {
        if (c == '-' || c == '_') {
            // A third separator ends the scan, so "zh-Hant-HK-x" still yields zh, hant and hk.
            if (++n > 2) break;
            continue;
        }
        parts[n] += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const std::string& lang = parts[0];
    if (lang.empty() || lang == "c" || lang == "posix") return "en";
    for (char c : lang)
        if (!std::isalpha(static_cast<unsigned char>(c))) return "en";
    if (lang != "zh") return lang;
    // The script slot is looked at before the region, so "zh-Hans-HK" gives zh-Hans although hk
    // alone would give zh-Hant.
    for (int i = 1; i <= 2; ++i) {
        const std::string& p = parts[i];
        if (p == "hant" || p == "tw" || p == "hk" || p == "mo") return "zh-Hant";
        if (p == "hans" || p == "cn" || p == "sg") return "zh-Hans";
    }
    return "zh-Hans";
}

bool Application::openURL(const std::string& url) {
    openedURLs_.push_back(url);
    return opener_ ? opener_(url) : false;
}

void Application::announce(const std::string& text) {
    if (text.empty()) return;
    lastAnnouncement_ = text;
    ++announcements_;
    if (speaker_) speaker_(text);
}

void Application::setCurrentLanguageCode(const std::string& tagOrLocale) {
    language_ = normaliseLanguage(tagOrLocale);
    languageChosen_ = true;
}

}  // namespace eng
