#include "Title.h"

#include "NuvAdmob.h"
#include "NuvSound.h"
#include "SceneCreate.h"

Title* Title::create() { return createNode<Title>(); }
eng::Scene* Title::createScene() { return createSceneWith<Title>(); }

bool Title::init() {
    if (!NuvLayer::init()) return false;
    sceneType = SCENE_TITLE;
    loadRoot("csb/title.csb");
    return true;
}

void Title::onEnter() {
    NuvLayer::onEnter();
    NuvAdmob::getInstance()->cacheAdmob("home");
    googleAnalyticsScreen("title");
    NuvSound::getInstance()->playSoundBgm("snd/bgm.mp3", true);
}

void Title::onExit() {
    NuvLayer::onExit();
    leaveScene();
}

void Title::touchDown(const eng::Vec2& point) {
    eng::Node* button = findInRoot("btnStart");
    if (bContainPoint(button, point)) button->setScale(0.9f);
}

void Title::touchMove(const eng::Vec2&) {}

void Title::touchUp(const eng::Vec2& point) {
    eng::Node* button = findInRoot("btnStart");
    if (!button) return;
    button->setScale(1.0f);
    if (bContainPoint(button, point)) {
        NuvSound::getInstance()->playSoundEffect("snd/btn.mp3");
        moveScene(SCENE_WORLD);
    }
}
