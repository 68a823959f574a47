#include "GamePlay.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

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

// Random below n, the way every draw of the board is made.
int randomBelow(int n) { return static_cast<int>(lrand48() % n); }

int32_t readInt32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

std::string atlasName(int set) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "card/card%d.plist", set);
    return buf;
}

}  // namespace

// ---- level map -----------------------------------------------------------------------------------

bool LevelMap::read(const uint8_t* bytes, size_t size, LevelMap& out, std::string& reason) {
    out = LevelMap();
    if (!bytes || size < kHeaderBytes) {
        reason = "the header needs 16 bytes, the file has " + std::to_string(bytes ? size : 0);
        return false;
    }
    const int32_t w = readInt32(bytes), h = readInt32(bytes + 4), l = readInt32(bytes + 12);
    if (w < 1 || w > kMaxSide) {
        reason = "width " + std::to_string(w) + " is outside 1..36";
        return false;
    }
    if (h < 1 || h > kMaxSide) {
        reason = "height " + std::to_string(h) + " is outside 1..36";
        return false;
    }
    if (l < 0) {
        reason = "layer count " + std::to_string(l) + " is negative";
        return false;
    }
    const uint64_t layerBytes = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
    const uint64_t need = kHeaderBytes + layerBytes * static_cast<uint64_t>(l);
    if (need > size) {
        reason = std::to_string(l) + " layers of " + std::to_string(w) + " x " + std::to_string(h) + " need " +
                 std::to_string(need) + " bytes, the file has " + std::to_string(size);
        return false;
    }
    out.width = w;
    out.height = h;
    out.unused = readInt32(bytes + 8);
    out.layers = l;
    for (int z = 0; z < l; ++z) {
        const uint8_t* layer = bytes + kHeaderBytes + layerBytes * static_cast<uint64_t>(z);
        for (int c = 0; c < w; ++c) {
            for (int r = h - 1; r >= 0; --r) {
                if (layer[r * w + c] != 1) continue;
                if (out.tiles.size() == static_cast<size_t>(kMaxTiles)) {
                    reason = "more than 400 tiles";
                    out = LevelMap();
                    return false;
                }
                out.tiles.push_back(Tile{c, r, z});
            }
        }
    }
    if (out.tiles.empty()) {
        reason = "no tiles";
        out = LevelMap();
        return false;
    }
    if (out.tiles.size() % 2 != 0) {
        reason = "odd tile count " + std::to_string(out.tiles.size());
        out = LevelMap();
        return false;
    }
    return true;
}

// ---- creation ------------------------------------------------------------------------------------

GamePlay* GamePlay::createLayer() {
    GamePlay* board = new GamePlay();
    if (!board->init()) {
        board->release();
        return nullptr;
    }
    board->autorelease();
    return board;
}

bool GamePlay::init() {
    if (!Layer::init()) return false;
    GameData* data = GameData::getInstance();
    round = data->roundIndex;
    stage = data->stageIndex;
    tileSet = data->tileIndex;
    step = 0;
    selectCount = 0;
    selectIndex[0] = selectIndex[1] = -1;
    choice = true;
    return true;
}

GamePlay::~GamePlay() { releaseNeighbourLinks(); }

void GamePlay::releaseNeighbourLinks() {
    // Neighbour lists hold tiles that hold each other; drop those links so the tiles can go.
    if (!boardNode) return;
    for (eng::Node* child : boardNode->getChildren()) {
        if (auto* card = dynamic_cast<Card*>(child)) {
            card->leftCards.clear();
            card->rightCards.clear();
            card->topCards.clear();
            card->underCards.clear();
        }
    }
}

void GamePlay::onEnter() {
    Layer::onEnter();
    if (boardNode) return;   // built once per play, whatever the scene does later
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
        effect->stopSystem();
        effect->setScale(scales[i]);
        boardNode->addChild(effect, 1000);
        if (i < 2) selectEffects[i] = effect;
        else matchEffect = effect;
    }
}

void GamePlay::readTile() { eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(atlasName(tileSet)); }

void GamePlay::createBoardNode() {
    if (boardNode) return;
    boardNode = eng::Sprite::create();
    boardNode->setPosition(512, 364);
    boardNode->setAnchorPoint(Vec2{0.5f, 0.5f});
    boardNode->setContentSize(eng::Size{1, 1});
    addChild(boardNode, 1);
}

void GamePlay::loadMap(const char* name) {
    const eng::Data data = eng::FileUtils::getInstance()->getDataFromFile(name);
    if (data.isNull() || data.getSize() == 0) {
        eng::log("LoadMap Open file error.");
        eng::log("%s: %s", name, data.isNull() ? "missing or unreadable" : "empty");
        mapFailed_ = true;
        return;
    }
    mapFailed_ = !buildBoard(data.getBytes(), data.getSize(), name);
}

