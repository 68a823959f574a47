#include <gtest/gtest.h>

#include <string>

#include "DataFixture.h"
#include "engine/render/Label.h"

using namespace eng;

namespace {

// A label's font size is its em size, as in the tools the layouts are drawn with: a full-width
// space (one em in the game font) adds the size to a line's width, and lines sit the font's
// ascent-to-descent (1.448 em in the game font) apart.
class LabelFontTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        FileUtils::getInstance()->setDefaultResourceRootPath(std::string(MAHJONG_SOURCE_DIR) + "/res");
        Label::setRasterScaleOverride(2);
    }
    void TearDown() override {
        Label::setRasterScaleOverride(0);
        DataTest::TearDown();
    }
    static float width(const std::string& text, float size) {
        Label* l = Label::create(text, Label::DEFAULT_FONT, size);
        return l->getContentSize().width;
    }
};

TEST_F(LabelFontTest, FontSizeIsTheEmSize) {
    for (float size : {20.f, 36.f, 50.f}) {
        SCOPED_TRACE(size);
        EXPECT_NEAR(width("\u3000\u3000X", size) - width("X", size), 2 * size, 1.0);
        Label* l = Label::create("A\nB", Label::DEFAULT_FONT, size);
        EXPECT_NEAR(l->getLineHeight(), 1.448f * size, 1.0);
    }
}

}  // namespace
