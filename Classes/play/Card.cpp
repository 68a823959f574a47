#include "Card.h"

#include <algorithm>
#include <cstdio>

#include "A11yTexts.h"
#include "engine/action/ActionInterval.h"
#include "engine/action/ActionInstant.h"
#include "engine/render/SpriteFrameCache.h"

using eng::Color3B;
using eng::Vec2;

namespace {

// Flights take this share of their time when the player asked for less motion.
float flight() { return a11y::reducedMotion() ? 0.35f : 1.0f; }

const Color3B kSelected{233, 164, 216};
const Color3B kRefused{30, 144, 255};
const Color3B kBlocked{100, 100, 100};
const Color3B kWhite{255, 255, 255};

// A raised tile's shadow: offset down and right (the light comes from the top left, as the tile's
// sides say), over the tiles one layer down; soft enough that the faces under it still read.
const Vec2 kShadowAt{48.5f, 52.0f};
constexpr uint8_t kShadowOpacity = 170;

// Layers below the top one are a little darker in the highlight mode too, so that the layer of a
// tile shows in both modes; the dimming of blocked tiles stays much the stronger signal.
constexpr int kLayerDim = 22;      // per layer below the top, out of 255
constexpr int kLayerDimMost = 66;

// The five 0.1 s turns of a shaking face.
eng::FiniteTimeAction* shake() {
    return eng::Sequence::create(eng::RotateTo::create(0.1f, 10), eng::RotateTo::create(0.1f, -10),
                                 eng::RotateTo::create(0.1f, 10), eng::RotateTo::create(0.1f, -10),
                                 eng::RotateTo::create(0.1f, 0));
}

}  // namespace

Card* Card::createWithData(int x, int y, int z) {
    Card* card = new Card();
    if (!card->initWithData(x, y, z)) {
        card->release();
        return nullptr;
    }
    card->autorelease();
    return card;
}

bool Card::initWithData(int x_, int y_, int z_) {
    if (!Sprite::init()) return false;
    x = x_;
    y = y_;
    z = z_;
    maxZ = z_;
    type = -1;
    idx = -1;
    choiced = false;
    state = 2;
    face = nullptr;
    setAnchorPoint(Vec2{0.5f, 0.5f});
    setContentSize(eng::Size{kWidth, kHeight});
    return true;
}

eng::Vec2 Card::offScreenPoint() const { return Vec2{v.x < 0 ? -1000.0f : 1000.0f, v.y}; }

void Card::setCardPos(const Vec2& origin) {
    v = Vec2{origin.x + 43.0f * x - 9.0f * z, origin.y + 58.0f * y + 8.0f * z};
    setPosition(offScreenPoint());
}

void Card::setCardPos(const Vec2& origin, int x_, int y_, int z_) {
    x = x_;
    y = y_;
    z = z_;
    v = Vec2{origin.x + 43.0f * x - 9.0f * z, origin.y + 58.0f * y + 8.0f * z};
    runAction(eng::MoveTo::create(0.2f, v));
    updateShadow();
}

void Card::outCard() {
    state = 3;
    updateShadow();
}

void Card::onBoard() {
    state = 2;
    updateShadow();
}

void Card::updateShadow() {
    const bool wanted = z > 0 && state != 3 && face;
    if (wanted && !shadow) {
        eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("img/tile_shadow.png");
        if (!frame) return;   // no interface atlas (the command-line tool): no shadow
        shadow = eng::Sprite::createWithSpriteFrame(frame);
        if (!shadow) return;
        shadow->setPosition(kShadowAt);
        shadow->setOpacity(kShadowOpacity);
        addChild(shadow, -1);
    }
    if (shadow) shadow->setVisible(wanted);
}

void Card::setCard(int tileSet, int type_, int idx_) {
    idx = idx_;
    type = type_;
    if (face) {
        face->removeFromParentAndCleanup(true);
        face = nullptr;
    }
    if (idx == -1) return;
    char name[64];
    std::snprintf(name, sizeof name, "card/%d/card%d.png", tileSet, idx);
    // Without its atlas (a broken data file, or the command-line tool) the tile keeps an empty face,
    // so that a tile has a face exactly when it has a kind; the atlas's own load logged the reason.
    eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    face = frame ? eng::Sprite::createWithSpriteFrame(frame) : eng::Sprite::create();
    if (!face) return;
    face->setPosition(43, 58);
    face->setAnchorPoint(Vec2{0.5f, 0.5f});
    face->setContentSize(eng::Size{kWidth, kHeight});
    addChild(face, 5);
    updateShadow();
}

