#pragma once
// Shared set-up for the engine data tests: files come from tests/data, log lines are captured, and
// every cache is emptied afterwards so tests do not see each other's frames and textures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Font.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

class DataTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FileUtils::getInstance()->reset();
        eng::FileUtils::getInstance()->setDefaultResourceRootPath(std::string(MAHJONG_SOURCE_DIR) + "/tests/data");
        eng::setLogSink([this](const std::string& line) { logs.push_back(line); });
    }
    void TearDown() override {
        eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
        eng::AutoreleasePool::getInstance()->clear();
        eng::Font::purgeCache();                                    // labels keep glyph atlases for the process
        eng::Director::getInstance()->getTextureCache()->removeAllTextures();
        eng::setLogSink(nullptr);
        eng::FileUtils::getInstance()->reset();
    }
    // Lines that begin with `prefix` ("CSLoader", "SpriteFrameCache", ...).
    std::vector<std::string> logsFrom(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& l : logs)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    std::vector<std::string> logs;
};
