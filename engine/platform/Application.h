#pragma once
// The game's side of the platform: one object, made before the platform runs, told when the
// launch is done and when the program goes to the background and comes back.
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Application {
public:
    Application();                                          // becomes getInstance()
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    static Application* getInstance();                      // nullptr when none exists

    // "en", "ko", "zh-Hans", "zh-Hant", "ja", ...; "en" until the platform or the player sets it.
    std::string getCurrentLanguageCode() const { return language_; }
    void setCurrentLanguageCode(const std::string& tagOrLocale);   // normalised as below
    // A language tag or POSIX locale ("zh_TW.UTF-8", "zh-CN", "pt-BR", "ko") as the codes above.
    static std::string normaliseLanguage(const std::string& tagOrLocale);
    // True once anyone (a --lang option, the player) set the language; a backend then keeps it.
    bool isLanguageChosen() const { return languageChosen_; }

    // Opens an address with the platform's opener (never through a shell). Every address asked
    // for is recorded; headless runs only record it.
    bool openURL(const std::string& url);
    const std::vector<std::string>& getOpenedURLs() const { return openedURLs_; }
    // The platform backend installs its opener here (SDL_OpenURL, window.open); without one the
    // address is only recorded and openURL reports false.
    using URLOpener = std::function<bool(const std::string&)>;
    void setURLOpener(URLOpener opener) { opener_ = std::move(opener); }

private:
    std::string language_ = "en";
    bool languageChosen_ = false;
    std::vector<std::string> openedURLs_;
    URLOpener opener_;
};

}  // namespace eng