void Card::setChoice() {
    if (!face) return;
    choiced = true;
    face->stopAllActions();
    face->setRotation(0);
    face->setColor(kSelected);
}

void Card::setChoiceFree(bool highlight) {
    if (!face) return;
    choiced = false;
    setCardColor(highlight);
}

void Card::setCardColor(bool highlight) {
    if (state == 3 || !face) return;
    face->stopAllActions();
    face->setRotation(0);
    if (!highlight && choiced) return;
    face->setColor(boardColor(highlight));
}

Color3B Card::boardColor(bool highlight) const {
    if (highlight) {
        const Color3B base = bChoice() ? kWhite : kBlocked;
        const int dim = std::min(kLayerDimMost, kLayerDim * std::max(0, maxZ - z));
        auto scaled = [&](uint8_t c) { return static_cast<uint8_t>(c * (255 - dim) / 255); };
        return Color3B{scaled(base.r), scaled(base.g), scaled(base.b)};
    }
    if (choiced) return kSelected;
    const int d = maxZ - z;
    int level = d == 0 ? 255 : 225 - 30 * d;
    if (level <= 74) level = 75;
    if (level > 255) level = 255;
    const auto l = static_cast<uint8_t>(level);
    return Color3B{l, l, l};
}

void Card::setHint() {
    if (!face) return;
    face->runAction(eng::Sequence::create(eng::TintTo::create(0.3f, kSelected), eng::TintTo::create(0.3f, kWhite),
                                          eng::TintTo::create(0.3f, kSelected), eng::TintTo::create(0.3f, kWhite)));
}

void Card::choiceFail(const std::vector<Card*>& sides, bool highlight) {
    if (!face) return;
    // A second refusal while the first still runs starts over: the colour it fades back to is the
    // board's, never the blue the face is fading from.
    face->stopAllActions();
    face->setRotation(0);
    face->setColor(kRefused);
    face->runAction(eng::Sequence::create(shake(), eng::TintTo::create(0.1f, boardColor(highlight))));
    for (Card* side : sides)
        if (side) side->neightborsFail();
}

void Card::neightborsFail() {
    if (!face) return;
    face->runAction(shake());
}

void Card::setChoiceOut(const Vec2& target, int dx) {
    if (!face) return;
    choiced = false;
    outCard();
    const Vec2 s = getPosition();
    eng::BezierConfig curve;
    curve.controlPoint_1 = s;
    curve.controlPoint_2 = Vec2{s.x + static_cast<float>(dx), (s.y + target.y) / 2};
    curve.endPosition = target;
    runAction(eng::BezierTo::create(0.4f * flight(), curve));
    setLocalZOrder(900);
    face->runAction(eng::Sequence::create(eng::ScaleTo::create(0.1f, 1.2f), eng::TintTo::create(0.15f, kWhite),
                                          eng::DelayTime::create(0.1f), eng::FadeOut::create(0.1f),
                                          eng::CallFunc::create([this] { cardVisibleFalse(); })));
}

void Card::cardVisibleFalse() { setVisible(false); }

void Card::moveIn() {
    runAction(eng::Sequence::create(eng::DelayTime::create(0.3f * z * flight()), eng::MoveTo::create(0.4f * flight(), v)));
}

void Card::moveOut() {
    runAction(eng::Sequence::create(eng::DelayTime::create(0.3f * z * flight()),
                                    eng::MoveTo::create(0.4f * flight(), offScreenPoint())));
}

void Card::setCardUndo(int rows) {
    if (!face) return;
    // An undo may come while the fly-out still runs: end it here so it cannot hide the tile again.
    stopAllActions();
    face->stopAllActions();
    face->setRotation(0);
    mapRows = rows;
    setVisible(true);
    face->setOpacity(255);
    face->setScale(1.0f);
    setPosition(offScreenPoint());
    runAction(eng::Sequence::create(eng::MoveTo::create(0.5f, v), eng::CallFunc::create([this] { setCardZ(); })));
}

void Card::setCardZ() { setLocalZOrder(drawOrder(x, y, z, mapRows)); }
