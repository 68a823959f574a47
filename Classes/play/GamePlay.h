#pragma once
// The board of one play: it reads the stage's level map, makes one Card per tile, links the
// neighbours, picks the kinds and deals them so that the board can be cleared, and then runs the
// rules of play (selection, matching, hint, shuffle, undo) and keeps the board fitted to the screen.
// Everything here runs on the frame-loop thread; timing is done with the engine's timed actions.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Card.h"
#include "GamePlayDelegate.h"
#include "engine/core/Vector.h"
#include "engine/scene/Layer.h"

namespace eng { class ParticleSystemQuad; }

// A level map as read from its file: the header and the tiles in the order the board appends them
// (layer by layer from 0; in a layer column by column from 0; in a column from the top row down).
struct LevelMap {
    struct Tile {
        int x, y, z;
    };
    int width = 0;
    int height = 0;
    int unused = 0;     // the header word at offset 8; read, never used
    int layers = 0;
    std::vector<Tile> tiles;

    static constexpr int kMaxSide = 36;
    static constexpr int kMaxTiles = 400;
    static constexpr size_t kHeaderBytes = 16;

    // Reads a map from bytes; false and the reason when they are outside the format. Never reads
    // past size.
    static bool read(const uint8_t* bytes, size_t size, LevelMap& out, std::string& reason);
};

class GamePlay : public eng::Layer {
public:
    // Height of the play scene's control row at the top of the screen (its buttons reach 92 units
    // down); the board's fit keeps its tiles below it.
    static constexpr float kControlBand = 100;

    static GamePlay* createLayer();
    bool init() override;
    void onEnter() override;
    ~GamePlay() override;

    virtual void touchDown(const eng::Vec2& p);
    virtual void touchMove(const eng::Vec2& p);
    virtual void touchUp(const eng::Vec2& p);

    // ---- building the board
    void readTile();                                   // registers the tile atlas of tileSet
    void createBoardNode();                            // the empty node that holds the tiles
    void loadMap(const char* name);                    // reads the map file and builds the board
    // The stage's map was missing, unreadable or refused: the board has no tiles and cannot be played.
    bool mapFailed() const { return mapFailed_; }
    // Builds the board from map bytes already read; name is for the log line. False (and one log
    // line) when the map was refused; the board then stays empty.
    bool buildBoard(const uint8_t* bytes, size_t size, const std::string& name);
    void firstChoice();                                // the first choice of kinds, two tiles a kind
    void linkNeighbors();                              // every ordered pair of tiles in cards
    void changeTile(int set);
    void setDelegate(GamePlayDelegate* d) { delegate = d; }
    void startGame() { step = 2; }
    int getStep() const { return step; }
    // No tile is left on the board (the last pair may still be flying out): the play is over, and
    // undo, shuffle and hint do nothing from here on.
    bool isCleared() const { return cards.empty(); }

    // ---- selection and matching
    bool bContainPoint(eng::Node* n, const eng::Vec2& p) const;
    int getSelectCardCnt() const;
    bool checkCard() const;
    void removeCard();
    void cardMoveSet(Card* left, Card* right, const eng::Vec2& meet);
    void createEffect(const eng::Vec2& p);
    void startEffect();
    void cardSelectFinish();
    void gameClear();

    // ---- hint and colouring
    void hintCard();
    void setChoice();
    bool getChoice() const { return choice; }
    void setCardColor();

    // ---- shuffle, undo, zoom
    void shakeCard();
    void reShakeCard();
    void reShakeCardFinish();
    void undoCard();
    void setBoardSize(bool on, float seconds);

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
    eng::Vector<Card> cards;
    eng::Vector<Card> outCards;

    // Of the last deal: how many passes ended with a pair half placed (such a deal may be stuck),
    // and whether it had to place pairs on blocked tiles because no free tile was left.
    int dealSplitPasses = 0;
    bool dealForced = false;

protected:
    GamePlay() = default;

private:
    bool mapFailed_ = false;
    void selectEffectAt(int which, const eng::Vec2& p);
    void stopSelectEffects();
    void releaseNeighbourLinks();
    bool autoZoom() const;
};
