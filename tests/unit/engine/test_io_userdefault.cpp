/*
 * Checks the settings store from its byte form up to what survives on disk after damage, a killed
 * process or a failed save. UserDefault is one shared object that keeps typed values in memory;
 * `setStorage` swaps what lies beneath it and loads from there, and `flush` sends changes down.
 * Handing it a new storage over the same file or bytes therefore acts as a restart. The memory
 * storage counts its saves, while the file storage also keeps a `.last-good` copy and moves
 * unreadable files aside.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "engine/DiskFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/UserDefault.h"

namespace fs = std::filesystem;
using eng::MemoryStorage;
using eng::UserDefault;
namespace settings = eng::settings;

namespace {

// Binary and truncating, so the file ends up with exactly these bytes, zeros and line ends
// included.
void writeAll(const fs::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << bytes;
}

// Valid text comes back from decoding and encoding byte for byte. The check relies on a bad byte
// not coming back as it was written.
bool isValidUtf8(const std::string& s) {
    std::string back;
    for (char32_t c : eng::utf8::decode(s)) back += eng::utf8::encode(c);
    return back == s;
}

// Collects the damaged stores that were renamed. Only the start of the name is compared, as what
// follows `bad-` differs from file to file.
std::vector<fs::path> setAsideFiles(const fs::path& dir) {
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("settings.json.bad-", 0) == 0) aside.push_back(e.path());
    return aside;
}

class UserDefaultTest : public DiskTest {
protected:
    UserDefaultTest() : DiskTest("userdefault") {}
    // The store is shared by the whole program, so this test's storage is taken away before the
    // base class tears down its own part; otherwise the next test would start with it.
    void TearDown() override {
        UserDefault::setStorage(nullptr);
        DiskTest::TearDown();
    }
};

TEST_F(UserDefaultTest, TypedKeysWithDefaults) {
    UserDefault::setStorage(std::make_unique<MemoryStorage>());
    UserDefault* u = UserDefault::getInstance();
    EXPECT_EQ(u->getStringForKey("a"), "");
    EXPECT_EQ(u->getIntegerForKey("A1"), 0);
    EXPECT_FALSE(u->getBoolForKey("b"));
    // The earlier read of the same key gave 0. A default is only handed back and never stored, so
    // another default gives another answer.
    EXPECT_EQ(u->getIntegerForKey("A1", 7), 7);
    u->setStringForKey("a", "hello");
    u->setIntegerForKey("A1", -12);
    u->setBoolForKey("b", true);
    EXPECT_EQ(u->getStringForKey("a"), "hello");
    EXPECT_EQ(u->getIntegerForKey("A1"), -12);
    EXPECT_TRUE(u->getBoolForKey("b"));
    // Another type under the same key reads as the default.
    EXPECT_EQ(u->getIntegerForKey("a"), 0);
    EXPECT_EQ(u->getStringForKey("A1"), "");
    u->deleteValueForKey("a");
    EXPECT_FALSE(u->hasKey("a"));
}

TEST_F(UserDefaultTest, FlushWritesWhatChangedAndReloads) {
    auto storage = std::make_unique<MemoryStorage>();
    // Ownership moves into UserDefault on the next line; this pointer is kept to look inside and
    // is valid only until the storage is replaced.
    MemoryStorage* mem = storage.get();
    UserDefault::setStorage(std::move(storage));
    UserDefault* u = UserDefault::getInstance();
    u->flush();
    EXPECT_EQ(mem->saves, 0);                                            // nothing changed
    u->setIntegerForKey("C1", 3);
    // Holds what the byte form has to escape or pass through: a quote, a backslash, a line break
    // and a two-byte UTF-8 letter.
    u->setStringForKey("D1_2", "x\"y\\z\n\xC3\xA9");
    u->flush();
    EXPECT_EQ(mem->saves, 1);
    u->setIntegerForKey("C1", 3);                                        // same value: still clean
    u->flush();
    EXPECT_EQ(mem->saves, 1);

    // The saved bytes are copied into the new storage before the old one is let go, because the
    // argument is built before the call. After this line `mem` must not be used.
    UserDefault::setStorage(std::make_unique<MemoryStorage>(*mem->bytes));
    EXPECT_EQ(u->getIntegerForKey("C1"), 3);
    EXPECT_EQ(u->getStringForKey("D1_2"), "x\"y\\z\n\xC3\xA9");
}

TEST(SettingsBytes, RoundTripAndStrictReader) {
    // Covers control characters, a three-byte UTF-8 character, both ends of the 64-bit range and
    // an empty key, each of which must come back unchanged.
    settings::Map m{{"s", std::string("tab\t\x01 \xE2\x82\xAC")}, {"max", int64_t(INT64_MAX)},
                    {"min", int64_t(INT64_MIN)}, {"t", true}, {"f", false}, {"", std::string()}};
    settings::Map back;
    std::string err;
    ASSERT_TRUE(settings::parse(settings::serialize(m), back, &err)) << err;
    EXPECT_EQ(back, m);
    // The two escapes `d83d` and `de00` are a surrogate pair: 10000 + (3d shifted left by 10 bits)
    // + 200, in hex, is U+1F600, or F0 9F 98 80 as UTF-8.
    ASSERT_TRUE(settings::parse(" { \"k\" : \"\\u00e9\\ud83d\\ude00\\/\" } ", back, &err)) << err;
    EXPECT_EQ(std::get<std::string>(back["k"]), "\xC3\xA9\xF0\x9F\x98\x80/");
    ASSERT_TRUE(settings::parse("{}", back, &err));
    EXPECT_TRUE(back.empty());

    // Several of these are good JSON, such as `null`, 1.5, arrays and nested objects, but the
    // store knows only strings, whole numbers and booleans. A repeated key is refused too, since
    // either value could be the one meant.
    const char* bad[] = {"", "[]", "{", "{\"a\":1,}", "{\"a\":1} x", "{\"a\":1.5}", "{\"a\":null}",
                         "{\"a\":{}}", "{\"a\":[1]}", "{\"a\":1,\"a\":2}", "{\"a\":\"\\ud800\"}",
                         "{\"a\":\"\x01\"}", "{\"a\":99999999999999999999}", "{a:1}", "{\"a\":tru}",
                         "{\"a\":\"\\u0000\"}", "{\"a\":-}"};
    for (const char* text : bad) {
        // The entry is a marker: a parser that filled or emptied the map before finding the fault
        // would change its size.
        settings::Map out{{"keep", true}};
        EXPECT_FALSE(settings::parse(text, out, &err)) << text;
        EXPECT_EQ(out.size(), 1u) << "a failed parse leaves the map alone: " << text;
    }
    // The braces, key and quotes add eight bytes to the text of the limit's length, so the whole
    // goes over it.
    std::string huge = "{\"a\":\"" + std::string(settings::kMaxBytes, 'x') + "\"}";
    EXPECT_FALSE(settings::parse(huge, back, &err));
}

TEST_F(UserDefaultTest, FileStorageReplacesTheFile) {
    const fs::path file = dir / "data" / "settings.json";
    UserDefault::setStorage(std::make_unique<eng::FileStorage>(file.string()));
    UserDefault* u = UserDefault::getInstance();
    u->setIntegerForKey("a", 1);
    u->flush();                                                          // makes the folders too
    ASSERT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    u->setIntegerForKey("a", 2);
    u->flush();
    // Put there before the restart: a temporary file from an unfinished save must be neither read
    // in place of the store nor reported.
    std::ofstream(file.string() + ".tmp") << "left over from a crash";
    UserDefault::setStorage(std::make_unique<eng::FileStorage>(file.string()));
    EXPECT_EQ(u->getIntegerForKey("a"), 2);
    EXPECT_TRUE(logs.empty());
}

TEST_F(UserDefaultTest, DamagedFileIsSetAsideAndStoreStartsEmpty) {
    const fs::path file = dir / "settings.json";
    fs::create_directories(dir);
    // Cut off inside `true`, after a complete entry for `a`. That entry reads as 0 below, so
    // nothing is picked out of a store that does not parse as a whole.
    const std::string damaged = "{\"a\": 1, \"b\": tr";
    std::ofstream(file) << damaged;
    UserDefault::setStorage(std::make_unique<eng::FileStorage>(file.string()));
    UserDefault* u = UserDefault::getInstance();
    EXPECT_EQ(u->getIntegerForKey("a"), 0);
    // The single line must name both the store and the place it went, so that the old bytes can be
    // found again.
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find(file.string()), std::string::npos) << logs[0];
    EXPECT_FALSE(fs::exists(file));
    std::vector<fs::path> aside = setAsideFiles(dir);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readAll(aside[0]), damaged);
    EXPECT_NE(logs[0].find(aside[0].string()), std::string::npos) << logs[0];

    // After a damaged start the store has to work as usual: the new value is saved and is there
    // after a restart.
    u->setBoolForKey("b", true);
    u->flush();
    UserDefault::setStorage(std::make_unique<eng::FileStorage>(file.string()));
    EXPECT_TRUE(u->getBoolForKey("b"));
}

// A child flushes in a loop and is killed at random moments; every time, the file on disk must be
// a whole earlier or later version, never a torn one, and never older than one seen before.
TEST_F(UserDefaultTest, KilledWriterNeverLeavesATornFile) {
    const fs::path file = dir / "settings.json";
    fs::create_directories(dir);
    {
        UserDefault::setStorage(std::make_unique<eng::FileStorage>(file.string()));
        UserDefault::getInstance()->setIntegerForKey("n", 0);
        // The padding for n = 0 is the character `0`, the same rule the child follows, so a kill
        // before its first flush still leaves a version that passes the check.
        UserDefault::getInstance()->setStringForKey("pad", std::string(20000, '0'));
        UserDefault::getInstance()->flush();
    }
    // A fixed seed gives the same delays in each run, though where the kill lands still depends on
    // how the processes are scheduled.
    std::mt19937 rng(1234);
    int64_t lastSeen = 0;
    int advanced = 0;
    for (int round = 0; round < 40; ++round) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child never leaves this branch, for the loop has no end and only the kill stops it.
        // Were it to return, the rest of the test run would go on in two processes.
        if (pid == 0) {
            UserDefault::setStorage(std::make_unique<eng::FileStorage>(file.string()));
            UserDefault* u = UserDefault::getInstance();
            // Goes on from the number on disk, so n grows across the rounds and a fall can only
            // mean that an older version came back.
            for (int i = u->getIntegerForKey("n") + 1;; ++i) {
                u->setIntegerForKey("n", i);
                // The padding changes with n, so a mix of two versions cannot pass for either.
                u->setStringForKey("pad", std::string(20000, static_cast<char>('0' + i % 10)));
                u->flush();
            }
        }
        ::usleep(std::uniform_int_distribution<int>(500, 15000)(rng));
        ::kill(pid, SIGKILL);
        // The child is waited for before the files are read, so it can no longer be writing while
        // they are checked.
        int status = 0;
        ::waitpid(pid, &status, 0);
        const std::string text = readAll(file);
        settings::Map m;
        std::string err;
        ASSERT_TRUE(settings::parse(text, m, &err)) << "round " << round << ": " << err;
        // the last good copy is replaced the same way: whole, whichever version it holds
        settings::Map good;
        ASSERT_TRUE(settings::parse(readAll(file.string() + ".last-good"), good, &err)) << "round " << round << ": " << err;
        const int64_t n = std::get<int64_t>(m.at("n"));
        // With n = 37 the padding must be 20000 times `7`. A number from one version beside the
        // padding of another fails here, even if the JSON itself is well formed.
        EXPECT_EQ(std::get<std::string>(m.at("pad")), std::string(20000, static_cast<char>('0' + n % 10)));
        EXPECT_GE(n, lastSeen);
        // Counts the rounds in which at least one new version reached the disk. Without it the
        // test would pass even if each child were killed before it had saved anything.
        if (n > lastSeen) ++advanced;
        lastSeen = n;
    }
    EXPECT_GT(advanced, 0) << "the writer never finished a flush";
}

// Every kind of damage a store file can suffer: the damaged bytes are kept aside as they were, the
// game starts from the last good copy (which holds the latest flush), the store on disk is that copy
// again, and one log line names the damaged file, where it went and the copy used.
TEST_F(UserDefaultTest, DamagedStoreStartsFromTheLastGoodCopy) {
    const fs::path file = dir / "settings.json";
    // Holds a string, control characters, a number and a boolean, so that each kind of value has
    // to come back from the copy.
    const std::string goodText = "{\"a\": \"0\", \"A0\": \"\\u0002\\u0001\", \"D0_0\": 7200, \"C1\": true}";
    struct Case { const char* kind; std::string bytes; };
    const std::string bom = "\xEF\xBB\xBF";
    std::string utf16;
    // Puts a zero after each character, which for plain ASCII is UTF-16 with the low byte first;
    // the matching byte-order mark FF FE is added in the table.
    for (char c : goodText) utf16 += std::string{c, '\0'};
    // Some entries parse almost anywhere and fail only on a strict rule: C0 AF is a two-byte
    // spelling of `/`, and ED A0 80 is the surrogate U+D800 written as if it were a character.
    // Entries with text run on after the end show that reading must reach the last byte.
    const Case cases[] = {
        {"cut short", goodText.substr(0, goodText.size() / 2)},
        {"empty", ""},
        {"only whitespace", "  \n\n"},
        {"byte-order mark", bom + goodText},
        {"UTF-16", "\xFF\xFE" + utf16},
        {"one bad value", "{\"a\": \"0\", \"C1\": tru}"},
        {"a NUL inside", "{\"a\": \"0\"\0, \"C1\": true}"},
        {"zero-filled (a power cut on a journal-less disk)", std::string(4096, '\0')},
        {"raw bytes that are not UTF-8", "{\"a\": \"0\", \"E0_0\": \"01\xFF:30\"}"},
        {"an overlong UTF-8 form", "{\"a\": \"0\", \"E0_0\": \"\xC0\xAF\"}"},
        {"a surrogate encoded raw", "{\"a\": \"0\", \"E0_0\": \"\xED\xA0\x80\"}"},
        {"a key that is not UTF-8", "{\"a\xC3\": \"0\"}"},
        {"a lone surrogate escape", "{\"a\": \"\\udc00\"}"},
        {"a number too large", "{\"D0_0\": 123456789012345678901234567890}"},
        {"a fraction", "{\"D0_0\": 1.5}"},
        {"a duplicate key", "{\"a\": \"0\", \"a\": \"1\"}"},
        {"a nested object", "{\"a\": {\"b\": 1}}"},
        {"an array", "[1, 2]"},
        {"trailing bytes", goodText + "x"},
        {"two stores run together", goodText + goodText},
        {"larger than the limit", "{\"a\": \"" + std::string(settings::kMaxBytes, 'x') + "\"}"},
        {"random bytes", std::string("\x8f\x01\xfe\x7b\x22\x00\x99\x22\x3a", 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Each case starts from an empty folder, so neither a copy nor a set-aside file of the
        // case before can affect the counts below.
        fs::remove_all(dir);
        fs::create_directories(dir);
        UserDefault::setStorage(std::make_unique<eng::FileStorage>(file.string()));
        UserDefault* u = UserDefault::getInstance();
        settings::Map wanted;
        std::string err;
        ASSERT_TRUE(settings::parse(goodText, wanted, &err)) << err;
        // The values go in through the public setters, picked by the type each one holds. The
        // narrowing to int loses nothing, as the only number is 7200.
        for (const auto& [k, v] : wanted) {
            if (auto* t = std::get_if<std::string>(&v)) u->setStringForKey(k.c_str(), *t);
            else if (auto* n = std::get_if<int64_t>(&v)) u->setIntegerForKey(k.c_str(), static_cast<int>(*n));
            else u->setBoolForKey(k.c_str(), std::get<bool>(v));
        }
        // Writes both the store and its last good copy; only the store is then overwritten with
        // the damaged bytes.
        u->flush();
        const std::string saved = readAll(file);
        writeAll(file, c.bytes);
        logs.clear();

        UserDefault::setStorage(std::make_unique<eng::FileStorage>(file.string()));
        EXPECT_EQ(u->values(), wanted) << "started from the last good copy";
        // Compared byte for byte with what the flush wrote, so the copy was put back as it stood
        // and the next start will find nothing wrong.
        EXPECT_EQ(readAll(file), saved) << "the store on disk is the good copy again";
        const std::vector<fs::path> aside = setAsideFiles(dir);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readAll(aside[0]), c.bytes) << "the damaged bytes are kept as they were";
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_NE(logs[0].find(file.string() + " is damaged"), std::string::npos) << logs[0];
        EXPECT_NE(logs[0].find(aside[0].string()), std::string::npos) << logs[0];
        EXPECT_NE(logs[0].find("last good copy " + file.string() + ".last-good"), std::string::npos) << logs[0];
    }
}

TEST_F(UserDefaultTest, LastGoodCopyWhenTheStoreIsMissingOrBothAreDamaged) {
    const fs::path file = dir / "settings.json";
    const fs::path good = file.string() + ".last-good";
    fs::create_directories(dir);
    UserDefault* u = UserDefault::getInstance();

    // A store written before the copy existed gets one when it is read.
    writeAll(file, "{\"B1\": 301}");
    // Merely reading a sound store is enough to make the copy; no flush has happened yet.
    UserDefault::setStorage(std::make_unique<eng::FileStorage>(file.string()));
    EXPECT_EQ(readAll(good), "{\"B1\": 301}");
    // Each flush that reaches the disk refreshes it.
    u->setIntegerForKey("B1", 302);
    u->flush();
    // The copy follows the flush itself, so it never waits for the next start to catch up.
    EXPECT_EQ(readAll(good), readAll(file));

    fs::remove(file);
    logs.clear();
    // Only the store is gone while its copy remains, which counts as a loss: the values are
    // brought back, the file is written again and the event is logged.
    UserDefault::setStorage(std::make_unique<eng::FileStorage>(file.string()));
    EXPECT_EQ(u->getIntegerForKey("B1"), 302) << "a missing store starts from the copy";
    EXPECT_EQ(readAll(file), readAll(good));
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find(file.string() + " is missing"), std::string::npos) << logs[0];

    writeAll(file, "{\"B1\": ");
    // Now neither file parses. The 302 in memory from the load before must not linger, so the key
    // has to be gone after this start.
    writeAll(good, "{\"B1\": 3");
    logs.clear();
    UserDefault::setStorage(std::make_unique<eng::FileStorage>(file.string()));
    EXPECT_FALSE(u->hasKey("B1"));
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find(good.string() + " is damaged too"), std::string::npos) << logs[0];
    EXPECT_NE(logs[0].find("starting from defaults"), std::string::npos) << logs[0];

    // Removing both is how a player starts afresh: nothing is logged.
    fs::remove_all(dir);
    logs.clear();
    // The difference from the missing store above is that the copy is gone as well, which is
    // simply a first start.
    UserDefault::setStorage(std::make_unique<eng::FileStorage>(file.string()));
    EXPECT_TRUE(u->values().empty());
    EXPECT_TRUE(logs.empty());
}

// A value with bytes that are not UTF-8 would be written raw into a JSON text the reader then refuses
// (and that the browser's storage turns into U+FFFD on its own terms): it is repaired as it is set.
TEST_F(UserDefaultTest, InvalidUtf8IsNeverWrittenRaw) {
    auto storage = std::make_unique<MemoryStorage>();
    MemoryStorage* mem = storage.get();
    UserDefault::setStorage(std::move(storage));
    UserDefault* u = UserDefault::getInstance();
    // A bad byte becomes U+FFFD, written EF BF BD. C0 AF gives two of them, one for each byte, and
    // the valid euro sign in the last entry passes through unchanged.
    const struct { const char* bytes; const char* stored; } cases[] = {
        {"01\xFF:30", "01\xEF\xBF\xBD:30"},
        {"\xC3", "\xEF\xBF\xBD"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xE2\x82\xAC ok", "\xE2\x82\xAC ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        logs.clear();
        u->setStringForKey("E0_0", c.bytes);
        EXPECT_EQ(u->getStringForKey("E0_0"), c.stored);
        // One line when the text had to be repaired and none when it was stored as given.
        EXPECT_EQ(logs.size(), std::string(c.bytes) == c.stored ? 0u : 1u);
        u->flush();
        // Each case sets a text unlike the one before, so the flush has something to write and
        // these are the bytes of the current case.
        const std::string written(mem->bytes->begin(), mem->bytes->end());
        EXPECT_TRUE(isValidUtf8(written)) << written;
        settings::Map back;
        std::string err;
        ASSERT_TRUE(settings::parse(written, back, &err)) << err;
        EXPECT_EQ(std::get<std::string>(back.at("E0_0")), c.stored);
    }
    // The byte form itself never emits a bad byte, whatever map it is given.
    const std::string text = settings::serialize({{"k\xFF", std::string("v\xFE")}});
    EXPECT_TRUE(isValidUtf8(text)) << text;
}

}  // namespace

namespace {

// The store's error lines name the real reason, and a flush that failed is tried again.
TEST_F(UserDefaultTest, AFailedFlushNamesTheReasonAndIsTriedAgain) {
    const fs::path file = dir / "settings.json";
    UserDefault::setStorage(std::make_unique<eng::FileStorage>(file.string()));
    UserDefault* u = UserDefault::getInstance();
    u->setIntegerForKey("B1", 300);
    u->flush();
    u->setIntegerForKey("B1", 301);
    // Fails the close, a step before the rename, so the store on disk must still hold 300
    // afterwards.
    eng::setSaveFaultForTesting([](eng::SaveStep s) { return s == eng::SaveStep::Close ? EIO : 0; });
    logs.clear();
    u->flush();
    eng::setSaveFaultForTesting(nullptr);
    // A single line also shows that the last good copy was not attempted: its save would have
    // failed at the same step and logged a second one.
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("UserDefault: cannot close " + file.string() + ".tmp: " + std::strerror(EIO)),
              std::string::npos) << logs[0];
    EXPECT_EQ(readAll(file).find("301"), std::string::npos);
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    // Nothing has been set since the failure, yet this flush must write. A failed save therefore
    // may not mark the values as saved, or 301 would stay in memory and be lost on exit.
    u->flush();
    EXPECT_NE(readAll(file).find("301"), std::string::npos);
    EXPECT_NE(readAll(file.string() + ".last-good").find("301"), std::string::npos);
}

}  // namespace
