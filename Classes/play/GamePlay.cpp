/*
 * Runs one play of a map: loads it into the board model, keeps a Card for each tile, and turns
 * picks, hints, shuffles, undo and redo into model calls followed by animations. The model changes
 * first; syncLists, syncCard and setCardColor then bring the cards into line. tiles is indexed by
 * the model's tile number, while cards holds the tiles on the board and is rebuilt by syncLists,
 * so a position in it, such as selectIndex, does not outlive that call. Picks are taken only while
 * step is 2; the deal and the shuffle set it to 1. view_ supplies the board node's place and
 * scale.
 */
#include "GamePlay.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "A11yTexts.h"
#include "NodeUtil.h"
#include "Texts.h"
#include "GameData.h"
#include "NuvSound.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/particle/ParticleSystemQuad.h"
#include "engine/render/SpriteFrameCache.h"

using eng::Vec2;

namespace {

std::string atlasName(int set) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "card/card%d.plist", set);
    return buf;
}

}  // namespace

// ---- creation ------------------------------------------------------------------------------------

GamePlay* GamePlay::createLayer(const board::PlaySetup& setup) {
    GamePlay* board = new GamePlay();
    // The setup must be in place before init, which copies the round, stage and tile set from it.
    board->setup = setup;
    if (!board->init()) {
        board->release();
        return nullptr;
    }
    board->autorelease();
    return board;
}

bool GamePlay::init() {
    if (!Layer::init()) return false;
    round = setup.round;
    stage = setup.stage;
    tileSet = setup.tileSet;
    step = 0;
    selectCount = 0;
    selectIndex[0] = selectIndex[1] = -1;
    choice = true;
    return true;
}

void GamePlay::onEnter() {
    Layer::onEnter();
    if (boardNode) return;   // built once per play, whatever the scene does later
    // The atlas is loaded before the map, because buildBoard makes the faces by looking up frame
    // names; without the frames the tiles would get empty faces.
    readTile();
    createBoardNode();
    char name[48];
    std::snprintf(name, sizeof name, "map/%d_%d.map", round, stage);
    loadMap(name);
    setContentSize(eng::Size{1024, 768});
    const char* files[3] = {"effect/potal.plist", "effect/potal.plist", "effect/particle_texture-2.plist"};
    const float scales[3] = {0.7f, 0.7f, 0.5f};
    for (int i = 0; i < 3; ++i) {
        eng::ParticleSystemQuad* effect = eng::ParticleSystemQuad::create(files[i]);
        if (!effect) continue;
        effect->setPosition(384, 512);
        // The effects are made stopped and emit only after resetSystem. Their order of 1000 keeps
        // them above a matched tile, which flies out at 900.
        effect->stopSystem();
        effect->setScale(scales[i]);
        boardNode->addChild(effect, 1000);
        if (i < 2) selectEffects[i] = effect;
        else matchEffect = effect;
    }
}

void GamePlay::readTile() { eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(atlasName(tileSet)); }

void GamePlay::createBoardNode() {
    // Both onEnter and buildBoard ask for the node, so a second call must leave the first one and
    // its children alone.
    if (boardNode) return;
    boardNode = eng::Sprite::create();
    boardNode->setAnchorPoint(Vec2{0, 0});   // the node's origin is the board's: BoardView's formulas hold
    boardNode->setContentSize(eng::Size{1, 1});
    addChild(boardNode, 1);
    const GameData* data = GameData::getInstance();
    // the visible band of this layer (the scene's layer sits at the screen offset)
    view_.setVisibleArea(eng::Rect{0, -data->screenOffset, data->screenSize.width, data->screenSize.height});
    // A neutral view at scale 1 until setBoardSize has tiles to measure; the zero seconds make it
    // take effect at once.
    view_.setFitted(Vec2{512, 364}, 1, 0);
    applyView();
}

void GamePlay::setBoardShown(bool shown) {
    if (boardNode && boardNode->isVisible() != shown) boardNode->setVisible(shown);
}

bool GamePlay::isBoardShown() const { return boardNode && boardNode->isVisible(); }

