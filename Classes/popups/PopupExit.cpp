/*
 * Plays the click for either answer, then ends the director on yes or fades the popup out on no.
 */
#include "PopupExit.h"

#include "NuvSound.h"
#include "SceneCreate.h"

PopupExit* PopupExit::createPopup() { return createPopupNode<PopupExit>(); }

void PopupExit::answerYes() {
    NuvSound::getInstance()->playSoundEffect("snd/btn.mp3");
    eng::Director::getInstance()->end();
}

void PopupExit::answerNo() {
    NuvSound::getInstance()->playSoundEffect("snd/btn.mp3");
    closePopup();
}
