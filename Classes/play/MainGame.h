// The play scene: the board, its six control buttons, the clock with its bar, text and three stars,
// and the pause and result popups.
#pragma once

#include <string>

#include "GamePlayDelegate.h"
#include "NuvLayer.h"
#include "Play.h"

class GamePlay;
namespace eng::ui { class LoadingBar; }

class MainGame : public NuvLayer, public GamePlayDelegate {
public:
    static MainGame* create();
    static eng::Scene* createScene();
    bool init() override;
    void onEnter() override;
    void onExit() override;

    void touchDown(const eng::Vec2& point) override;
    void touchMove(const eng::Vec2& point) override;
    void touchUp(const eng::Vec2& point) override;
    void popupClose_delegate() override;
    void gameClear_delegate() override;
    void timeUp_delegate() override;
    void keyCommand(eng::EventKeyboard::KeyCode code) override;

    void setBg();
    std::string getTime() const;
    void playTime(float seconds);
    void gameClear();

    board::PlaySetup playSetup;       // what this play starts from
    GamePlay* board = nullptr;
    float timeLeft = 120;
    float timeLimit = 120;
    float timeElapsed = 0;
    int shownTheme = 0;
    int playState = 1;
    eng::ui::LoadingBar* timeBar = nullptr;

private:
    void addBackground();
    void syncClock();                     // timeLeft and timeElapsed from the model's clock
    void showLoadFailure();                       // the stage's map was refused: say so, and the way back
    eng::Node* control(const char* name) const;   // a button of the layout or of the failure note
    void pressButton(const char* name);   // the release action of one control button
    eng::Node* star(int i) const;
    bool ctrlHeld = false;
    bool shiftHeld = false;
};