void GamePlay::loadMap(const char* name) {
    const eng::Data data = eng::FileUtils::getInstance()->getDataFromFile(name);
    if (data.isNull() || data.getSize() == 0) {
        eng::log("LoadMap Open file error.");
        eng::log("%s: %s", name, data.isNull() ? "missing or unreadable" : "empty");
        mapFailed_ = true;
        return;
    }
    // A file that was read may still be refused as a map, so the failure flag follows buildBoard's
    // result too.
    mapFailed_ = !buildBoard(data.getBytes(), data.getSize(), name);
}

bool GamePlay::buildBoard(const uint8_t* bytes, size_t size, const std::string& name) {
    LevelMap map;
    std::string reason;
    // The map is checked before any member is touched, so a refused one leaves the play unbuilt
    // and built guards the calls that need a model.
    if (!LevelMap::read(bytes, size, map, reason)) {
        eng::log("%s: map refused, %s", name.c_str(), reason.c_str());
        return false;
    }
    createBoardNode();
    play = board::Play(map, setup.mapName(), setup.deal);
    setup.deal = play.deal();   // the deal shown: the first proven clearable from the one asked for
    built = true;
    rows = map.height;
    maxZ = map.layers;
    // Centres the bottom layer on the node's origin, using the 43 by 58 grid step of
    // Card::setCardPos. With a width of 3 the origin's x is -43, and columns 0, 1 and 2 land at
    // -43, 0 and 43.
    origin = Vec2{-(43.0f * map.width - 43) / 2, -(58.0f * map.height - 58) / 2};
    tiles.reserve(map.tiles.size());
    for (size_t i = 0; i < play.board().size(); ++i) {
        const board::Pos& p = play.board().tile(static_cast<int>(i)).pos;
        Card* card = Card::createWithData(p.x, p.y, p.z);
        // The card's number is its index in tiles as well as in the model, and the lookups through
        // tiles.at rely on the two staying equal.
        card->tile = static_cast<int>(i);
        card->setCardPos(origin);
        boardNode->addChild(card, Card::drawOrder(p.x, p.y, p.z, map.height));
        tiles.pushBack(card);
    }
    // The lists come first: refreshFaces ends in setCardColor, which walks cards and would find
    // none.
    syncLists();
    refreshFaces();
    step = 1;
    for (Card* card : cards) card->moveIn();
    // Waits until the deal has landed. With 3 layers the delay is 1.6 s, while a tile at z 2
    // starts at 0.6 s and is home by 1.0 s.
    runAction(eng::Sequence::create(eng::DelayTime::create(0.3f * map.layers + 0.7f),
                                    eng::CallFunc::create([this] { startGame(); })));
    // The first fit is made whatever the auto zoom setting says; later ones pass autoZoom().
    setBoardSize(true, 1.0f);
    setCardColor();
    return true;
}

// Rebuilds both lists from the model and sets each card's state to match: 2 for a tile in the
// board's order, 3 for one of a taken pair. The cards themselves stay in tiles, so pointers to
// them remain good while positions in cards change.
void GamePlay::syncLists() {
    cards.clear();
    outCards.clear();
    if (!built) return;
    const board::Board& b = play.board();
    for (int t : b.order()) {
        cards.pushBack(tiles.at(static_cast<size_t>(t)));
        tiles.at(static_cast<size_t>(t))->onBoard();
    }
    for (const auto& [left, right] : b.taken()) {
        for (int t : {left, right}) {
            outCards.pushBack(tiles.at(static_cast<size_t>(t)));
            tiles.at(static_cast<size_t>(t))->outCard();
        }
    }
}

void GamePlay::syncCard(Card* card) {
    const board::Tile& t = play.board().tile(card->tile);
    // setCard replaces the face sprite and with it any action the face is running, so it is called
    // only when the kind or picture differs.
    if (card->type != t.kind || card->idx != t.picture) card->setCard(tileSet, t.kind, t.picture);
}

void GamePlay::refreshFaces() {
    for (Card* card : tiles) syncCard(card);
    setCardColor();
}

void GamePlay::changeTile(int set) {
    if (set == tileSet) return;
    // The old atlas must go while tileSet still names it; after the assignment the name would be
    // that of the new set.
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(atlasName(tileSet));
    tileSet = set;
    readTile();
    for (Card* card : cards) card->setCard(tileSet, card->type, card->idx);
    // matched tiles too, or an undo would bring back a face of the old set; the new face must not
    // show a tile still flying out (its fading face went with the old one)
    for (Card* card : outCards) {
        card->setCard(tileSet, card->type, card->idx);
        card->cardVisibleFalse();
    }
    setCardColor();
}

