/*
 * Runs the splash scene. Entering it starts the sign-in and a timer of half a second, and
 * finishLogo then goes either to a requested play or to the title.
 */
#include "Logo.h"

#include "MainGame.h"
#include "NuvPlayService.h"
#include "SceneCreate.h"
#include "Title.h"
#include "plugins/Analytics.h"

Logo* Logo::create() { return createNode<Logo>(); }
eng::Scene* Logo::createScene() { return createSceneWith<Logo>(); }

bool Logo::init() {
    if (!NuvLayer::init()) return false;
    sceneType = SCENE_LOGO;
    loadRoot("csb/logo.csb");
    return true;
}

void Logo::onEnter() {
    NuvLayer::onEnter();
    NuvPlayService::getInstance()->signin();
    // The timer does not wait for the sign-in to finish.
    runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::CallFunc::create([this] { finishLogo(); })));
    googleAnalyticsScreen("logo");
    plugins::Analytics::getInstance()->setIdfaEnabled(true);
}

void Logo::onExit() {
    // The base class saves the game data before leaveScene removes the children.
    NuvLayer::onExit();
    leaveScene();
}

void Logo::finishLogo() {
    // a deal named at start (--deal, ?deal=) opens straight into its play
    if (MainGame::takeStartPlay()) {
        moveScene(SCENE_MAINGAME);
        return;
    }
    eng::Scene* title = Title::createScene();
    // Without a title scene the logo simply stays.
    if (!title) return;
    eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(0.5f, title, eng::Color3B{255, 249, 229}));
}
