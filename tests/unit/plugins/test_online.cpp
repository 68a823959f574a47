// The online client's queue and its answers to the server, with a transport the test answers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/io/AtomicFile.h"
#include "plugins/OnlineServices.h"

namespace {

namespace fs = std::filesystem;
using plugins::HttpAnswer;
using plugins::HttpCall;

// Keeps every call; the test answers the oldest one with answer().
struct FakeTransport : plugins::HttpTransport {
    struct Pending {
        HttpCall call;
        std::function<void(const HttpAnswer&)> done;
    };
    std::deque<Pending>* pending;
    std::vector<HttpCall>* sent;
    std::deque<HttpAnswer> ready;
    FakeTransport(std::deque<Pending>* p, std::vector<HttpCall>* s) : pending(p), sent(s) {}
    void send(HttpCall call, std::function<void(const HttpAnswer&)> done) override {
        sent->push_back(call);
        pending->push_back({std::move(call), std::move(done)});
    }
    void poll() override {}
    bool idle() const override { return pending->empty(); }
};

struct OnlineFixture : ::testing::Test {
    fs::path dir;
    std::deque<FakeTransport::Pending> pending;
    std::vector<HttpCall> sent;
    plugins::OnlineServices* online = plugins::OnlineServices::getInstance();

    void SetUp() override {
        char tmpl[] = "/tmp/mahjong-online-XXXXXX";
        dir = mkdtemp(tmpl);
        start();
    }
    void TearDown() override {
        online->reset();
        fs::remove_all(dir);
    }
    void start() {   // a new run of the game on the same data folder
        online->reset();
        pending.clear();
        online->setTransport(std::make_unique<FakeTransport>(&pending, &sent));
        online->configure("http://127.0.0.1:9", dir.string(), "Tester");
    }
    // answers the oldest request and lets the client go on
    HttpCall answer(int status, const std::string& body = "") {
        EXPECT_FALSE(pending.empty());
        if (pending.empty()) return {};
        FakeTransport::Pending p = std::move(pending.front());
        pending.pop_front();
        HttpAnswer a;
        a.status = status;
        a.body = body;
        p.done(a);
        online->update(0.016f);
        return p.call;
    }
    size_t queuedFiles() const {
        size_t n = 0;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir / "online-queue", ec))
            if (e.path().extension() == ".json") ++n;
        return n;
    }
    static std::string registered(const std::string& id) {
        return "{\"id\":\"" + id + "\",\"token\":\"" + id + ".secret\",\"name\":\"Tester\"}";
    }
};