// ---- selection and matching ----------------------------------------------------------------------

bool GamePlay::bContainPoint(eng::Node* n, const Vec2& p) const {
    if (!n) return false;
    Vec2 offset;
    float scale = 1;
    // Adds up the place and scale of the parents between the node and this layer, so that p can be
    // tested in layer coordinates. A tile at x 40 under a board node at 500 with scale 0.5 is 47.5
    // wide and spans 496.25 to 543.75.
    for (eng::Node* a = n->getParent(); a && a != this; a = a->getParent()) {
        const Vec2& pos = a->getPosition();
        const Vec2& anchor = a->getAnchorPoint();
        const eng::Size& size = a->getContentSize();
        offset.x += pos.x - anchor.x * size.width * a->getScale();
        offset.y += pos.y - anchor.y * size.height * a->getScale();
        scale *= a->getScale();
    }
    const float w = n->getContentSize().width * n->getScale() * scale;
    const float h = n->getContentSize().height * n->getScale() * scale;
    const float left = offset.x + n->getPositionX() * scale - n->getAnchorPoint().x * w;
    const float bottom = offset.y + n->getPositionY() * scale - n->getAnchorPoint().y * h;
    return p.x >= left && p.x <= left + w && p.y >= bottom && p.y <= bottom + h;
}

// Returns a position in cards, not a tile number, or -1 for no tile. The search runs from the
// back, so where boxes overlap the later card takes the touch, and the first box hit decides.
int GamePlay::tileAt(const Vec2& p) const {
    if (hidden_) return -1;
    for (size_t i = cards.size(); i-- > 0;) {
        if (bContainPoint(cards[i], p)) return cards[i]->state == 3 ? -1 : static_cast<int>(i);
    }
    return -1;
}

void GamePlay::removeCard() {
    // The stored position is checked against the list as it is now, since cards may have become
    // shorter since the pick.
    const int first = selectIndex[0];
    if (selectCount == 1 && first >= 0 && static_cast<size_t>(first) < cards.size())
        cards[first]->setChoiceFree(choice);
    selectIndex[0] = selectIndex[1] = -1;
    selectCount = 0;
    stopSelectEffects();
}

void GamePlay::selectEffectAt(int which, const Vec2& p) {
    eng::ParticleSystemQuad* effect = selectEffects[which];
    // With reduced motion the effect is never restarted, so the selection shows by the tile's
    // colour alone.
    if (!effect || a11y::reducedMotion()) return;
    effect->stopAllActions();
    effect->setPosition(p);
    effect->resetSystem();
}

void GamePlay::stopSelectEffects() {
    for (eng::ParticleSystemQuad* effect : selectEffects)
        if (effect) effect->stopSystem();
}

void GamePlay::touchDown(const Vec2& p) {
    cursor.hide(*this);
    // Ignored outside step 2, so tiles flying in or out cannot be picked.
    if (step != 2 || selectCount == 2) return;
    if (selectCount == 1) {
        // The selected tile is found again by its own mark, because its position in cards may
        // differ from the one stored when it was picked.
        for (size_t i = cards.size(); i-- > 0;) {
            if (cards[i]->choiced) {
                selectIndex[0] = static_cast<int>(i);
                break;
            }
        }
    }
    selectCard(tileAt(p));
}

void GamePlay::pressTile(int tile) {
    if (step != 2 || selectCount == 2) return;
    if (selectCount == 1) {
        for (size_t i = cards.size(); i-- > 0;) {
            if (cards[i]->choiced) {
                selectIndex[0] = static_cast<int>(i);
                break;
            }
        }
    }
    // The argument is the model's tile number, which has to be turned into a position in cards for
    // selectCard. A tile that has been taken is not in the list, so nothing happens.
    for (size_t i = 0; i < cards.size(); ++i)
        if (cards[i]->tile == tile) return selectCard(static_cast<int>(i));
}

std::string GamePlay::spokenTile(int tile) const {
    if (!built || tile < 0 || static_cast<size_t>(tile) >= play.board().size()) return "";
    return a11y::tileName(play.board().tile(tile).picture, a11y::slot());
}

