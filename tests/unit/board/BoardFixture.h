#pragma once
// A board built from a small map made in the test, on a running scene under the headless driver,
// with the kinds set by the test instead of the deal. Log lines are captured; the settings store is
// an empty one in memory; every board is dealt from a given deal number, so every run deals the same.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Card.h"
#include "GameData.h"
#include "GamePlay.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/platform/headless/HeadlessDriver.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

struct GridTile {
    int x, y, z;
};

// Bytes of a level map: W, H, the unused word, L, then the layers.
inline std::vector<uint8_t> mapBytes(int w, int h, const std::vector<GridTile>& tiles, int layers = -1,
                                     int unused = 0) {
    if (layers < 0) {
        layers = 0;
        for (const GridTile& t : tiles) layers = std::max(layers, t.z + 1);
    }
    std::vector<uint8_t> out(16 + static_cast<size_t>(w) * h * layers, 0);
    const int header[4] = {w, h, unused, layers};
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<uint8_t>(static_cast<uint32_t>(header[i]) >> (8 * b));
    for (const GridTile& t : tiles) out[16 + static_cast<size_t>(t.z) * w * h + t.y * w + t.x] = 1;
    return out;
}

// Records the board's calls in order.
struct RecordingDelegate : GamePlayDelegate {
    void gameClear_delegate() override { calls.push_back("clear"); }
    void timeUp_delegate() override { calls.push_back("timeUp"); }
    std::vector<std::string> calls;
};

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::UserDefault::setStorage(std::make_unique<eng::MemoryStorage>());
        eng::FileUtils::getInstance()->reset();
        eng::FileUtils::getInstance()->setDefaultResourceRootPath(std::string(MAHJONG_SOURCE_DIR) + "/tests/data");
        eng::setLogSink([this](const std::string& line) { logs.push_back(line); });
        GameData* data = GameData::getInstance();
        data->autoZoom = true;
        data->screenSize = eng::Size{1024, 768};
        data->roundIndex = data->stageIndex = data->tileIndex = 0;
        scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override {
        if (board) board->removeFromParentAndCleanup(true);
        board = nullptr;
        driver.step();
        eng::AutoreleasePool::getInstance()->clear();
        eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
        eng::setLogSink(nullptr);
        eng::FileUtils::getInstance()->reset();
    }

    // Builds and deals the board of these tiles on a w x h grid; the deal's timers run on the scene.
    GamePlay* build(int w, int h, const std::vector<GridTile>& tiles) {
        const std::vector<uint8_t> bytes = mapBytes(w, h, tiles);
        return buildBytes(bytes);
    }
    // The play's deal number is `deal`.
    GamePlay* buildBytes(const std::vector<uint8_t>& bytes, const std::string& name = "test.map", long deal = 1) {
        board::PlaySetup setup;
        setup.deal = deal;
        board = GamePlay::createLayer(setup);
        board->createBoardNode();
        board->buildBoard(bytes.data(), bytes.size(), name);
        board->setDelegate(&delegate);
        scene->addChild(board);
        return board;
    }
    // Gives the tiles these pictures in `cards` order (the model's kinds follow from the
    // pictures), shows them, and lets the deal's flight end so that touches count.
    void setPictures(const std::vector<int>& pictures, bool wait = true) {
        ASSERT_EQ(pictures.size(), board->cards.size());
        size_t i = 0;
        for (int idx : pictures) board->model().board().setPicture(board->cards[i++]->tile, idx);
        board->refreshFaces();
        if (wait) settle();
    }
    void settle(double seconds = 3) { driver.advance(seconds); }

    Card* at(int x, int y, int z = 0) const {
        for (Card* c : board->cards)
            if (c->x == x && c->y == y && c->z == z) return c;
        return nullptr;
    }
    // The tile's centre in the board layer's coordinates, where touches arrive.
    eng::Vec2 centre(const Card* c) const { return board->boardNode->convertToWorldSpace(c->getV()); }
    void touch(const Card* c) { board->touchDown(centre(c)); }
    int indexOf(const Card* c) const {
        for (size_t i = 0; i < board->cards.size(); ++i)
            if (board->cards[i] == c) return static_cast<int>(i);
        return -1;
    }
    std::vector<std::string> logsContaining(const std::string& part) const {
        std::vector<std::string> out;
        for (const auto& l : logs)
            if (l.find(part) != std::string::npos) out.push_back(l);
        return out;
    }

    eng::testing::HeadlessDriver driver{eng::Size(1024, 768)};
    eng::Scene* scene = nullptr;
    GamePlay* board = nullptr;
    RecordingDelegate delegate;
    std::vector<std::string> logs;
};

