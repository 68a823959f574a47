#include "AppDelegate.h"

#include "A11yTexts.h"
#include "NuvLayer.h"

#include "Logo.h"
#include "plugins/Ads.h"
#include "plugins/Analytics.h"
#include "plugins/GameServices.h"

AppDelegate::~AppDelegate() {
    // The glyph atlases live in a cache for the whole run; handing them back here, after the last
    // scene has gone, keeps leak checkers' reports to real leaks.
    eng::Font::purgeCache();
}

bool AppDelegate::applicationDidFinishLaunching() {
    plugins::GameServices::getInstance()->init();
    plugins::Analytics::getInstance()->init(nullptr);
    plugins::Ads::getInstance()->init();

    eng::Director* director = eng::Director::getInstance();
    eng::FileUtils::getInstance()->addSearchPath("res");
    // the splash's pictures are decoded while the window and its GL context are being made
    for (const char* picture : {"img/ui.png", "img/logo_splash.png"}) director->getTextureCache()->prefetch(picture);
    eng::GLView* view = director->getOpenGLView();
    if (!view) {
        view = eng::GLView::createWithRect("Mahjong Solitaire", eng::Rect{eng::Vec2{0, 0}, eng::Size{1024, 600}});
        if (view) director->setOpenGLView(view);
    }
    if (view) view->setDesignResolutionSize(1024, 768, eng::ResolutionPolicy::FIXED_WIDTH);
    director->setAnimationInterval(1.0 / 60);
    // Every screen is text on this font: a damaged one ends the start here, with the reason logged
    // (a missing one leaves the text blank and the game playable).
    if (eng::Font::isDamaged(eng::Label::DEFAULT_FONT)) {
        eng::log("mahjong: cannot start: the font %s is damaged (see the line above); reinstall the game",
                 eng::Label::DEFAULT_FONT);
        return false;
    }
    // the page's stand-in buttons over the canvas ask which controls are on screen and press them
    setControlHandlers(
        [] {
            std::vector<eng::Application::Control> out;
            if (NuvLayer* layer = NuvLayer::running())
                for (auto& [id, label] : layer->namedControls()) out.push_back({id, label});
            return out;
        },
        [](const std::string& id) {
            NuvLayer* layer = NuvLayer::running();
            return layer && layer->pressNamed(id);
        });
    setLabelGetter([] {
        const int slot = a11y::slot();
        return eng::Application::Labels{a11y::groupLabel(slot), a11y::boardLabel(slot)};
    });
    if (eng::Scene* logo = Logo::createScene()) director->runWithScene(logo);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    eng::Director::getInstance()->stopAnimation();
    eng::AudioEngine::getInstance()->pauseBackgroundMusic();
}

void AppDelegate::applicationWillEnterForeground() {
    eng::Director::getInstance()->startAnimation();
    eng::AudioEngine::getInstance()->resumeBackgroundMusic();
}