void GamePlay::cursorMoved() {
    const int t = cursor.tile();
    if (!built || t < 0) return;
    a11y::announce(a11y::tileState(play.board().tile(t).picture, play.board().isFree(t), a11y::slot()));
}

void GamePlay::selectCard(int h) {
    if (h < 0 || static_cast<size_t>(h) >= cards.size() || cards[h]->state == 3) return;
    NuvSound::getInstance()->playSoundEffect("snd/btn.mp3");
    // Touching the selected tile again clicks but leaves it selected; without this test it would
    // be checked as a pair with itself.
    if (selectCount == 1 && h == selectIndex[0]) return;
    Card* tile = cards[h];
    // A blocked tile shakes along with the neighbours that hold it, and an earlier selection stays
    // as it was.
    if (!tile->bChoice()) {
        std::vector<Card*> sides;
        for (int t : play.board().sideNeighbours(tile->tile)) sides.push_back(tiles.at(static_cast<size_t>(t)));
        tile->choiceFail(sides, choice);
        a11y::announce(a11y::say(a11y::Say::NotFree, a11y::slot(), {spokenTile(tile->tile)}));
        return;
    }
    // If the stored first pick no longer points into cards, this tile becomes the first pick
    // instead of being compared through a bad index.
    if (selectCount == 1 && (selectIndex[0] < 0 || static_cast<size_t>(selectIndex[0]) >= cards.size())) selectCount = 0;
    selectIndex[selectCount] = h;
    selectEffectAt(selectCount, tile->getPosition());
    tile->setChoice();
    ++selectCount;
    if (selectCount < 2) {
        a11y::announce(a11y::say(a11y::Say::Selected, a11y::slot(), {spokenTile(tile->tile)}));
        return;
    }

    Card* first = cards[selectIndex[0]];
    // the model says whether the two make a pair (any two flowers do, any two seasons)
    if (play.board().check(first->tile, tile->tile) == board::MoveError::None) {
        // The selection is cleared before cardMoveSet rebuilds cards; first and tile are pointers
        // and stay usable.
        selectCount = 0;
        selectIndex[0] = selectIndex[1] = -1;
        const Vec2 meet = (tile->getPosition() + first->getPosition()) / 2;
        // The tile further left goes first, as it will swing out to the left. When both share the
        // same x the test fails and the first pick counts as left.
        Card* left = tile->getPositionX() < meet.x ? tile : first;
        Card* right = left == tile ? first : tile;
        board::Outcome outcome;
        play.pair(left->tile, right->tile, &outcome);
        a11y::Fill said;
        // Read after play.pair, so the count spoken is that of the tiles remaining.
        said.n = static_cast<int>(play.board().order().size());
        a11y::announce(a11y::say(a11y::Say::Pair, a11y::slot(), said));
        cardMoveSet(left, right, meet, outcome);
        createEffect(meet);
    } else {
        first->setChoiceFree(choice);
        a11y::announce(a11y::say(a11y::Say::NotPair, a11y::slot()) + ". " +
                       a11y::say(a11y::Say::Selected, a11y::slot(), {spokenTile(tile->tile)}));
        // The refused second tile becomes the new first pick, so the player can go on from it with
        // one more touch. Both effects are stopped because the second one was started above; only
        // the first restarts, at the new tile.
        selectIndex[0] = h;
        selectIndex[1] = -1;
        selectCount = 1;
        stopSelectEffects();
        selectEffectAt(0, tile->getPosition());
    }
}

void GamePlay::touchMove(const Vec2&) {}
void GamePlay::touchUp(const Vec2&) {}

