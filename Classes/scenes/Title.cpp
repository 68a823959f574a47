/*
 * Shows the title in the chosen language and moves on to the round selection when a finger is
 * lifted on the start button. The texts are set once in init, while the banner, the screen report
 * and the music are started in onEnter.
 */
#include "Title.h"

#include "GameData.h"
#include "NodeUtil.h"
#include "NuvAdmob.h"
#include "NuvSound.h"
#include "SceneCreate.h"
#include "Texts.h"

Title* Title::create() { return createNode<Title>(); }
eng::Scene* Title::createScene() { return createSceneWith<Title>(); }

bool Title::init() {
    if (!NuvLayer::init()) return false;
    sceneType = SCENE_TITLE;
    loadRoot("csb/title.csb");
    const int slot = GameData::getInstance()->languageIndex;
    // The cast gives null both for a missing node and for one that is not a Button, and the title
    // text is then left out.
    if (auto* start = dynamic_cast<eng::ui::Button*>(findInRoot("btnStart"))) start->setTitleText(texts::get(texts::PLAY, slot));
    setNodeTextFitted(findInRoot("txtHint"), texts::get(texts::TITLE_HINT, slot), 700);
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
    // The size is restored before the hit test, so a finger that slid off the button leaves it
    // looking normal and the scene unchanged.
    button->setScale(1.0f);
    if (bContainPoint(button, point)) {
        NuvSound::getInstance()->playSoundEffect("snd/btn.mp3");
        moveScene(SCENE_WORLD);
    }
}
