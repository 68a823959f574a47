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

    // ---- accessibility
    // What a screen reader should say now (the focused control or tile, what a move did). Every
    // text is recorded (the last one and a count, for tests); the platform's speaker says it (the
    // browser writes it into the page's live region; the desktop has none).
    void announce(const std::string& text);
    const std::string& lastAnnouncement() const { return lastAnnouncement_; }
    size_t announcementCount() const { return announcements_; }
    using Speaker = std::function<void(const std::string&)>;
    void setSpeaker(Speaker speaker) { speaker_ = std::move(speaker); }
    // The player asked for less motion (the browser's prefers-reduced-motion, --reduced-motion).
    bool reducedMotion() const { return reducedMotion_; }
    void setReducedMotion(bool on) { reducedMotion_ = on; }
    // The controls on screen, named for assistive technology: the game lists them and presses one
    // by its id when the platform asks (the page's stand-in buttons over the canvas).
    struct Control {
        std::string id, label;
    };
    using ControlLister = std::function<std::vector<Control>()>;
    using ControlPresser = std::function<bool(const std::string&)>;
    void setControlHandlers(ControlLister lister, ControlPresser presser) {
        lister_ = std::move(lister);
        presser_ = std::move(presser);
    }
    std::vector<Control> controls() const { return lister_ ? lister_() : std::vector<Control>{}; }
    bool pressControl(const std::string& id) { return presser_ ? presser_(id) : false; }
    // The names the page gives its group of stand-in buttons and the game's canvas, in the game's
    // language; empty until the game tells them.
    struct Labels {
        std::string group, board;
    };
    using LabelGetter = std::function<Labels()>;
    void setLabelGetter(LabelGetter getter) { labeler_ = std::move(getter); }
    Labels labels() const { return labeler_ ? labeler_() : Labels{}; }

private:
    std::string language_ = "en";
    bool languageChosen_ = false;
    std::vector<std::string> openedURLs_;
    URLOpener opener_;
    std::string lastAnnouncement_;
    size_t announcements_ = 0;
    Speaker speaker_;
    bool reducedMotion_ = false;
    ControlLister lister_;
    ControlPresser presser_;
    LabelGetter labeler_;
};

}  // namespace eng
