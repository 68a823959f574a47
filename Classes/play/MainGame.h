// The play scene: the board, its six control buttons, the clock with its bar, text and three stars,
// and the pause and result popups.
#pragma once

#include <array>
#include <string>

#include "BoardGestures.h"
#include "GamePlayDelegate.h"
#include "NuvLayer.h"
#include "Play.h"

class GamePlay;
namespace eng::ui { class LoadingBar; }

class MainGame : public NuvLayer, public GamePlayDelegate {
public:
    // The control buttons, in the order a release is tested against them (where boxes meet, the
    // first wins); btnStages is there only on a stage that could not be loaded.
    static constexpr std::array<const char*, 7> kControls{"btnShake", "btnHint", "btnUndo", "btnRedo",
                                                          "btnChoice", "btnPause", "btnStages"};

    static MainGame* create();
    static eng::Scene* createScene();

    // The next play deals this number instead of drawing one (the result popup's same deal, --deal).
    static void requestDeal(long deal);
    // A play to open straight after the splash (--deal R_S:N): round and stage from 0.
    static void openAtStart(int round, int stage, long deal);
    // Takes the play asked for at start, if any: true once, with the round and stage set in the
    // store and the deal requested.
    static bool takeStartPlay();
    // "R-S #N": round and stage counted from 1, and the deal number
    std::string dealLabel() const;
    const board::PlaySetup& dealSetup() const;   // the play's setup, with the deal shown
    bool init() override;
    void onEnter() override;
    void onExit() override;

    void touchDown(const eng::Vec2& point) override;
    void touchMove(const eng::Vec2& point) override;
    void touchUp(const eng::Vec2& point) override;
    bool anyTouch(eng::EventDispatcher::TouchPhase phase, int id, const eng::Vec2& point) override;
    void scroll(const eng::Vec2& point, float amount) override;
    void makePopup(POPUP_TYPE type) override;
    void popupClose_delegate() override;
    void gameClear_delegate() override;
    void timeUp_delegate() override;
    void keyCommand(eng::EventKeyboard::KeyCode code) override;

    void setBg();
    std::string getTime() const;
    void playTime(float seconds);
    void showFreePairs();             // the count under the clock, when it changed
    void showHintNote(const std::string& note);   // the hint's note on its plate ("": neither shown)
    void gameClear();

    board::PlaySetup playSetup;       // what this play starts from
    GamePlay* board = nullptr;
    float timeLeft = 120;
    float timeLimit = 120;
    float timeElapsed = 0;
    int shownTheme = 0;
    int playState = 1;
    eng::ui::LoadingBar* timeBar = nullptr;
    int shownFreePairs = -1, shownFreePairsSlot = -1;
    size_t hintNoteEvents = 0;        // the play's events when the hint's note was shown (0: none)

private:
    void addBackground();
    void syncClock();                     // timeLeft and timeElapsed from the model's clock
    void showLoadFailure();                       // the stage's map was refused: say so, and the way back
    eng::Node* control(const char* name) const;   // a button of the layout or of the failure note
    void pressButton(const char* name);   // the release action of one control button
    eng::Node* star(int i) const;
    void releaseControls();               // every control button back to its size, nothing pressed
    void syncBoardHidden();               // the board hidden while a popup stops the play
    BoardGestures gestures;
    bool ctrlHeld = false;
    bool shiftHeld = false;
};
