/*
 * Checks how resource names become bytes: which folder answers first, which names are refused, and
 * what happens to a file that is not there yet. SetUp builds a throwaway tree of real files and
 * links and points the one shared FileUtils at it, so lookups run against the true file system.
 * Because that object is shared, the fixture resets it before and after each of its tests. The
 * last group needs no disk and judges names purely as text.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

namespace fs = std::filesystem;
using eng::FileUtils;

namespace {

// Makes the parent folders first, since a stream does not create them. The stream is a temporary,
// so the file is closed and complete when the call returns.
void writeFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A root with res/, a second search path, and a folder outside both.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep runs that go on side by side out of each other's
        // folders.
        base = fs::temp_directory_path() / ("fileutils-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are used again over time, so a folder left by an interrupted run may have
        // the same name.
        fs::remove_all(base);
        root = base / "root";
        writeFile(root / "res/a.txt", "a in res");
        writeFile(root / "res/sub/b.txt", "b");
        writeFile(root / "res/both.txt", "res wins");
        // `both.txt` exists in three folders with three different texts, so the text read tells
        // which folder won.
        writeFile(root / "both.txt", "root");
        writeFile(root / "c.txt", "c at root");
        writeFile(root / "extra/both.txt", "extra");
        writeFile(root / "res/empty.txt", "");
        writeFile(base / "outside/secret.txt", "secret");
        // The link has an ordinary name inside `res` but leads out of the root; the next one also
        // leaves `res` but stays within the root. Only the target tells them apart.
        fs::create_symlink(base / "outside/secret.txt", root / "res/leak.txt");
        fs::create_symlink(root / "c.txt", root / "res/alias.txt");
        fu = FileUtils::getInstance();
        // Drops whatever an earlier user of the shared object set, before this tree's root and
        // search path are put in.
        fu->reset();
        fu->setDefaultResourceRootPath(root.string());
        fu->addSearchPath("res");
        eng::setLogSink([this](const std::string& line) { logs.push_back(line); });
    }
    // The sink holds `this`, so it must be removed before the fixture is destroyed, or a later log
    // line would write into a dead object.
    void TearDown() override {
        eng::setLogSink(nullptr);
        fu->reset();
        fs::remove_all(base);
    }

    fs::path base, root;
    FileUtils* fu = nullptr;
    std::vector<std::string> logs;
};

TEST_F(FileUtilsTest, LooksInSearchPathsThenRoot) {
    EXPECT_EQ(fu->getStringFromFile("a.txt"), "a in res");
    EXPECT_EQ(fu->getStringFromFile("sub/b.txt"), "b");
    EXPECT_EQ(fu->getStringFromFile("c.txt"), "c at root");
    EXPECT_EQ(fu->getStringFromFile("both.txt"), "res wins");
    EXPECT_EQ(fu->getStringFromFile("res/a.txt"), "a in res");           // through the root
    fu->addSearchPath("res");                                            // a repeat is ignored
    EXPECT_EQ(fu->getSearchPaths(), std::vector<std::string>{"res"});

    // Replaces the whole list, and its order is the order of search: `extra` now comes before
    // `res`, so the third copy of the file wins.
    fu->setSearchPaths({"extra", "res"});
    EXPECT_EQ(fu->getStringFromFile("both.txt"), "extra");
    EXPECT_TRUE(logs.empty());
}

TEST_F(FileUtilsTest, MissingIsNullAndEmptyIsNot) {
    // A missing file and an empty one both have no bytes, so callers must ask `isNull` and not
    // look at the size to tell them apart.
    eng::Data missing = fu->getDataFromFile("nope.txt");
    EXPECT_TRUE(missing.isNull());
    EXPECT_FALSE(fu->isFileExist("nope.txt"));
    EXPECT_EQ(fu->fullPathForFilename("nope.txt"), "");
    eng::Data empty = fu->getDataFromFile("empty.txt");
    EXPECT_FALSE(empty.isNull());
    EXPECT_EQ(empty.getSize(), 0u);
    EXPECT_TRUE(fu->isFileExist("sub/b.txt"));
    EXPECT_FALSE(fu->isFileExist("sub"));                                // a folder is not a file
    // The answer is a resolved path, so the expected root is resolved too; the temporary folder
    // may itself be reached through a link.
    EXPECT_EQ(fu->fullPathForFilename("a.txt"), fs::canonical(root).string() + "/res/a.txt");
}

TEST_F(FileUtilsTest, RefusesNamesThatLeaveTheRoots) {
    const std::string inside = (root / "c.txt").string();
    // Most are judged by their form alone: `res/../c.txt` would end at a file within the root and
    // is still refused for its `..`. `leak.txt` has a plain form and is refused for where its link
    // leads.
    const char* bad[] = {"../outside/secret.txt", "res/../c.txt", "sub/../../c.txt", "/etc/passwd",
                         "./a.txt", "sub//b.txt", "leak.txt", ""};
    // Adds an absolute path to a file that does exist within the root: being inside does not
    // excuse an absolute name.
    for (const char* name : {bad[0], bad[1], bad[2], bad[3], bad[4], bad[5], bad[6], bad[7], inside.c_str()}) {
        logs.clear();
        EXPECT_TRUE(fu->getDataFromFile(name).isNull()) << name;
        // One line per refusal sets these apart from a name that is merely missing, since both
        // give null data.
        EXPECT_EQ(logs.size(), 1u) << name;
        if (!logs.empty()) {
            EXPECT_NE(logs[0].find("refused"), std::string::npos) << logs[0];
        }
    }
    // A link that stays inside the roots is fine.
    logs.clear();
    EXPECT_EQ(fu->getStringFromFile("alias.txt"), "c at root");
    EXPECT_TRUE(logs.empty());
}

TEST_F(FileUtilsTest, ALateFileIsAskedForOnceMissingAndReadWhenItArrives) {
    std::vector<std::string> asked;
    // Stands in for a source that fetches files on demand. Returning true means the file has now
    // been put in place, so the lookup is worth repeating; false leaves the name missing.
    fu->setLateFileSource([&](const std::string& name) {
        asked.push_back(name);
        if (name != "late/tiles.png") return false;         // only what the page will fetch
        writeFile(root / "res/late/tiles.png", "tiles");
        return true;
    });
    EXPECT_EQ(fu->getStringFromFile("a.txt"), "a in res");
    EXPECT_TRUE(asked.empty()) << "files already there are not asked for";
    EXPECT_EQ(fu->getStringFromFile("late/tiles.png"), "tiles");
    // The source is asked, says no, and the result is an ordinary missing file.
    EXPECT_TRUE(fu->getDataFromFile("never.png").isNull());
    EXPECT_TRUE(fu->getDataFromFile("../outside/secret.txt").isNull());
    EXPECT_TRUE(fu->getDataFromFile("leak.txt").isNull());
    // By now the file is on disk and is found directly, which is why its name appears only once in
    // `asked`.
    EXPECT_EQ(fu->getStringFromFile("late/tiles.png"), "tiles");
    EXPECT_EQ(asked, (std::vector<std::string>{"late/tiles.png", "never.png"})) << "refused names are never fetched";
}

TEST_F(FileUtilsTest, DefaultRootComesFromTheEnvironment) {
    ::setenv("MAHJONG_RES_ROOT", (base / "outside").c_str(), 1);
    // The variable is unset straight after this call, yet its folder stays the root, so `reset`
    // must be the moment the environment is read.
    fu->reset();
    ::unsetenv("MAHJONG_RES_ROOT");
    EXPECT_EQ(fu->getDefaultResourceRootPath(), fs::canonical(base / "outside").string() + "/");
    // No search path has been added since the reset, so the file is found directly under the new
    // root.
    EXPECT_EQ(fu->getStringFromFile("secret.txt"), "secret");
    fu->reset();
#ifdef MAHJONG_SOURCE_DIR
    // Without the variable: the source folder, which holds res/.
    EXPECT_EQ(fu->getDefaultResourceRootPath(), fs::canonical(MAHJONG_SOURCE_DIR).string() + "/");
#endif
}

TEST(FileUtilsNames, DirectoryAndSafety) {
    // The slash is kept so that a file name can be appended directly, and a name with no folder
    // gives an empty string, which can be prefixed just the same.
    EXPECT_EQ(FileUtils::directoryOf("card/card1.plist"), "card/");
    EXPECT_EQ(FileUtils::directoryOf("a/b/c.png"), "a/b/");
    EXPECT_EQ(FileUtils::directoryOf("c.png"), "");
    EXPECT_TRUE(FileUtils::isSafeRelativeName("img/a.png"));
    // Two dots count only when they are a whole part of the path; inside a file name they are
    // plain characters.
    EXPECT_TRUE(FileUtils::isSafeRelativeName("a..b.png"));
    EXPECT_FALSE(FileUtils::isSafeRelativeName("img/"));
    // The length is given because a string built from the bare literal would end at the NUL and
    // hold only `a`.
    EXPECT_FALSE(FileUtils::isSafeRelativeName(std::string("a\0b", 3)));
}

}  // namespace