// Plays the removal of a pair the model has already taken, for a match and for a redo alike. Once
// syncLists has run, the two cards are out of cards, so touches, the fit and the colouring see
// only the tiles left.
void GamePlay::cardMoveSet(Card* left, Card* right, const Vec2& meet, const board::Outcome& outcome) {
    // the model took the pair already (and rescued or shuffled what it had to)
    syncLists();
    cursor.follow(*this);
    if (outcome.shuffled) step = 1;   // new kinds are dealt: no touches until the tiles come back
    const struct {
        Card* card;
        int dx;
        eng::ParticleSystemQuad* effect;
    } sides[2] = {{left, -300, selectEffects[0]}, {right, 300, selectEffects[1]}};
    for (const auto& side : sides) {
        const Vec2 s = side.card->getPosition();
        if (side.effect) {
            // The same curve as in Card::setChoiceOut, so the effect travels with its tile. A left
            // tile at x 100 is pulled towards -200 before it turns back to the meeting point.
            eng::BezierConfig curve;
            curve.controlPoint_1 = s;
            curve.controlPoint_2 = Vec2{s.x + static_cast<float>(side.dx), (s.y + meet.y) / 2};
            curve.endPosition = meet;
            side.effect->stopAllActions();
            side.effect->setPosition(s);
            side.effect->runAction(eng::BezierTo::create(0.4f, curve));
        }
        side.card->setChoiceOut(meet, side.dx);
    }
    // The fly-out and fade end after 0.45 s, within this delay. The outcome is captured by copy,
    // since the caller's own is gone by the time the callback runs.
    runAction(eng::Sequence::create(eng::DelayTime::create(0.6f),
                                    eng::CallFunc::create([this, outcome] { cardSelectFinish(outcome); })));
    setBoardSize(autoZoom(), 2.0f);
    setCardColor();
}

void GamePlay::createEffect(const Vec2& p) {
    if (matchEffect) matchEffect->setPosition(p);
    // The burst waits for 0.4 s, the time the two tiles take to meet at p with full motion.
    runAction(eng::Sequence::create(eng::DelayTime::create(0.4f), eng::CallFunc::create([this] { startEffect(); })));
}

void GamePlay::startEffect() {
    NuvSound::getInstance()->playSoundEffect("snd/c3.mp3");
    if (matchEffect && !a11y::reducedMotion()) matchEffect->resetSystem();
}

void GamePlay::cardSelectFinish(const board::Outcome& outcome) {
    stopSelectEffects();
    if (delegate) delegate->timeUp_delegate();
    // A cleared board ends here, before any rescue or shuffle would be animated.
    if (outcome.cleared) {
        gameClear();
        return;
    }
    if (outcome.rescued >= 0) {
        // the lone free tile moves beside the table layer, where the model put it
        Card* card = tiles.at(static_cast<size_t>(outcome.rescued));
        const board::Pos& p = play.board().tile(outcome.rescued).pos;
        card->setCardPos(origin, p.x, p.y, p.z);
        // The fit is measured from the cards' home positions, which setCardPos has just changed,
        // so the one made in cardMoveSet no longer holds.
        setBoardSize(autoZoom(), 2.0f);
        setCardColor();
        cursor.follow(*this);
    }
    if (outcome.shuffled) animateShuffle();
}

void GamePlay::gameClear() {
    if (delegate) delegate->gameClear_delegate();
}

// ---- hint and colouring --------------------------------------------------------------------------

std::string GamePlay::hintCard() {
    // Cleared first, so that a refused hint does not leave the previous advice behind.
    lastHint_ = HintAdvice{};
    if (!built || !play.hintAllowed()) return "";
    play.hint();   // the cost and the record; what to show is decided on the board as it stands
    lastHint_ = adviseHint(play.board());
    // This must come before the blink starts: deselecting stops the face's actions, and the
    // selected tile may be one of the hinted pair.
    removeCard();   // a pending selection ends whatever the hint shows
    // Only a dead position returns text: the number of undos that lead out of it, or the shuffle
    // note when undos is 0. The other paths return an empty string.
    if (lastHint_.kind == HintAdvice::Kind::Dead) {
        const int slot = a11y::slot();
        const std::string note = lastHint_.undos == 1 ? std::string(texts::get(texts::DEAD_UNDO_ONE, slot))
                                 : lastHint_.undos > 0
                                     ? strFormat(texts::get(texts::DEAD_UNDO, slot), lastHint_.undos)
                                     : std::string(texts::get(texts::DEAD_SHUFFLE, slot));
        a11y::announce(note);
        return note;
    }
    if (lastHint_.kind != HintAdvice::Kind::Pair) return "";
    const auto pair = lastHint_.pair;
    tiles.at(static_cast<size_t>(pair.second))->setHint();
    tiles.at(static_cast<size_t>(pair.first))->setHint();
    a11y::Fill said;
    said.a = spokenTile(pair.first);
    said.b = spokenTile(pair.second);
    a11y::announce(a11y::say(a11y::Say::Hint, a11y::slot(), said));
    return "";
}

