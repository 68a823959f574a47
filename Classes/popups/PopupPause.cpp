/*
 * Answers the touches on the pause popup. touchDown shrinks the button under the finger, and
 * touchUp restores them all and then acts on the place where the finger lifts. Back and play close
 * the popup, while menu and replay show an ad and change the scene. Touches that meet none of the
 * four buttons belong to the option rows of the base class.
 */
#include "PopupPause.h"

#include "GameData.h"
#include "MainGame.h"
#include "NodeUtil.h"
#include "NuvAdmob.h"
#include "NuvSound.h"
#include "SceneCreate.h"

PopupPause* PopupPause::createPopup() { return createPopupNode<PopupPause>(); }

bool PopupPause::init() { return initWithLayout("csb/popupPause.csb", 3, texts::PAUSED); }

void PopupPause::onEnter() {
    OptionsPopup::onEnter();
    // The deal's label is known only to the play, so with a delegate of another type the text
    // stays as the layout has it.
    if (const MainGame* play = dynamic_cast<const MainGame*>(popupDelegate)) setNodeText(childNamed(body(), "txtDeal"), play->dealLabel());
}

void PopupPause::touchDown(const eng::Vec2& point) {
    eng::Node* node = body();
    for (eng::Node* b : {find("btnBack"), childNamed(node, "btnPlay"), childNamed(node, "btnReplay"), childNamed(node, "btnMenu")}) {
        if (bContainPoint(b, point)) {
            b->setScale(0.9f);
            return;
        }
    }
    rows.pressArrows(point);
}

void PopupPause::touchUp(const eng::Vec2& point) {
    eng::Node* node = body();
    eng::Node* back = find("btnBack");
    eng::Node* menu = childNamed(node, "btnMenu");
    eng::Node* play = childNamed(node, "btnPlay");
    eng::Node* replay = childNamed(node, "btnReplay");
    // All four are restored, since the finger may lift away from the button it pressed.
    for (eng::Node* b : {back, menu, play, replay})
        if (b) b->setScale(1.0f);
    rows.restoreArrows();
    // An arrow that takes the release ends it here, so one touch never also presses a button or a
    // check box.
    if (rows.releaseArrows(point)) return;

    NuvAdmob* ads = NuvAdmob::getInstance();
    NuvSound* sound = NuvSound::getInstance();
    GameData* data = GameData::getInstance();
    auto resume = [&] {
        ads->hideAdmob("home");
        sound->playSoundEffect("snd/btn.mp3");
        closePopup();
    };
    if (bContainPoint(back, point)) {
        resume();
    } else if (bContainPoint(menu, point)) {
        // Logged before runPlayCount goes back to 0, so the label still carries the run's length:
        // 12 plays in all and 3 in this run give "cnt12_3".
        googleAnalyticsEvent("game", "pause", strFormat("cnt%d_%d", data->totalPlayCount, data->runPlayCount), 1);
        ads->showPopupAdmob("gameover");
        sound->playSoundEffect("snd/btn.mp3");
        data->runPlayCount = 0;
        moveScene(4);
    } else if (bContainPoint(play, point)) {
        resume();
    } else if (bContainPoint(replay, point)) {
        ads->hideAdmob("home");
        ads->showPopupAdmob("gameover");
        sound->playSoundEffect("snd/btn.mp3");
        moveScene(5);
    } else {
        rows.releaseChecks(point);
    }
}