TEST_F(OnlineFixture, APlayIsKeptOnDiskUntilTheServerAnswersForIt) {
    online->submitPlay("{\"play\":1}");
    online->submitPlay("{\"play\":2}");
    EXPECT_EQ(queuedFiles(), 2u);
    online->update(0.016f);
    EXPECT_EQ(answer(0).url, "http://127.0.0.1:9/v1/players");   // not reached: nothing is lost
    online->update(0.016f);
    EXPECT_TRUE(pending.empty()) << "a failed try waits before the next";
    EXPECT_EQ(queuedFiles(), 2u);

    start();   // the game is started again: the queue is read back, oldest first
    EXPECT_EQ(online->queued(), 2u);
    online->update(0.016f);
    answer(201, registered("aa"));
    const HttpCall first = answer(200, "{\"valid\":true}");
    EXPECT_EQ(first.body, "{\"play\":1}");
    EXPECT_EQ(first.token, "aa.secret");
    EXPECT_EQ(answer(200, "{\"valid\":true}").body, "{\"play\":2}");
    EXPECT_EQ(queuedFiles(), 0u);
    EXPECT_EQ(online->queued(), 0u);

    struct stat st {};
    ASSERT_EQ(::stat((dir / "online.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the token is readable by the player only";
    start();   // registered once: the next run sends with the kept token
    online->submitPlay("{\"play\":3}");
    online->update(0.016f);
    EXPECT_EQ(answer(200, "{}").token, "aa.secret");
}

// The token and the queued plays go through the game's one atomic save: a disk that fails it leaves
// no file behind, the play is still sent from memory, and what is written is the player's alone.
TEST_F(OnlineFixture, AFailingDiskLosesNoPlayAndLeavesNoTornFile) {
    eng::setSaveFaultForTesting([](eng::SaveStep step) { return step == eng::SaveStep::Write ? ENOSPC : 0; });
    online->submitPlay("{\"play\":1}");
    online->update(0.016f);
    answer(201, registered("aa"));
    eng::setSaveFaultForTesting(nullptr);
    EXPECT_EQ(queuedFiles(), 0u);
    EXPECT_FALSE(fs::exists(dir / "online.json"));
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (!e.is_directory()) ADD_FAILURE() << "left behind: " << e.path();
    EXPECT_EQ(online->queued(), 1u);
    EXPECT_EQ(answer(200, "{\"valid\":true}").body, "{\"play\":1}") << "sent from memory";
    EXPECT_EQ(online->queued(), 0u);

    online->submitPlay("{\"play\":2}");
    for (const auto& e : fs::directory_iterator(dir / "online-queue")) {
        struct stat st {};
        ASSERT_EQ(::stat(e.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << e.path();
    }
    EXPECT_EQ(queuedFiles(), 1u);
}

TEST_F(OnlineFixture, AnswersDecideWhetherAPlayIsSentAgain) {
    online->submitPlay("{\"play\":1}");
    online->update(0.016f);
    answer(201, registered("aa"));
    // the server lost the player (its data was reset): register again and keep the play
    answer(401, "{\"error\":\"missing or wrong token\"}");
    EXPECT_EQ(online->queued(), 1u);
    answer(201, registered("bb"));
    EXPECT_EQ(answer(422, "{\"valid\":false,\"reason\":\"the score does not match the play\"}").token, "bb.secret");
    EXPECT_EQ(online->queued(), 0u) << "a refused play is not sent again";
    online->submitPlay("{\"play\":2}");
    online->update(0.016f);
    answer(503, "{\"error\":\"storage unavailable\"}");
    EXPECT_EQ(online->queued(), 1u) << "an unavailable server gets the play again later";
    EXPECT_EQ(queuedFiles(), 1u);
}

TEST_F(OnlineFixture, ALeaderboardReadsTheRowsAroundThePlayer) {
    online->submitPlay("{\"play\":1}");
    online->update(0.016f);
    answer(201, registered("aa"));
    answer(200, "{}");
    plugins::OnlineBoard got;
    online->fetchBoard("round/2", [&](const plugins::OnlineBoard& b) { got = b; });
    const HttpCall call = answer(200,
        "{\"entries\":[{\"rank\":1,\"name\":\"<b>x</b>\",\"score\":900}],\"count\":40,"
        "\"me\":{\"rank\":31,\"name\":\"Tester\",\"score\":5},\"around\":[{\"rank\":30,\"name\":\"a\",\"score\":6},"
        "{\"rank\":31,\"name\":\"Tester\",\"score\":5}]}");
    EXPECT_EQ(call.url, "http://127.0.0.1:9/v1/leaderboards/round/2?limit=10&around=me");
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.top.at(0).name, "<b>x</b>");
    EXPECT_EQ(got.myRank, 31);
    EXPECT_EQ(got.around.size(), 2u);
    online->fetchBoard("round/2", [&](const plugins::OnlineBoard& b) { got = b; });
    answer(0);
    EXPECT_FALSE(got.ok);
    EXPECT_FALSE(got.error.empty());
    EXPECT_FALSE(got.answered);   // the overlay's own words say it; no reason to add
    online->fetchBoard("round/2", [&](const plugins::OnlineBoard& b) { got = b; });
    answer(503, "{\"error\":\"storage unavailable\"}");
    EXPECT_FALSE(got.ok);
    EXPECT_TRUE(got.answered);
    EXPECT_EQ(got.error, "storage unavailable");
}

}  // namespace
