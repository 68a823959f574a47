/*
 * Carries out the two answers to the rating prompt. Both restart the count of results and save it,
 * but only Yes sets reviewDone, which stops PopupResult from counting further.
 */
#include "PopupReview.h"

#include "GameData.h"
#include "NuvSound.h"
#include "SceneCreate.h"
#include "plugins/Store.h"

PopupReview* PopupReview::createPopup() { return createPopupNode<PopupReview>(); }

void PopupReview::answerYes() {
    // both store fields are written before the store page opens
    GameData* data = GameData::getInstance();
    data->reviewDone = true;
    data->reviewCounter = 0;
    data->saveReview();
    NuvSound::getInstance()->playSoundEffect("snd/btn.mp3");
    plugins::Store::openPage();
    closePopup();
}

void PopupReview::answerNo() {
    GameData* data = GameData::getInstance();
    // PopupResult::onEnter counts up again from here.
    data->reviewCounter = 0;
    data->saveReview();
    NuvSound::getInstance()->playSoundEffect("snd/btn.mp3");
    closePopup();
}
