/*
 * Checks that CSLoader turns JSON layouts into node trees and timelines, from files under the
 * resource root and from text passed in directly. A load counts as clean only when the result is
 * not null and logsFrom("CSLoader") is empty, so the tests check the returned pointer and the log
 * together. Good layouts are compared with the values they declare, while broken ones must give
 * null and one message that leads to the fault. The log collects over a whole test, so loops clear
 * it before each load. The last two tests move the resource root before they load anything.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DataFixture.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ActionTimeline.h"
#include "engine/ui/Button.h"
#include "engine/ui/CSLoader.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"

using namespace eng;
using namespace eng::ui;

// The expected values mirror csb/example.csb and the layout it includes, so a change to either
// needs a change here.
TEST_F(DataTest, LoadsTheDocumentedExample) {
    Node* root = CSLoader::createNode("csb/example.csb");
    // A fatal check, because the lines below dereference root; an EXPECT would carry on with a
    // null pointer.
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(logsFrom("CSLoader").empty());
    EXPECT_EQ(root->getName(), "root");
    EXPECT_EQ(root->getContentSize().width, 1024);
    EXPECT_EQ(root->getAnchorPoint(), Vec2(0, 0));
    // The included layout counts as one child, ndTheme; its own nodes are looked up below it, not
    // in root.
    EXPECT_EQ(root->getChildrenCount(), 5u);

    // The cast gives null both when the child is missing and when it has another type, so the
    // single check below covers both.
    auto* bg = dynamic_cast<Sprite*>(root->getChildByName("bg"));
    ASSERT_NE(bg, nullptr);
    // Compares pointers: the sprite must use the very frame object that the cache returns for that
    // name.
    EXPECT_EQ(bg->getSpriteFrame(), SpriteFrameCache::getInstance()->getSpriteFrameByName("img/panel.png"));
    EXPECT_EQ(bg->getPosition(), Vec2(512, 384));
    EXPECT_EQ(bg->getAnchorPoint(), Vec2(0.5f, 0.5f));

    auto* btn = dynamic_cast<Button*>(root->getChildByName("btnStart"));
    ASSERT_NE(btn, nullptr);
    EXPECT_EQ(btn->getContentSize().width, 300);
    EXPECT_EQ(btn->getContentSize().height, 100);
    EXPECT_EQ(btn->getTitleText(), "Start");
    EXPECT_EQ(btn->getShownState(), Button::State::Normal);

    auto* txt = dynamic_cast<Text*>(root->getChildByName("txtTime"));
    ASSERT_NE(txt, nullptr);
    EXPECT_EQ(txt->getString(), "120");
    EXPECT_EQ(txt->getFontSize(), 32);
    EXPECT_EQ(txt->getTextColor(), Color3B(60, 40, 20));
    EXPECT_EQ(txt->getTextHorizontalAlignment(), TextHAlign::CENTER);

    // The included layout's root takes the ProjectNode's name and position.
    Node* theme = root->getChildByName("ndTheme");
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->getPosition(), Vec2(300, 400));
    EXPECT_EQ(theme->getContentSize().width, 200);
    auto* cb = dynamic_cast<CheckBox*>(theme->getChildByName("cbOn"));
    ASSERT_NE(cb, nullptr);
    EXPECT_TRUE(cb->isSelected());
    EXPECT_NE(theme->getChildByName("txtName"), nullptr);

    // The timeline comes from a separate call on the same file and is checked through its own
    // data.
    ActionTimeline* tl = CSLoader::createTimeline("csb/example.csb");
    ASSERT_NE(tl, nullptr);
    EXPECT_EQ(tl->getDuration(), 3);
    EXPECT_EQ(tl->getData().tracks.size(), 2u);
}

// Builds each node type except ProjectNode, which the example covers. The first child sets all the
// common keys, the others the keys of their own type. The second argument of the call is the
// layout's name, not a file to read.
TEST_F(DataTest, EveryNodeTypeAndCommonKey) {
    const char* text = R"({"atlases": ["img/ui.plist"], "root": {"type": "Node", "children": [
        {"type": "Node", "name": "nd", "tag": 7, "position": [1, 2], "anchor": [0.25, 0.75], "size": [10, 20],
         "scale": [2, 3], "rotation": 45, "opacity": 128, "color": [1, 2, 3], "visible": false, "z": -2},
        {"type": "Sprite", "name": "file", "image": "img/plain.png"},
        {"type": "ImageView", "name": "img", "image": "img/btn.png", "imageType": "frame", "scale": 0.5},
        {"type": "LoadingBar", "name": "bar", "image": "img/bar.png", "imageType": "frame", "percent": 40, "direction": "right"},
        {"type": "CheckBox", "name": "cb", "background": "img/cb_bg.png", "cross": "img/cb_cross.png", "imageType": "frame"},
        {"type": "Button", "name": "btn", "normal": "img/btn.png", "pressed": "img/btn_on.png", "disabled": "img/btn_off.png",
         "imageType": "frame"},
        {"type": "Text", "name": "txt", "text": "a b c", "wrap": true, "size": [50, 40], "vAlign": "bottom"}
    ]}})";
    Node* root = CSLoader::createNodeFromText(text, "csb/all.csb");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(logsFrom("CSLoader").empty());
    Node* nd = root->getChildByName("nd");
    ASSERT_NE(nd, nullptr);
    EXPECT_EQ(nd->getTag(), 7);
    EXPECT_EQ(nd->getPosition(), Vec2(1, 2));
    // Exact comparison works here because 0.25, 0.75 and 0.5 have exact binary floating-point
    // forms.
    EXPECT_EQ(nd->getAnchorPoint(), Vec2(0.25f, 0.75f));
    EXPECT_EQ(nd->getContentSize().height, 20);
    EXPECT_EQ(nd->getScaleX(), 2);
    EXPECT_EQ(nd->getScaleY(), 3);
    EXPECT_EQ(nd->getRotation(), 45);
    EXPECT_EQ(nd->getOpacity(), 128);
    EXPECT_EQ(nd->getColor(), Color3B(1, 2, 3));
    EXPECT_FALSE(nd->isVisible());
    EXPECT_EQ(nd->getLocalZOrder(), -2);
    EXPECT_EQ(root->getChildren().front(), nd);                          // z -2 sorts first

    auto* file = dynamic_cast<Sprite*>(root->getChildByName("file"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getContentSize().width, 4);
    auto* img = root->getChildByName("img");
    ASSERT_NE(img, nullptr);
    // The scale of 0.5 stays separate from the content size, which keeps the picture's full width
    // of 16.
    EXPECT_EQ(img->getContentSize().width, 16);
    EXPECT_EQ(img->getScale(), 0.5f);
    auto* bar = dynamic_cast<LoadingBar*>(root->getChildByName("bar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getPercent(), 40);
    EXPECT_EQ(bar->getDirection(), LoadingBar::Direction::RIGHT);
    auto* cb = dynamic_cast<CheckBox*>(root->getChildByName("cb"));
    ASSERT_NE(cb, nullptr);
    // The layout has no key for the selected state, so the box starts unselected.
    EXPECT_FALSE(cb->isSelected());
    auto* txt = dynamic_cast<Text*>(root->getChildByName("txt"));
    ASSERT_NE(txt, nullptr);
    // With wrapping on and a size given, the text keeps the width of 50 from the layout instead of
    // shrinking to fit "a b c".
    EXPECT_EQ(txt->getContentSize().width, 50);
    EXPECT_EQ(txt->getTextVerticalAlignment(), TextVAlign::BOTTOM);
}

// A picture that cannot be found is not a layout error: the nodes are still built. Each of the two
// sprites, one using an atlas frame and one a plain file, adds one log line, and neither line
// comes from CSLoader.
TEST_F(DataTest, MissingPicturesOnlyLog) {
    Node* root = CSLoader::createNodeFromText(
        R"({"root": {"type": "Node", "children": [{"type": "Sprite", "name": "s", "image": "img/gone.png", "imageType": "frame"},
            {"type": "Sprite", "name": "f", "image": "img/gone.png"}]}})", "csb/m.csb");
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->getChildByName("s"), nullptr);
    EXPECT_NE(root->getChildByName("f"), nullptr);
    EXPECT_EQ(logs.size(), 2u);
    EXPECT_TRUE(logsFrom("CSLoader").empty());
}

// Each row holds one fault and the part of the message that must describe it. Nodes are named by
// their path, with the child index standing in for a missing name: "#0/#1" is the second child of
// an unnamed root, while "root/btnX" uses names. Key order is checked between neighbours, so frame
// 2 after frame 3 is reported at keys[1].
TEST_F(DataTest, BrokenLayoutsNameTheFileAndTheNode) {
    struct Case { const char* name; std::string text; const char* message; } cases[] = {
        {"not json", "{\"root\": ", "JSON syntax error at byte"},
        {"not an object", "[1]", "not a JSON object"},
        {"no root", "{}", "no \"root\""},
        {"unknown top key", R"({"root": {"type": "Node"}, "extra": 1})", "unknown key \"extra\""},
        {"version 2", R"({"version": 2, "root": {"type": "Node"}})", "\"version\" must be 1"},
        {"misspelt key", R"({"root": {"type": "Node", "name": "root", "children": [{"type": "Button", "name": "btnX", "positon": [1, 2]}]}})",
         "root/btnX: unknown key \"positon\" for a Button"},
        {"key of another type", R"({"root": {"type": "Sprite", "text": "x"}})", "#0: unknown key \"text\" for a Sprite"},
        {"unknown type", R"({"root": {"type": "Node", "children": [{"type": "Node"}, {"type": "Slider"}]}})",
         "#0/#1: unknown node type \"Slider\""},
        {"no type", R"({"root": {"name": "r"}})", "r: no \"type\""},
        {"position text", R"({"root": {"type": "Node", "position": "1,2"}})", "\"position\" must be [x, y]"},
        {"position short", R"({"root": {"type": "Node", "position": [1]}})", "\"position\" must be [x, y]"},
        {"opacity 300", R"({"root": {"type": "Node", "opacity": 300}})", "\"opacity\" must be 0..255"},
        {"colour float", R"({"root": {"type": "Node", "color": [1, 2, 3.5]}})", "\"color\""},
        {"negative size", R"({"root": {"type": "Node", "size": [-1, 2]}})", "\"size\""},
        {"visible text", R"({"root": {"type": "Node", "visible": "yes"}})", "\"visible\" must be true or false"},
        {"bad imageType", R"({"root": {"type": "Sprite", "image": "a.png", "imageType": "atlas"}})", "\"imageType\""},
        {"bad hAlign", R"({"root": {"type": "Text", "hAlign": "middle"}})", "\"hAlign\""},
        {"bad percent", R"({"root": {"type": "LoadingBar", "percent": 101}})", "\"percent\""},
        {"title key", R"({"root": {"type": "Button", "title": {"txt": "a"}}})", "#0/title: unknown key \"txt\""},
        {"children object", R"({"root": {"type": "Node", "children": {}}})", "\"children\" must be an array"},
        {"escaping project", R"({"root": {"type": "ProjectNode", "file": "../x.csb"}})", "\"file\""},
        {"missing project", R"({"root": {"type": "ProjectNode", "name": "p", "file": "csb/none.csb"}})", "p: layout csb/none.csb not found"},
        {"atlas name", R"({"atlases": ["/etc/x.plist"], "root": {"type": "Node"}})", "\"atlases\""},
        {"timeline key", R"({"root": {"type": "Node"}, "timeline": {"duration": 1, "loop": true}})", "timeline: unknown key \"loop\""},
        {"timeline property", R"({"root": {"type": "Node"}, "timeline": {"duration": 1, "tracks": [{"node": "", "property": "size", "keys": []}]}})",
         "timeline/tracks[0]: \"property\""},
        {"key order", R"({"root": {"type": "Node"}, "timeline": {"duration": 5, "tracks": [{"node": "", "property": "rotation",
            "keys": [{"frame": 3, "value": 1}, {"frame": 2, "value": 2}]}]}})", "timeline/tracks[0]/keys[1]: keys must come in increasing frame order"},
        {"key past end", R"({"root": {"type": "Node"}, "timeline": {"duration": 2, "tracks": [{"node": "", "property": "rotation",
            "keys": [{"frame": 3, "value": 1}]}]}})", "\"frame\" must be a frame number"},
        {"key value", R"({"root": {"type": "Node"}, "timeline": {"duration": 2, "tracks": [{"node": "", "property": "visible",
            "keys": [{"frame": 0, "value": 1}]}]}})", "bad \"value\""},
    };
    for (const auto& c : cases) {
        // Lines from the previous row would otherwise break the count of exactly one.
        logs.clear();
        EXPECT_EQ(CSLoader::createNodeFromText(c.text, "csb/bad.csb"), nullptr) << c.name;
        const auto lines = logsFrom("CSLoader");
        ASSERT_EQ(lines.size(), 1u) << c.name;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(lines[0].rfind("CSLoader: csb/bad.csb: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.message), std::string::npos) << c.name << ": " << lines[0];
        std::string error;
        // Validation must reject the text of every row but "missing project". That text is well
        // formed and fails only when the included file is looked up, so either result is accepted
        // for it.
        EXPECT_FALSE(CSLoader::validate(c.text, &error) && std::string(c.name) != "missing project") << c.name;
    }
    // A broken file gives no timeline either.
    logs.clear();
    // Row 5 is the misspelt key. Its fault lies in the node tree, yet the timeline is refused as
    // well. The index is fixed, so a row inserted above it would select another case.
    EXPECT_EQ(CSLoader::createTimelineFromText(cases[5].text, "csb/bad.csb"), nullptr);
    EXPECT_EQ(logsFrom("CSLoader").size(), 1u);
    EXPECT_EQ(CSLoader::createNode("csb/none.csb"), nullptr);
}

// The layouts a and b include each other, so loading a leads through b back to a. The loader must
// notice this, return null for the whole layout and log it once; following the includes blindly
// would never end.
TEST_F(DataTest, LayoutThatIncludesItselfIsRefused) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("csloader-" + std::to_string(::getpid()));
    fs::create_directories(dir / "csb");
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before the loader opens it.
    std::ofstream(dir / "csb/a.csb") << R"({"root": {"type": "Node", "children": [{"type": "ProjectNode", "name": "b", "file": "csb/b.csb"}]}})";
    std::ofstream(dir / "csb/b.csb") << R"({"root": {"type": "Node", "children": [{"type": "ProjectNode", "name": "a", "file": "csb/a.csb"}]}})";
    // Names such as "csb/b.csb" are resolved from the resource root, so the root must point to the
    // directory that holds both files.
    FileUtils::getInstance()->setDefaultResourceRootPath(dir.string());
    EXPECT_EQ(CSLoader::createNode("csb/a.csb"), nullptr);
    const auto lines = logsFrom("CSLoader");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("includes itself"), std::string::npos) << lines[0];
    fs::remove_all(dir);
}

TEST_F(DataTest, GameLayoutsLoad) {
    // Every layout the game ships must load without a loader error.
    namespace fs = std::filesystem;
    const fs::path res = fs::path(MAHJONG_SOURCE_DIR) / "res";
    // A source tree without layouts skips the test instead of failing it.
    if (!fs::exists(res / "csb")) GTEST_SKIP() << "no layouts in res/ yet";
    FileUtils::getInstance()->setDefaultResourceRootPath(MAHJONG_SOURCE_DIR);
    // With res as a search path, the names can start at "csb/", the same form the layouts use for
    // their includes.
    FileUtils::getInstance()->addSearchPath("res");
    int loaded = 0;
    for (const auto& e : fs::directory_iterator(res / "csb")) {
        if (e.path().extension() != ".csb") continue;
        logs.clear();
        const std::string name = "csb/" + e.path().filename().string();
        EXPECT_NE(CSLoader::createNode(name), nullptr) << name;
        // Every layout must yield a timeline object too, not just a node tree.
        EXPECT_NE(CSLoader::createTimeline(name), nullptr) << name;
        // The streamed part is evaluated only when the check fails, that is, when there is at
        // least one line, so front() is not called on an empty list.
        EXPECT_TRUE(logsFrom("CSLoader").empty()) << logsFrom("CSLoader").front();
        ++loaded;
        // No frame loop runs here to empty the pool, so it is cleared after each file to keep the
        // objects of all layouts from piling up.
        AutoreleasePool::getInstance()->clear();
    }
    // Without this, a directory holding no .csb file would pass with nothing checked.
    EXPECT_GT(loaded, 0);
}
