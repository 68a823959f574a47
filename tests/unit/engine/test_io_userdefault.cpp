#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/UserDefault.h"

namespace fs = std::filesystem;
using eng::MemoryStorage;
using eng::UserDefault;
namespace settings = eng::settings;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("userdefault-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        eng::setLogSink([this](const std::string& line) { logs.push_back(line); });
    }
    void TearDown() override {
        eng::setLogSink(nullptr);
        UserDefault::setStorage(nullptr);
        fs::remove_all(dir);
    }
    fs::path dir;
    std::vector<std::string> logs;
};

TEST_F(UserDefaultTest, TypedKeysWithDefaults) {
    UserDefault::setStorage(std::make_unique<MemoryStorage>());
    UserDefault* u = UserDefault::getInstance();
    EXPECT_EQ(u->getStringForKey("a"), "");
    EXPECT_EQ(u->getIntegerForKey("A1"), 0);
    EXPECT_FALSE(u->getBoolForKey("b"));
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
    MemoryStorage* mem = storage.get();
    UserDefault::setStorage(std::move(storage));
    UserDefault* u = UserDefault::getInstance();
    u->flush();
    EXPECT_EQ(mem->saves, 0);                                            // nothing changed
    u->setIntegerForKey("C1", 3);
    u->setStringForKey("D1_2", "x\"y\\z\n\xC3\xA9");
    u->flush();
    EXPECT_EQ(mem->saves, 1);
    u->setIntegerForKey("C1", 3);                                        // same value: still clean
    u->flush();
    EXPECT_EQ(mem->saves, 1);

    UserDefault::setStorage(std::make_unique<MemoryStorage>(*mem->bytes));
    EXPECT_EQ(u->getIntegerForKey("C1"), 3);
    EXPECT_EQ(u->getStringForKey("D1_2"), "x\"y\\z\n\xC3\xA9");
}

TEST(SettingsBytes, RoundTripAndStrictReader) {
    settings::Map m{{"s", std::string("tab\t\x01 \xE2\x82\xAC")}, {"max", int64_t(INT64_MAX)},
                    {"min", int64_t(INT64_MIN)}, {"t", true}, {"f", false}, {"", std::string()}};
    settings::Map back;
    std::string err;
    ASSERT_TRUE(settings::parse(settings::serialize(m), back, &err)) << err;
    EXPECT_EQ(back, m);
    ASSERT_TRUE(settings::parse(" { \"k\" : \"\\u00e9\\ud83d\\ude00\\/\" } ", back, &err)) << err;
    EXPECT_EQ(std::get<std::string>(back["k"]), "\xC3\xA9\xF0\x9F\x98\x80/");
    ASSERT_TRUE(settings::parse("{}", back, &err));
    EXPECT_TRUE(back.empty());

    const char* bad[] = {"", "[]", "{", "{\"a\":1,}", "{\"a\":1} x", "{\"a\":1.5}", "{\"a\":null}",
                         "{\"a\":{}}", "{\"a\":[1]}", "{\"a\":1,\"a\":2}", "{\"a\":\"\\ud800\"}",
                         "{\"a\":\"\x01\"}", "{\"a\":99999999999999999999}", "{a:1}", "{\"a\":tru}",
                         "{\"a\":\"\\u0000\"}", "{\"a\":-}"};
    for (const char* text : bad) {
        settings::Map out{{"keep", true}};
        EXPECT_FALSE(settings::parse(text, out, &err)) << text;
        EXPECT_EQ(out.size(), 1u) << "a failed parse leaves the map alone: " << text;
    }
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
    std::ofstream(file.string() + ".tmp") << "left over from a crash";
    UserDefault::setStorage(std::make_unique<eng::FileStorage>(file.string()));
    EXPECT_EQ(u->getIntegerForKey("a"), 2);
    EXPECT_TRUE(logs.empty());
}

TEST_F(UserDefaultTest, DamagedFileIsSetAsideAndStoreStartsEmpty) {
    const fs::path file = dir / "settings.json";
    fs::create_directories(dir);
    const std::string damaged = "{\"a\": 1, \"b\": tr";
    std::ofstream(file) << damaged;
    UserDefault::setStorage(std::make_unique<eng::FileStorage>(file.string()));
    UserDefault* u = UserDefault::getInstance();
    EXPECT_EQ(u->getIntegerForKey("a"), 0);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find(file.string()), std::string::npos) << logs[0];
    EXPECT_FALSE(fs::exists(file));
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("settings.json.bad-", 0) == 0) aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readAll(aside[0]), damaged);
    EXPECT_NE(logs[0].find(aside[0].string()), std::string::npos) << logs[0];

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
        UserDefault::getInstance()->setStringForKey("pad", std::string(20000, '0'));
        UserDefault::getInstance()->flush();
    }
    std::mt19937 rng(1234);
    int64_t lastSeen = 0;
    int advanced = 0;
    for (int round = 0; round < 40; ++round) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            UserDefault::setStorage(std::make_unique<eng::FileStorage>(file.string()));
            UserDefault* u = UserDefault::getInstance();
            for (int i = u->getIntegerForKey("n") + 1;; ++i) {
                u->setIntegerForKey("n", i);
                // The padding changes with n, so a mix of two versions cannot pass for either.
                u->setStringForKey("pad", std::string(20000, static_cast<char>('0' + i % 10)));
                u->flush();
            }
        }
        ::usleep(std::uniform_int_distribution<int>(500, 15000)(rng));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        const std::string text = readAll(file);
        settings::Map m;
        std::string err;
        ASSERT_TRUE(settings::parse(text, m, &err)) << "round " << round << ": " << err;
        const int64_t n = std::get<int64_t>(m.at("n"));
        EXPECT_EQ(std::get<std::string>(m.at("pad")), std::string(20000, static_cast<char>('0' + n % 10)));
        EXPECT_GE(n, lastSeen);
        if (n > lastSeen) ++advanced;
        lastSeen = n;
    }
    EXPECT_GT(advanced, 0) << "the writer never finished a flush";
}

}  // namespace
