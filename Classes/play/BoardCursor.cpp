/*
 * Turns cursor keys into moves of one remembered tile index and shows it with an outline sprite. A
 * key first settles that index against the board as it stands, then picks a target that moveTo
 * stores; place makes and attaches the outline when needed, and track copies the card's position
 * onto it. While the cursor shows, a scheduled callback repeats track; hide stops the callback but
 * keeps the index, so the next key resumes from there.
 */
#include "BoardCursor.h"

#include "Card.h"
#include "Cursor.h"
#include "GamePlay.h"
#include "engine/scene/Sprite.h"

using K = eng::EventKeyboard::KeyCode;
namespace cursor = board::cursor;

BoardCursor::~BoardCursor() {
    // Balances the single retain made in place() when the sprite is first created.
    if (outline_) outline_->release();
}

bool BoardCursor::key(GamePlay& game, K code, bool shift) {
    if (code != K::KEY_LEFT_ARROW && code != K::KEY_RIGHT_ARROW && code != K::KEY_UP_ARROW &&
        code != K::KEY_DOWN_ARROW && code != K::KEY_HOME && code != K::KEY_END && code != K::KEY_TAB &&
        code != K::KEY_ENTER)
        return false;
    // The key still counts as handled here, so the caller gets true although nothing moves.
    if (!game.isBuilt() || game.isCleared()) return true;
    const board::Board& b = game.model().board();
    if (!visible_) {
        // the first key shows the cursor where it was (the first free tile at the start); Home and
        // End go where they say at once
        visible_ = true;
        int at = cursor::settle(b, tile_);
        if (code == K::KEY_HOME) at = cursor::firstFree(b);
        if (code == K::KEY_END) at = cursor::lastFree(b);
        moveTo(game, at);
        return true;
    }
    tile_ = cursor::settle(b, tile_);
    int to = tile_;
    switch (code) {
    case K::KEY_LEFT_ARROW: to = cursor::step(b, tile_, -1, 0); break;
    case K::KEY_RIGHT_ARROW: to = cursor::step(b, tile_, 1, 0); break;
    case K::KEY_UP_ARROW: to = cursor::step(b, tile_, 0, 1); break;
    case K::KEY_DOWN_ARROW: to = cursor::step(b, tile_, 0, -1); break;
    case K::KEY_HOME: to = cursor::firstFree(b); break;
    case K::KEY_END: to = cursor::lastFree(b); break;
    case K::KEY_TAB: to = cursor::nextFree(b, tile_, !shift); break;
    case K::KEY_ENTER:
        // Reached only when the cursor was already showing: a first Enter just reveals it and
        // returns above, so no unmarked tile gets pressed.
        if (tile_ >= 0) game.pressTile(tile_);
        place(game);
        return true;
    default: break;
    }
    moveTo(game, to);
    return true;
}

void BoardCursor::hide(GamePlay& game) {
    visible_ = false;
    if (outline_) outline_->setVisible(false);
    if (tracking_) game.unschedule("boardCursor");
    tracking_ = false;
}

void BoardCursor::follow(GamePlay& game) {
    if (!game.isBuilt()) return;
    // Settles even while hidden, which keeps the index current for the next key; place then
    // returns before making a sprite.
    tile_ = cursor::settle(game.model().board(), tile_);
    place(game);
}

void BoardCursor::moveTo(GamePlay& game, int tile) {
    // A negative target means there is nowhere to go, and the old tile stays marked.
    if (tile >= 0) tile_ = tile;
    place(game);
    game.cursorMoved();
}

void BoardCursor::place(GamePlay& game) {
    if (!visible_ || tile_ < 0 || static_cast<size_t>(tile_) >= game.tiles.size()) {
        if (outline_) outline_->setVisible(false);
        return;
    }
    if (!outline_) {
        outline_ = eng::Sprite::create("img/board_cursor.png");
        if (!outline_) {
            outline_ = eng::Sprite::create();   // without its picture the cursor still works, unseen
            outline_->setContentSize(eng::Size{Card::kWidth, Card::kHeight});
        }
        outline_->retain();
        outline_->setAnchorPoint(eng::Vec2{0.5f, 0.5f});
        outline_->setName("boardCursor");
    }
    // The outline moves over when the game has a different board node; the retain above keeps it
    // alive between the two parents.
    if (outline_->getParent() != game.boardNode && game.boardNode) {
        outline_->removeFromParentAndCleanup(false);
        // above every tile (its neighbours must not hide its rim) and below the flying pairs
        game.boardNode->addChild(outline_, 850);
    }
    if (!tracking_) {
        // while it shows, the outline follows its tile's flights frame by frame
        tracking_ = true;
        game.schedule([this, &game](float) { track(game); }, 0, "boardCursor");
    }
    track(game);
}

void BoardCursor::track(GamePlay& game) {
    if (!outline_) return;
    if (!visible_ || tile_ < 0 || static_cast<size_t>(tile_) >= game.tiles.size()) {
        outline_->setVisible(false);
        return;
    }
    const Card* card = game.tiles.at(static_cast<size_t>(tile_));
    outline_->setPosition(card->getPosition());
    // State 3 hides only the sprite, not the cursor: visible_ stays set, so the outline returns on
    // the next frame after the card leaves that state.
    outline_->setVisible(card->isVisible() && card->state != 3);
}
