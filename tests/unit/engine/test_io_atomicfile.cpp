// The whole-file replacement every store goes through, with the disk made to fail at each step.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/DiskFixture.h"
#include "engine/core/Log.h"
#include "engine/io/AtomicFile.h"

namespace fs = std::filesystem;
using eng::SaveStep;

namespace {

// `dir` and `logs`, used throughout, come from the shared disk fixture; the name passed up belongs
// to this group of tests.
class AtomicFileTest : public DiskTest {
protected:
    AtomicFileTest() : DiskTest("atomicfile") {}
};

TEST_F(AtomicFileTest, ReplacesTheFileAndMakesTheFolders) {
    const fs::path file = dir / "a" / "b" / "store.txt";
    std::vector<SaveStep> steps;
    // The hook is asked at each step of a save and its return value is the errno to fail with.
    // Returning 0 lets the step run, so this one only watches.
    eng::setSaveFaultForTesting([&steps](SaveStep s) { steps.push_back(s); return 0; });
    ASSERT_TRUE(eng::saveFileAtomically(file.string(), "one", "test"));
    ASSERT_TRUE(eng::saveFileAtomically(file.string(), "two", "test"));
    EXPECT_EQ(readAll(file), "two");
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    EXPECT_TRUE(logs.empty());
    // the file is synced before the rename and the folder after it, on every save
    const std::vector<SaveStep> once = {SaveStep::Open, SaveStep::Write, SaveStep::SyncFile, SaveStep::Close,
                                        SaveStep::Rename, SaveStep::SyncFolder};
    // Six steps per save, twelve in all: the save that had to make the folders goes through the
    // same steps as the one that replaced a file. Syncing before the rename matters because a
    // power cut could otherwise leave the final name on a file whose bytes never reached the disk.
    std::vector<SaveStep> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(steps, twice);
}

// A failure at any step before the rename keeps the old file, leaves no temporary file and logs the
// system's own reason for that step (a failed close once logged "Success": errno of the step before).
TEST_F(AtomicFileTest, AFailingStepKeepsTheOldFileAndNamesTheReason) {
    const fs::path file = dir / "store.txt";
    struct Case { SaveStep step; int err; const char* words; };
    const Case cases[] = {
        {SaveStep::Open, EACCES, "cannot create"},
        {SaveStep::Write, ENOSPC, "cannot write"},      // a full disk
        {SaveStep::SyncFile, EIO, "cannot sync"},
        {SaveStep::Close, EIO, "cannot close"},
        {SaveStep::Rename, EXDEV, "cannot rename"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::strerror(c.err));
        // The hook of the previous case is still set and would fail this save too, so it is taken
        // off before the old content is put in place.
        eng::setSaveFaultForTesting(nullptr);
        ASSERT_TRUE(eng::saveFileAtomically(file.string(), "old", "test"));
        // Emptied here so that the single line expected below can only come from the failing save.
        logs.clear();
        eng::setSaveFaultForTesting([&c](SaveStep s) { return s == c.step ? c.err : 0; });
        EXPECT_FALSE(eng::saveFileAtomically(file.string(), "new", "test"));
        EXPECT_EQ(readAll(file), "old");
        EXPECT_FALSE(fs::exists(file.string() + ".tmp")) << "no empty or half temporary file is left";
        ASSERT_EQ(logs.size(), 1u);
        // `rfind` with position 0 matches only at the start, so the line must open with the
        // caller's tag and the step, as in `test: cannot write`.
        EXPECT_EQ(logs[0].rfind("test: " + std::string(c.words), 0), 0u) << logs[0];
        EXPECT_NE(logs[0].find(file.string()), std::string::npos) << logs[0];
        EXPECT_NE(logs[0].find(std::strerror(c.err)), std::string::npos) << logs[0];
        EXPECT_EQ(logs[0].find("Success"), std::string::npos) << logs[0];
    }
}

TEST_F(AtomicFileTest, AFileForASecretIsThePlayersAlone) {
    const fs::path file = dir / "secret.json";
    fs::create_directories(dir);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its permissions are changed.
    std::ofstream(file.string() + ".tmp") << "left by a crash";
    // The mode given when a file is opened counts only if the file is created then. A leftover
    // open to everybody would pass its permissions on to the secret unless the save deals with it.
    fs::permissions(file.string() + ".tmp", fs::perms::all);
    ASSERT_TRUE(eng::saveFileAtomically(file.string(), "token", "test", 0600));
    // The mask drops any special bits, leaving the nine ordinary ones, which must be exactly 0600.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(readAll(file), "token");
}

TEST_F(AtomicFileTest, AFolderThatCannotBeSyncedIsLogged) {
    const fs::path file = dir / "store.txt";
    // This step comes after the rename, when the old file is already replaced, so the save reports
    // success and the trouble appears only in the log.
    eng::setSaveFaultForTesting([](SaveStep s) { return s == SaveStep::SyncFolder ? EIO : 0; });
    EXPECT_TRUE(eng::saveFileAtomically(file.string(), "new", "test")) << "the new file is in place";
    EXPECT_EQ(readAll(file), "new");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("cannot sync the folder " + dir.string()), std::string::npos) << logs[0];
    EXPECT_NE(logs[0].find(std::strerror(EIO)), std::string::npos) << logs[0];
}

}  // namespace