bool GamePlay::buildBoard(const uint8_t* bytes, size_t size, const std::string& name) {
    LevelMap map;
    std::string reason;
    if (!LevelMap::read(bytes, size, map, reason)) {
        eng::log("%s: map refused, %s", name.c_str(), reason.c_str());
        return false;
    }
    createBoardNode();
    rows = map.height;
    maxZ = map.layers;
    origin = Vec2{-(43.0f * map.width - 43) / 2, -(58.0f * map.height - 58) / 2};
    cards.reserve(map.tiles.size());
    for (const LevelMap::Tile& t : map.tiles) {
        Card* card = Card::createWithData(t.x, t.y, t.z);
        if (!card) continue;
        card->setCardPos(origin);
        boardNode->addChild(card, Card::drawOrder(t.x, t.y, t.z, map.height));
        cards.pushBack(card);
    }
    firstChoice();
    linkNeighbors();
    shakeCard();
    setBoardSize(true, 1.0f);
    setCardColor();
    return true;
}

void GamePlay::firstChoice() {
    int deck[37];
    for (int i = 0; i < 35; ++i) deck[i] = i;
    deck[35] = 35;
    deck[36] = 39;
    for (int r = 0; r < 37; ++r) std::swap(deck[r], deck[randomBelow(37)]);
    int q = 0;
    int f = randomBelow(4);
    int s = randomBelow(4);
    for (size_t i = 0; i < cards.size(); i += 2) {
        const int k = deck[q];
        for (size_t j = i; j < i + 2 && j < cards.size(); ++j) {
            if (k <= 34) {
                cards[j]->setCard(tileSet, k, k);
            } else if (k == 35) {
                cards[j]->setCard(tileSet, 35, 35 + f);
                if (++f > 3) f = 0;
            } else {
                cards[j]->setCard(tileSet, 39, 39 + s);
                if (++s > 3) s = 0;
            }
        }
        if (++q == 37) q = 0;
    }
}

void GamePlay::linkNeighbors() {
    const size_t n = cards.size();
    for (size_t a = 0; a < n; ++a)
        for (size_t b = 0; b < n; ++b)
            if (a != b) cards[a]->setNeighbors(cards[b]);
}