void GamePlay::setChoice() {
    // Switches between the highlight of free tiles and the shading by depth; choice is passed to
    // the cards as their highlight flag.
    choice = !choice;
    setCardColor();
}

// Copies place and freedom from the model to each card, then recolours it. The highest layer is
// found in a first pass because every shade depends on it: without the highlight, a tile two
// layers below the top gets 225 - 60 = 165. Recolouring also stops the face's running actions, so
// a hint or shake ends here.
void GamePlay::setCardColor() {
    int m = 0;
    for (const Card* card : cards)
        if (card->state != 3) m = std::max(m, card->z);
    maxZ = m;
    for (Card* card : cards) {
        if (card->state == 3) continue;
        const board::Pos& p = play.board().tile(card->tile).pos;
        card->x = p.x;
        card->y = p.y;
        card->z = p.z;
        card->setFree(play.board().isFree(card->tile));
        card->setMaxZ(m);
        card->setCardColor(choice);
    }
}

// ---- shuffle -------------------------------------------------------------------------------------

void GamePlay::reShakeCard() {
    // When the model refuses the shuffle nothing is animated and the selection stays.
    if (!built || !play.shuffle()) return;
    animateShuffle();
}

void GamePlay::animateShuffle() {
    if (cards.empty()) return;
    a11y::announce(a11y::say(a11y::Say::Shuffled, a11y::slot()));
    step = 1;
    // The selection ends before the tiles leave, so no tile returns with a different picture and
    // the selected look.
    removeCard();
    // The last card's layer sets the wait. With z 3 it leaves at 0.9 s and is off screen by 1.3 s,
    // just before the callback at 1.4 s.
    const int z = cards.back()->z;
    for (Card* card : cards) card->moveOut();
    runAction(eng::Sequence::create(eng::DelayTime::create(0.3f * z + 0.5f),
                                    eng::CallFunc::create([this] { reShakeCardFinish(); })));
}

void GamePlay::reShakeCardFinish() {
    // the tiles are off screen: they come back with the kinds the model dealt them
    step = 1;
    for (Card* card : cards) {
        // Each new face is put on before the tile flies in, so the change of picture is not seen.
        syncCard(card);
        card->moveIn();
    }
    cursor.follow(*this);
    // maxZ is the top layer found by the last setCardColor; its tiles land 0.3 s before the
    // callback, or sooner with reduced motion.
    runAction(eng::Sequence::create(eng::DelayTime::create(0.3f * maxZ + 0.7f),
                                    eng::CallFunc::create([this] { startGame(); })));
    setBoardSize(autoZoom(), 2.0f);
    setCardColor();
}

// ---- undo and redo -------------------------------------------------------------------------------

bool GamePlay::undoCard() {
    // once the last pair is taken the play is over: nothing comes back under the result popup
    std::pair<int, int> pair;
    if (!built || !play.undo(&pair)) return false;
    // The selection is dropped while its stored position still fits cards; syncLists below changes
    // the list.
    removeCard();
    for (int t : {pair.second, pair.first}) {
        Card* card = tiles.at(static_cast<size_t>(t));
        // A pair taken under an older deal or tile set may need another face, and setCardUndo has
        // to work on the final one.
        syncCard(card);
        card->setCardUndo(rows);
    }
    // Must run before setCardColor, which skips cards whose state is still 3; syncLists puts the
    // returned pair back to 2.
    syncLists();
    cursor.follow(*this);
    setBoardSize(autoZoom(), 2.0f);
    setCardColor();
    announcePair(a11y::Say::Undone, pair);
    return true;
}

void GamePlay::announcePair(a11y::Say what, const std::pair<int, int>& pair) {
    a11y::Fill said;
    said.a = spokenTile(pair.first);
    said.b = spokenTile(pair.second);
    said.n = static_cast<int>(play.board().order().size());
    a11y::announce(a11y::say(what, a11y::slot(), said));
}

bool GamePlay::redoCard() {
    std::pair<int, int> pair;
    board::Outcome outcome;
    if (!built || !play.redo(&pair, &outcome)) return false;
    removeCard();
    Card* left = tiles.at(static_cast<size_t>(pair.first));
    Card* right = tiles.at(static_cast<size_t>(pair.second));
    // the pair may still be flying back from its undo: it leaves from where it is now
    left->stopAllActions();
    right->stopAllActions();
    // The meeting point comes from the home positions, since the current ones may lie anywhere on
    // the way back from an undo.
    const Vec2 meet = (left->getV() + right->getV()) / 2;
    announcePair(a11y::Say::Redone, pair);
    cardMoveSet(left, right, meet, outcome);
    createEffect(meet);
    return true;
}

