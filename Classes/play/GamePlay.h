#pragma once
// The board of one play on screen. The rules, the deal and the history live in the model
// (board::Play, board/Play.h); this layer makes one Card per tile of the model, turns touches into
// the model's moves, and animates what each move did: the selection, the fly-out of a matched
// pair, the rescue of a lone free tile, the shuffle, the return of a pair by undo and its second
// fly-out by redo. It also keeps the board fitted to the screen.
// Everything here runs on the frame-loop thread; timing is done with the engine's timed actions.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "A11yTexts.h"
#include "BoardView.h"
#include "BoardCursor.h"
#include "Card.h"
#include "GamePlayDelegate.h"
#include "LevelMap.h"
#include "HintAdvisor.h"
#include "Play.h"
#include "engine/core/Vector.h"
#include "engine/scene/Layer.h"

namespace eng { class ParticleSystemQuad; }

using LevelMap = board::LevelMap;

class GamePlay : public eng::Layer {
public:
    // Height of the play scene's control row at the top of the screen (its buttons reach 92 units
    // down); the board's fit keeps its tiles below it.
    static constexpr float kControlBand = 100;

    // A board for the play this value describes (round and stage name the map, the deal number
    // seeds the play's generator, the tile set is the look).
    static GamePlay* createLayer(const board::PlaySetup& setup = board::PlaySetup());
    bool init() override;
    void onEnter() override;

    virtual void touchDown(const eng::Vec2& p);
    virtual void touchMove(const eng::Vec2& p);
    virtual void touchUp(const eng::Vec2& p);
    // Selects tile (the model's number) as a tap on it would, wherever other tiles overlap it.
    void pressTile(int tile);

    // ---- the keyboard's cursor (BoardCursor.h)
    BoardCursor& boardCursor() { return cursor; }
    int cursorTile() const { return cursor.tile(); }
    void cursorMoved();   // the cursor went to another tile: its name is announced
    std::string spokenTile(int tile) const;   // the tile's name in the game's language

    // ---- building the board
    void readTile();                                   // registers the tile atlas of tileSet
    void createBoardNode();                            // the empty node that holds the tiles
    void setBoardShown(bool shown);                    // hides or shows every tile at once
    bool isBoardShown() const;
    void loadMap(const char* name);                    // reads the map file and builds the board
    // The stage's map was missing, unreadable or refused: the board has no tiles and cannot be played.
    bool mapFailed() const { return mapFailed_; }
    // Builds the board from map bytes already read; name is for the log line. False (and one log
    // line) when the map was refused; the board then stays empty.
    bool buildBoard(const uint8_t* bytes, size_t size, const std::string& name);
    void changeTile(int set);
    void setDelegate(GamePlayDelegate* d) { delegate = d; }
    void startGame() { step = 2; }
    int getStep() const { return step; }
    // No tile is left on the board (the last pair may still be flying out): the play is over, and
    // undo, redo, shuffle and hint do nothing from here on.
    bool isCleared() const { return built && play.cleared(); }
    bool isBuilt() const { return built; }

    // The model of this play; the view changes it only through the moves below.
    const board::Play& model() const { return play; }
    board::Play& model() { return play; }
    const board::PlaySetup& getSetup() const { return setup; }
    // Shows the model's kinds and pictures on every tile (after a test or a tool set them).
    void refreshFaces();

    // ---- selection and matching
    bool bContainPoint(eng::Node* n, const eng::Vec2& p) const;
    int getSelectCardCnt() const { return built ? play.board().freeCount() : 0; }
    bool checkCard() const { return built && play.board().hasFreePair(); }
    void removeCard();
    void cardMoveSet(Card* left, Card* right, const eng::Vec2& meet, const board::Outcome& outcome);
    void createEffect(const eng::Vec2& p);
    void startEffect();
    void cardSelectFinish(const board::Outcome& outcome);
    void gameClear();

    // ---- hint and colouring
    // The hint (it costs its penalty whatever it shows): a pair of a clearing line blinks; on a board
    // that can no longer be cleared, nothing blinks and the returned note tells the way back.
    std::string hintCard();
    const HintAdvice& lastHint() const { return lastHint_; }
    void setChoice();
    bool getChoice() const { return choice; }
    void setCardColor();

    // ---- shuffle, undo, redo, zoom
    void reShakeCard();              // the shuffle button: the model shuffles, the tiles fly out and in
    void reShakeCardFinish();
    bool undoCard();                 // each says which pair came back (or left again) and the tiles left
    bool redoCard();
    // The fitted view for the tiles left (the auto-zoom as the board empties when on), reached in
    // `seconds`; the player's zoom and pan stay on top of it.
    void setBoardSize(bool on, float seconds);

    // ---- the player's view (BoardView): points in this layer's coordinates
    void zoomBoard(const eng::Vec2& focus, float factor);
    void panBoard(const eng::Vec2& delta);
    void resetBoardView();                             // back to the fitted view, animated
    const BoardView& boardView() const { return view_; }
    // The index in cards of the tile a touch at p would take, or -1 (empty table or a taken tile).
    int tileAt(const eng::Vec2& p) const;
    // The board hidden (while the play is paused): no tile can be seen or studied.
    void setBoardHidden(bool hidden);
    bool boardHidden() const { return hidden_; }

    eng::Node* boardNode = nullptr;
    GamePlayDelegate* delegate = nullptr;
    eng::ParticleSystemQuad* selectEffects[2] = {nullptr, nullptr};
    eng::ParticleSystemQuad* matchEffect = nullptr;
    bool choice = true;
    int step = 0;
    int selectCount = 0;
    int selectIndex[2] = {-1, -1};
    int round = 0;
    int stage = 0;
    int maxZ = 0;
    int tileSet = 0;
    int rows = 0;
    eng::Vec2 origin;
    eng::Vector<Card> tiles;      // every tile, by the model's number
    eng::Vector<Card> cards;      // the tiles on the board, in the model's play order
    eng::Vector<Card> outCards;   // the taken tiles, left tile of each pair first (the undo stack)

protected:
    GamePlay() = default;

private:
    void announcePair(a11y::Say what, const std::pair<int, int>& pair);
    bool mapFailed_ = false;
    HintAdvice lastHint_;
    void selectEffectAt(int which, const eng::Vec2& p);
    void stopSelectEffects();
    void syncLists();             // cards and outCards from the model
    void syncCard(Card* card);    // kind, picture and place from the model
    void animateShuffle();
    bool autoZoom() const;
    void applyView();             // the board node where the view says, animating while it must

    BoardView view_;
    bool hidden_ = false;

    board::PlaySetup setup;
    board::Play play;
    bool built = false;
    BoardCursor cursor;
    void selectCard(int h);   // the touch on cards[h]
};