void GamePlay::changeTile(int set) {
    if (set == tileSet) return;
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

int GamePlay::getSelectCardCnt() const {
    int count = 0;
    for (const Card* card : cards)
        if (card->bChoice() && card->type != -1) ++count;
    return count;
}

bool GamePlay::checkCard() const {
    bool seen[64] = {};
    for (const Card* card : cards) {
        if (!card->bChoice() || card->type < 0 || card->type >= 64) continue;
        if (seen[card->type]) return true;
        seen[card->type] = true;
    }
    return false;
}

void GamePlay::removeCard() {
    const int first = selectIndex[0];
    if (selectCount == 1 && first >= 0 && static_cast<size_t>(first) < cards.size())
        cards[first]->setChoiceFree(choice);
    selectIndex[0] = selectIndex[1] = -1;
    selectCount = 0;
    stopSelectEffects();
}

void GamePlay::selectEffectAt(int which, const Vec2& p) {
    eng::ParticleSystemQuad* effect = selectEffects[which];
    if (!effect) return;
    effect->stopAllActions();
    effect->setPosition(p);
    effect->resetSystem();
}

void GamePlay::stopSelectEffects() {
    for (eng::ParticleSystemQuad* effect : selectEffects)
        if (effect) effect->stopSystem();
}

void GamePlay::touchDown(const Vec2& p) {
    if (step != 2 || selectCount == 2) return;
    if (selectCount == 1) {
        for (size_t i = cards.size(); i-- > 0;) {
            if (cards[i]->choiced) {
                selectIndex[0] = static_cast<int>(i);
                break;
            }
        }
    }
    int h = -1;
    for (size_t i = cards.size(); i-- > 0;) {
        if (bContainPoint(cards[i], p)) {
            h = static_cast<int>(i);
            break;
        }
    }
    if (h < 0 || cards[h]->state == 3) return;
    NuvSound::getInstance()->playSoundEffect("snd/btn.mp3");
    if (selectCount == 1 && h == selectIndex[0]) return;
    Card* tile = cards[h];
    if (!tile->bChoice()) {
        tile->choiceFail(choice);
        return;
    }
    if (selectCount == 1 && (selectIndex[0] < 0 || static_cast<size_t>(selectIndex[0]) >= cards.size())) selectCount = 0;
    selectIndex[selectCount] = h;
    selectEffectAt(selectCount, tile->getPosition());
    tile->setChoice();
    ++selectCount;
    if (selectCount < 2) return;

    Card* first = cards[selectIndex[0]];
    if (tile->type == first->type) {
        selectCount = 0;
        selectIndex[0] = selectIndex[1] = -1;
        const Vec2 meet = (tile->getPosition() + first->getPosition()) / 2;
        if (tile->getPositionX() < meet.x) cardMoveSet(tile, first, meet);
        else cardMoveSet(first, tile, meet);
        createEffect(meet);
    } else {
        first->setChoiceFree(choice);
        selectIndex[0] = h;
        selectIndex[1] = -1;
        selectCount = 1;
        stopSelectEffects();
        selectEffectAt(0, tile->getPosition());
    }
}

void GamePlay::touchMove(const Vec2&) {}
void GamePlay::touchUp(const Vec2&) {}

void GamePlay::cardMoveSet(Card* left, Card* right, const Vec2& meet) {
    for (Card* card : {left, right}) {
        outCards.pushBack(card);
        cards.eraseObject(card, true);
    }
    const struct {
        Card* card;
        int dx;
        eng::ParticleSystemQuad* effect;
    } sides[2] = {{left, -300, selectEffects[0]}, {right, 300, selectEffects[1]}};
    for (const auto& side : sides) {
        const Vec2 s = side.card->getPosition();
        if (side.effect) {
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
    runAction(eng::Sequence::create(eng::DelayTime::create(0.6f), eng::CallFunc::create([this] { cardSelectFinish(); })));
    setBoardSize(autoZoom(), 2.0f);
    setCardColor();
}

void GamePlay::createEffect(const Vec2& p) {
    if (matchEffect) matchEffect->setPosition(p);
    runAction(eng::Sequence::create(eng::DelayTime::create(0.4f), eng::CallFunc::create([this] { startEffect(); })));
}

void GamePlay::startEffect() {
    NuvSound::getInstance()->playSoundEffect("snd/c3.mp3");
    if (matchEffect) matchEffect->resetSystem();
}

void GamePlay::cardSelectFinish() {
    stopSelectEffects();
    if (delegate) delegate->timeUp_delegate();
    if (cards.empty()) {
        gameClear();
        return;
    }
    if (getSelectCardCnt() == 1) {
        // One free tile and nothing to pair it with: move it beside the table layer.
        int minX = 23, maxX = 0, minY = 23, maxY = 0;
        for (const Card* card : cards) {
            if (card->z != 0) continue;
            minX = std::min(minX, card->x);
            maxX = std::max(maxX, card->x);
            minY = std::min(minY, card->y);
            maxY = std::max(maxY, card->y);
        }
        const int nx = minX - 3 > 0 ? minX - 3 : maxX + 3;
        const int ny = minY - 3 > 0 ? minY - 3 : maxY + 3;
        for (Card* card : cards) {
            if (!card->bChoice() || card->type == -1) continue;
            card->setCardPos(origin, nx, ny, 0);
            card->outCard();
            for (Card* other : cards)
                if (other != card) card->setNeighbors(other);
            break;
        }
        setBoardSize(autoZoom(), 2.0f);
        setCardColor();
    }
    if (!checkCard()) reShakeCard();
}

void GamePlay::gameClear() {
    if (delegate) delegate->gameClear_delegate();
}

// ---- hint and colouring --------------------------------------------------------------------------

void GamePlay::hintCard() {
    if (isCleared()) return;
    for (size_t i = 0; i < cards.size(); ++i) {
        Card* a = cards[i];
        if (!a->bChoice()) continue;
        for (size_t j = 0; j < cards.size(); ++j) {
            Card* b = cards[j];
            if (j == i || !b->bChoice() || b->type != a->type) continue;
            removeCard();
            b->setHint();
            a->setHint();
            return;
        }
    }
}

void GamePlay::setChoice() {
    choice = !choice;
    setCardColor();
}

void GamePlay::setCardColor() {
    int m = 0;
    for (const Card* card : cards)
        if (card->state != 3) m = std::max(m, card->z);
    maxZ = m;
    for (Card* card : cards) {
        if (card->state == 3) continue;
        card->setMaxZ(m);
        card->setCardColor(choice);
    }
}

// ---- deal and shuffle ----------------------------------------------------------------------------

void GamePlay::shakeCard() {
    step = 1;
    int counts[43] = {};
    std::vector<int> flowers, seasons;
    for (Card* card : cards) {
        if (card->type >= 0 && card->type < 43) ++counts[card->type];
        if (card->type == 35) flowers.push_back(card->idx);
        if (card->type == 39) seasons.push_back(card->idx);
        card->setCard(tileSet, -1, -1);
    }
    std::vector<int> pairs;
    for (int t = 0; t < 43; ++t)
        for (int c = 0; c < counts[t]; c += 2) pairs.push_back(t);
    const int k = static_cast<int>(pairs.size());
    for (int m = 0; m < k; ++m)
        for (int v = m; v < k; ++v) std::swap(pairs[v], pairs[randomBelow(k)]);

    // Each pass places the next pair on two tiles that are free now, as if the board were being
    // cleared; a placed tile counts as taken, which may free the tiles it covered.
    int p = 0, n = 0;
    size_t nextFlower = 0, nextSeason = 0;
    dealSplitPasses = 0;
    dealForced = false;
    std::vector<int> freeList;
    freeList.reserve(cards.size());
    while (p < k) {
        freeList.clear();
        for (size_t i = 0; i < cards.size(); ++i)
            if (cards[i]->bChoice() && cards[i]->idx == -1) freeList.push_back(static_cast<int>(i));
        if (freeList.empty()) {
            // every tile left is blocked: place the rest anywhere so the deal ends
            for (size_t i = 0; i < cards.size(); ++i)
                if (cards[i]->idx == -1) freeList.push_back(static_cast<int>(i));
            if (freeList.empty()) break;
            dealForced = true;
        } else {
            const int len = static_cast<int>(freeList.size());
            for (int m = 0; m < len; ++m) std::swap(freeList[m], freeList[randomBelow(len)]);
        }
        const size_t take = std::min<size_t>(2, freeList.size());
        for (size_t e = 0; e < take && p < k; ++e) {
            const int t = pairs[p];
            int picture = t;
            if (t == 35 && nextFlower < flowers.size()) picture = flowers[nextFlower++];
            if (t == 39 && nextSeason < seasons.size()) picture = seasons[nextSeason++];
            Card* card = cards[freeList[e]];
            card->setCard(tileSet, t, picture);
            card->outCard();
            if (++n == 2) {
                ++p;
                n = 0;
            }
        }
        if (n == 1) ++dealSplitPasses;
    }
    linkNeighbors();
    for (Card* card : cards) card->moveIn();
    runAction(eng::Sequence::create(eng::DelayTime::create(0.3f * maxZ + 0.7f),
                                    eng::CallFunc::create([this] { startGame(); })));
}

void GamePlay::reShakeCard() {
    if (isCleared()) return;
    step = 1;
    removeCard();
    const int z = cards.back()->z;
    for (Card* card : cards) card->moveOut();
    runAction(eng::Sequence::create(eng::DelayTime::create(0.3f * z + 0.5f),
                                    eng::CallFunc::create([this] { reShakeCardFinish(); })));
}

void GamePlay::reShakeCardFinish() {
    shakeCard();
    setBoardSize(autoZoom(), 2.0f);
    setCardColor();
}

// ---- undo ----------------------------------------------------------------------------------------

void GamePlay::undoCard() {
    // once the last pair is taken the play is over: nothing comes back under the result popup
    if (outCards.empty() || isCleared()) return;
    removeCard();
    for (int i = 0; i < 2 && !outCards.empty(); ++i) {
        Card* card = outCards.back();
        cards.pushBack(card);
        outCards.popBack();
        card->setCardUndo(rows);
    }
    const size_t n = cards.size();
    for (size_t a = 0; a < n; ++a)
        for (size_t b = 0; b < n; ++b)
            if (a != b) cards[b]->setNeighbors(cards[a]);
    setBoardSize(autoZoom(), 2.0f);
    setCardColor();
}

// ---- layout --------------------------------------------------------------------------------------

bool GamePlay::autoZoom() const { return GameData::getInstance()->autoZoom; }

void GamePlay::setBoardSize(bool on, float seconds) {
    if (!on || cards.size() <= 1 || !boardNode) return;
    int minX = 1472, maxX = 0, minY = 1032, maxY = 0;
    bool any = false;
    for (const Card* card : cards) {
        if (card->state == 3) continue;
        const int x = static_cast<int>(card->v.x), y = static_cast<int>(card->v.y);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        any = true;
    }
    if (!any) return;
    const eng::Size screen = GameData::getInstance()->screenSize;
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
    if (middle + s * extentH / 2 > areaTop && areaTop > areaBottom) {
        s = std::min(s, (areaTop - areaBottom) / extentH);
        middle = areaTop - s * extentH / 2;
    }
    const Vec2 target{520 - (maxX + minX) * s / 2, middle - (maxY + minY) * s / 2};
    boardNode->stopAllActions();
    boardNode->runAction(eng::Spawn::create(eng::MoveTo::create(seconds, target), eng::ScaleTo::create(seconds, s)));
}