// ---- layout --------------------------------------------------------------------------------------

bool GamePlay::autoZoom() const { return GameData::getInstance()->autoZoom; }

void GamePlay::setBoardSize(bool on, float seconds) {
    if (!on || cards.size() <= 1 || !boardNode) return;
    int minX = 1472, maxX = 0, minY = 1032, maxY = 0;
    bool any = false;
    for (const Card* card : cards) {
        if (card->state == 3) continue;
        // The home position is used rather than the current one, so the fit is right even while
        // tiles are still flying.
        const int x = static_cast<int>(card->v.x), y = static_cast<int>(card->v.y);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        any = true;
    }
    if (!any) return;
    const eng::Size screen = GameData::getInstance()->screenSize;
    // The range runs between tile centres, so one tile's width is added, and 40 units are kept
    // free on each side. Centres from -430 to 430 on a screen 1024 wide give 944 / 955, about
    // 0.99.
    const float sx = (screen.width - 80) / static_cast<float>(maxX - minX + 95);
    const float sy = (screen.height - 80) / static_cast<float>(maxY - minY + 124);
    float s = std::min(sx, sy);
    if (s > 1) s = 1;
    // The play scene's controls take the top kControlBand units of the screen. A board whose fit
    // would reach under them (tall boards, wide screens) is shrunk and lowered into the room
    // between the controls and the bottom margin, so that no tile hides under a button.
    // The board layer sits at the layer's screen offset: its visible band is centred on 384.
    const float extentH = static_cast<float>(maxY - minY + 124);
    const float areaTop = (screen.height + 768) / 2 - kControlBand;
    const float areaBottom = (768 - screen.height) / 2 + 40;
    float middle = 360;
    // The board's upper edge is its middle plus half its scaled height. If that passes the limit,
    // the scale is cut to fit the room and the middle is set so that the edge touches areaTop
    // exactly.
    if (middle + s * extentH / 2 > areaTop && areaTop > areaBottom) {
        s = std::min(s, (areaTop - areaBottom) / extentH);
        middle = areaTop - s * extentH / 2;
    }
    // Brings the midpoint of the tiles to (520, middle). With x from -100 to 300 and s 0.5 the
    // node goes to 470, and the midpoint 100 lands at 470 + 50 = 520.
    const Vec2 target{520 - (maxX + minX) * s / 2, middle - (maxY + minY) * s / 2};
    // the tiles' box in the board's coordinates, for the view's limits
    view_.setBoardBox(eng::Rect{minX - 47.5f, minY - 62.0f, static_cast<float>(maxX - minX + 95),
                                static_cast<float>(maxY - minY + 124)});
    view_.setFitted(target, s, seconds);
    applyView();
}

// ---- the player's view ---------------------------------------------------------------------------

void GamePlay::applyView() {
    if (!boardNode) return;
    boardNode->setPosition(view_.position());
    boardNode->setScale(view_.scale());
    // The transform is written before this test, so the last frame of an animation is shown before
    // the updates stop. The named schedule keeps a second call from adding another one while the
    // first runs.
    if (!view_.animating()) {
        unschedule("boardView");
    } else if (!isScheduled("boardView")) {
        schedule(
            [this](float dt) {
                view_.step(dt);
                applyView();
            },
            0, "boardView");
    }
}

void GamePlay::zoomBoard(const Vec2& focus, float factor) {
    // The focus is in this layer's coordinates, like the point touchDown takes.
    view_.zoomAbout(focus, factor);
    applyView();
}

void GamePlay::panBoard(const Vec2& delta) {
    view_.panBy(delta);
    applyView();
}

void GamePlay::resetBoardView() {
    view_.reset(0.3f);
    applyView();
}

void GamePlay::setBoardHidden(bool hidden) {
    // Unlike setBoardShown, this also sets the flag that makes tileAt return -1, so a hidden board
    // takes no touches.
    hidden_ = hidden;
    if (!boardNode) return;
    boardNode->setVisible(!hidden);
}
