// Replays: the file format, its strict reading, and the check that re-plays a record on the model.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "ModelFixture.h"
#include "Replay.h"

namespace {

// Maps in memory, by name.
struct MemoryMaps : board::MapSource {
    // Tests reach into this list by position: SetUp puts the pyramid at 0 and the turtle at 1, and
    // later code reads maps.maps[0] and maps.maps[1]. Keep that order when adding a map.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> maps;
    // Searches the list from the front, so with a repeated name the first entry wins. On a miss
    // `bytes` is left as it was and the reason starts with "unknown map", the words the refusal
    // case for map 9_9 looks for.
    bool load(const std::string& name, std::vector<uint8_t>& bytes, std::string& reason) const override {
        for (const auto& [n, b] : maps)
            if (n == name) {
                bytes = b;
                return true;
            }
        reason = "unknown map " + name;
        return false;
    }
};

class ReplayTest : public ::testing::Test {
protected:
    // Plays deal 77 of the pyramid to its end and keeps both the record and the score the model
    // gave. The name handed to the play must be the one the map is stored under, because the check
    // loads the map again by the name in the record. If the play does not clear, the fatal
    // assertion here keeps the test body from running.
    void SetUp() override {
        maps.maps.push_back({"0_3", model::fixtureBytes("pyramid.map")});
        maps.maps.push_back({"0_4", model::fixtureBytes("turtle.map")});
        board::Play p(model::mapOf(maps.maps[0].second), "0_3", 77);
        ASSERT_TRUE(model::playToClear(p, 0.75));
        play = recordOf(p);
        score = p.score();
    }
    // Replaces the first match of `from` only, so an edit of text that occurs in several events
    // changes the earliest one. A missing `from` is a non-fatal failure and the text comes back
    // unedited: a function that returns a value cannot use the ASSERT macros.
    std::string edited(const std::string& from, const std::string& to) const {
        std::string s = board::toJson(play);
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return s;
    }
    MemoryMaps maps;
    board::Replay play;
    int score = 0;
};

}  // namespace

TEST_F(ReplayTest, AClearedPlayIsValidWithItsScore) {
    // The record goes to text, back to a record and to text again; comparing the two texts covers
    // every key that is written without naming the fields one by one.
    const std::string json = board::toJson(play);
    board::Replay back;
    std::string reason;
    ASSERT_TRUE(board::parseReplay(json, back, reason)) << reason;
    EXPECT_EQ(board::toJson(back), json) << "the text reads back as the same record";
    const board::ReplayCheck r = board::checkReplay(json, maps);
    EXPECT_TRUE(r.valid) << r.reason;
    EXPECT_TRUE(r.cleared);
    EXPECT_EQ(r.score, score);
    EXPECT_GT(score, 0);
    EXPECT_EQ(r.elapsed, play.elapsed);
    // rfind with start 0 can match only at the beginning, so a result of 0 means the answer starts
    // with this text. The keys that follow the score are left open.
    EXPECT_EQ(board::toJson(r).rfind("{\"valid\":true,\"cleared\":true,\"score\":" + std::to_string(score), 0), 0u);
}

TEST_F(ReplayTest, ChangedMovesTimesAndScoresAreRefusedWithTheirReason) {
    ASSERT_GE(play.events.size(), 3u);
    const auto& first = play.events[0];
    ASSERT_EQ(first.kind, board::Event::Kind::Pair);
    // Built from the first event, so the edits below hit the first move of the play, when the
    // board is still as dealt and the outcome does not depend on earlier moves.
    const std::string pair0 = "\"pair\":[" + std::to_string(first.a) + "," + std::to_string(first.b) + "]";
    // the pyramid's top tile is the last in map order; its base lies under others
    const struct {
        // Each record is the good one with a single change. For example, moving the first event
        // from 0.75 to 5000 leaves the second event earlier than the first, and an undo put in
        // front of all the moves has nothing before it to take back.
        std::string json;
        const char* reason;
    } cases[] = {
        {edited("\"score\":" + std::to_string(score), "\"score\":" + std::to_string(score + 1)), "score"},
        {edited(pair0, "\"pair\":[0,1]"), "tile not free"},
        {edited(pair0, "\"pair\":[" + std::to_string(first.a) + ",99]"), "index out of range"},
        {edited(pair0, "\"pair\":[-1," + std::to_string(first.b) + "]"), "index out of range"},
        {edited("{\"t\":0.75,", "{\"t\":5000,"), "time running backwards"},
        {edited("\"events\":[", "\"events\":[{\"t\":0,\"undo\":true},"), "nothing to undo"},
        {edited("\"events\":[", "\"events\":[{\"t\":0,\"redo\":true},"), "nothing to redo"},
        {edited("],\"score\"", ",{\"t\":9999,\"hint\":true}],\"score\""), "already cleared"},
    };
    // The expected text is searched for inside the reason, so the wording around it may change
    // without breaking the cases.
    for (const auto& c : cases) {
        const board::ReplayCheck r = board::checkReplay(c.json, maps);
        EXPECT_FALSE(r.valid) << c.json;
        EXPECT_NE(r.reason.find(c.reason), std::string::npos) << c.reason << " / " << r.reason;
    }
    // two free tiles of different kinds, in the first deal that has them
    for (uint32_t deal = 1; deal < 50; ++deal) {
        // Uses the turtle, the second map in the list. The deals are tried in order from 1 and the
        // test returns at the first usable pair; running through all 49 without one is reported as
        // a failure, so the case cannot pass unnoticed without having checked anything.
        const board::Board b = board::Board::dealt(model::mapOf(maps.maps[1].second), deal);
        for (int i : b.order())
            for (int j : b.order()) {
                if (i == j || !b.isFree(i) || !b.isFree(j) || b.tile(i).kind == b.tile(j).kind) continue;
                // Written by hand as version 1, which needs neither a list of shuffles nor a map
                // digest. The two tiles are free, so the difference in kind is what is left to
                // refuse.
                const std::string json = "{\"version\":1,\"map\":\"0_4\",\"deal\":" + std::to_string(deal) +
                                         ",\"events\":[{\"t\":1,\"pair\":[" + std::to_string(i) + "," +
                                         std::to_string(j) + "]}],\"score\":0,\"elapsed\":1}";
                const board::ReplayCheck r = board::checkReplay(json, maps);
                EXPECT_NE(r.reason.find("kinds differ"), std::string::npos) << r.reason;
                return;
            }
    }
    ADD_FAILURE() << "no deal with two free tiles of different kinds";
}

TEST_F(ReplayTest, MalformedFilesAndUnknownMapsAreRefused) {
    const std::string good = board::toJson(play);
    // Everything from the deal onward, closing brace included. The cases put their own version and
    // map name in front of it, which is why one that ends the object itself first cuts the last
    // character off.
    const std::string tail = good.substr(good.find(",\"deal\""));
    const struct {
        // Most cases change one thing in a good record, so that the expected reason is the one
        // met. Numbers are tried on both sides of a limit: a shuffle count of 0 and one of 17 are
        // both refused, and the blank text is exactly one byte over the allowed size.
        std::string json;
        const char* reason;
    } cases[] = {
        {"", "not JSON"},
        {"[1,2]", "not a JSON object"},
        {"{\"version\":1}", "no \"map\""},
        {good.substr(0, good.size() - 1) + ",\"extra\":1}", "a key the format does not have"},
        {"{\"version\":1,\"version\":1,\"map\":\"0_3\"" + tail.substr(0, tail.size() - 1) + "}", "twice"},
        {"{\"version\":3,\"map\":\"0_3\"" + tail, "version"},
        {"{\"version\":0,\"map\":\"0_3\"" + tail, "version"},
        {edited(",\"shuffles\":[]", ""), "no \"shuffles\""},
        {edited("\"version\":2", "\"version\":1"), "a key the format does not have"},
        {edited("\"shuffles\":[]", "\"shuffles\":[0]"), "count of tries"},
        {edited("\"shuffles\":[]", "\"shuffles\":[17]"), "count of tries"},
        {edited("\"shuffles\":[]", "\"shuffles\":{}"), "\"shuffles\" is not a list"},
        {edited("\"mapDigest\":\"", "\"mapDigest\":\"X"), "16 hex digits"},
        {edited("\"mapDigest\":\"" + play.mapDigest.substr(0, 1), "\"mapDigest\":\"G"), "16 hex digits"},
        {"{\"version\":2,\"map\":\"../../etc/passwd\"" + tail, "map name"},
        {"{\"version\":2,\"map\":\"0_3/x\"" + tail, "map name"},
        {edited("\"deal\":77", "\"deal\":-1"), "deal"},
        {edited("\"deal\":77", "\"deal\":7.5"), "deal"},
        {edited("\"events\":[", "\"events\":[{\"t\":1,\"undo\":true,\"redo\":true},"), "is not {\"t\":T, action}"},
        {edited("\"events\":[", "\"events\":[{\"t\":1,\"jump\":true},"), "no action"},
        {edited("\"events\":[", "\"events\":[{\"t\":1,\"undo\":false},"), "is not true"},
        {edited("\"events\":[", "\"events\":[{\"t\":-1,\"undo\":true},"), "\"t\""},
        {edited("\"events\":[", "\"events\":[{\"t\":1e400,\"undo\":true},"), "not JSON"},
        {edited("\"events\":[", "\"events\":[{\"t\":1,\"pair\":[1,2,3]},"), "two tile numbers"},
        {edited("\"events\":[", "\"events\":[{\"t\":1,\"pair\":[[[[1]]],2]},"), "deeper"},
        {std::string(board::kMaxReplayBytes + 1, ' '), "larger than"},
        {edited("\"map\":\"0_3\"", "\"map\":\"9_9\""), "unknown map"},
    };
    for (const auto& c : cases) {
        const board::ReplayCheck r = board::checkReplay(c.json, maps);
        // Cuts the printed record to 200 characters, as the oversized case would otherwise flood
        // the log.
        EXPECT_FALSE(r.valid) << c.json.substr(0, 200);
        EXPECT_NE(r.reason.find(c.reason), std::string::npos) << c.reason << " / " << r.reason;
        // the answer is JSON a client can read, whatever the reason holds
        EXPECT_EQ(board::toJson(r).rfind("{\"valid\":false,\"reason\":\"", 0), 0u);
    }
    std::string bad = good;
    // Puts a key made of the single byte 0xFF before the map key. That byte cannot occur in UTF-8
    // text, and just the refusal is checked here, not its reason.
    bad.insert(bad.find("\"map\""), "\"\xff\":1,");
    EXPECT_FALSE(board::checkReplay(bad, maps).valid);
}

// A play on the turtle that shuffles twice, then takes the first free pair until it clears, so that
// a pair or redo also shuffles a board left without a free pair; the first deal from `from` on where
// some shuffle took more than one try.
board::Play shuffledPlay(const board::LevelMap& map, long from = 1) {
    // Tries at most 400 deals. A deal is passed over if its play does not clear or if each of its
    // shuffles succeeded at the first try.
    for (long deal = from; deal < from + 400; ++deal) {
        board::Play p(map, "0_4", deal);
        double t = 0;
        for (int s = 0; s < 2; ++s) {
            // The time is raised before each action, so events are strictly in order: shuffles at
            // 1 s and 2 s, then moves at 2.5 s, 3 s and so on.
            p.setTime(t += 1);
            p.shuffle();
        }
        // The bound of 2000 ends a play that makes no progress; such a play is then skipped as not
        // cleared.
        for (int m = 0; m < 2000 && !p.cleared(); ++m) {
            p.setTime(t += 0.5);
            if (const auto h = p.board().hint()) p.pair(h->first, h->second);
            else p.shuffle();
        }
        if (!p.cleared()) continue;
        // One number per shuffle in the order they happened, including those the board made by
        // itself after a pair.
        const std::vector<int>& tries = p.board().shuffleTries();
        if (std::any_of(tries.begin(), tries.end(), [](int k) { return k > 1; })) {
            // Lets the delay between the last pair and the score pass, so that the recorded length
            // of the play includes it.
            p.advance(board::kScoreDelay);
            return p;
        }
    }
    ADD_FAILURE() << "no play whose shuffle took more than one try";
    // An empty play, since a value must be returned; the failure is already recorded and the
    // caller's own assertions stop it.
    return board::Play();
}

TEST_F(ReplayTest, ARecordHoldsItsShufflesAndChecksThemWithoutTheProof) {
    const board::Play p = shuffledPlay(model::mapOf(maps.maps[1].second));
    const board::Replay r = recordOf(p);
    ASSERT_EQ(r.version, 2);
    ASSERT_GE(r.shuffles.size(), 3u) << "two shuffle events and at least one a pair made";
    const board::ReplayCheck ok = board::checkReplay(board::toJson(r), maps);
    ASSERT_TRUE(ok.valid) << ok.reason;
    EXPECT_EQ(ok.score, p.score());

    // The loop after this has no bound of its own. It ends because shuffledPlay returns a play
    // with some count above 1: with counts 1, 1, 3 it stops at index 2.
    size_t many = 0;   // the shuffle that took more than one try
    while (r.shuffles[many] == 1) ++many;
    // Checks a copy of the record in which the shuffle counts alone differ. Moves, times, score
    // and digest stay those of the real play, so a refusal comes from the counts.
    auto with = [&](std::vector<int> shuffles) {
        board::Replay t = r;
        t.shuffles = std::move(shuffles);
        return board::checkReplay(board::toJson(t), maps);
    };
    std::vector<int> fewer = r.shuffles, more = r.shuffles, missing = r.shuffles, extra = r.shuffles, past = r.shuffles;
    --fewer[many];
    ++more[many];
    missing.pop_back();
    extra.push_back(1);
    past[0] = 2;   // the first shuffle's one try proved itself
    // Guards the case just built: claiming 2 tries is too many just because the real first shuffle
    // needed 1. `past` is a copy, so r still holds the true count.
    ASSERT_EQ(r.shuffles[0], 1);
    const struct {
        std::vector<int> shuffles;
        const char* reason;
    } cases[] = {
        {fewer, "event"},   // another board: a later move is refused (or the shuffle itself)
        {more, "event"},
        {missing, "a shuffle the record does not hold"},
        {extra, "the events make"},
        {past, "takes more tries than the game does"},
        {std::vector<int>(r.shuffles.size(), 1), "event"},
    };
    for (const auto& c : cases) {
        const board::ReplayCheck bad = with(c.shuffles);
        EXPECT_FALSE(bad.valid) << ::testing::PrintToString(c.shuffles);
        EXPECT_NE(bad.reason.find(c.reason), std::string::npos) << c.reason << " / " << bad.reason;
    }

    // the record names the map it was played on: another version of the map is refused as such
    ASSERT_EQ(r.mapDigest, board::digestOf(model::mapOf(maps.maps[1].second)));
    // Changes the name and keeps the turtle's digest. The pyramid exists and loads, so the refusal
    // comes from comparing digests and not from an unknown name.
    board::Replay elsewhere = r;
    elsewhere.map = "0_3";   // the pyramid
    board::ReplayCheck c = board::checkReplay(board::toJson(elsewhere), maps);
    EXPECT_FALSE(c.valid);
    EXPECT_NE(c.reason.find("map 0_3 is not the map the play was made on"), std::string::npos) << c.reason;
    // a version-2 record written before it held the digest still checks
    board::Replay undigested = r;
    // An empty digest is left out of the text altogether. The check accepts such a record, and
    // upgraded() then fills the digest in from the check's result, giving the same text as the
    // full record.
    undigested.mapDigest.clear();
    EXPECT_EQ(board::toJson(undigested).find("mapDigest"), std::string::npos);
    c = board::checkReplay(board::toJson(undigested), maps);
    EXPECT_TRUE(c.valid) << c.reason;
    EXPECT_EQ(board::toJson(board::upgraded(undigested, c)), board::toJson(r)) << "the canonical form has it";
}

TEST_F(ReplayTest, AVersionOneRecordWithShufflesStillChecks) {
    // written by the game before records held their shuffles: one of them took several tries
    std::ifstream in(std::string(MAHJONG_SOURCE_DIR) + "/tests/data/replays/shuffled-v1.json");
    // The extra parentheses keep this from being parsed as a function declaration. Trailing
    // newlines are cut next because the text is later compared exactly with what toJson writes. If
    // the file cannot be opened the text is empty and the parse assertion fails.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!text.empty() && text.back() == '\n') text.pop_back();
    board::Replay r;
    std::string reason;
    ASSERT_TRUE(board::parseReplay(text, r, reason)) << reason;
    EXPECT_EQ(r.version, 1);
    EXPECT_EQ(board::toJson(r), text) << "a version-1 record is written back as it was";
    const board::ReplayCheck c = board::checkReplay(text, maps);
    EXPECT_TRUE(c.valid) << c.reason;
    EXPECT_TRUE(c.cleared);
    EXPECT_EQ(c.score, 9958);
    // written as version 2 with the shuffles found, it is the same play, checked by its record alone
    const board::Replay up = board::upgraded(r, c);
    // The four shuffles come from the check's result `c`, as the version-1 text has no place for
    // them. The upgraded record must pass on its own.
    EXPECT_EQ(up.version, 2);
    EXPECT_EQ(up.shuffles.size(), 4u);
    EXPECT_TRUE(std::any_of(up.shuffles.begin(), up.shuffles.end(), [](int k) { return k > 1; }));
    EXPECT_TRUE(board::checkReplay(board::toJson(up), maps).valid);
    // its shuffles are found again, not asked of the solver: one try each would not do
    board::Replay oneTry = r;
    // A version-2 record is taken at its word. With 1 for each of the four shuffles, the one that
    // really took several tries yields another board, and the record no longer holds.
    oneTry.version = 2;
    oneTry.shuffles.assign(4, 1);
    EXPECT_FALSE(board::checkReplay(board::toJson(oneTry), maps).valid);
    // and a version-1 record with a changed move is still refused, search or not
    const size_t at = text.find("\"pair\":[0,81]");
    ASSERT_NE(at, std::string::npos);
    std::string moved = text;
    moved.replace(at, 14, "\"pair\":[0,82]");
    EXPECT_FALSE(board::checkReplay(moved, maps).valid);
}

// Each side of the underscore takes one to three digits: 999_999 passes and 1000_0 does not. The
// whole name must fit, so a trailing newline or a file ending is refused too.
TEST(ReplayMaps, MapNamesAreDigitsAndAnUnderscoreOnly) {
    for (const char* ok : {"0_0", "11_23", "999_999"}) EXPECT_TRUE(board::validMapName(ok)) << ok;
    for (const char* bad : {"", "_", "0_", "_0", "0__0", "0_0_0", "a_1", "1_1.map", "../0_0", "0_0\n", "1000_0", "0/0"})
        EXPECT_FALSE(board::validMapName(bad)) << bad;
    const board::FolderMaps res(std::string(MAHJONG_SOURCE_DIR) + "/res");
    std::vector<uint8_t> bytes;
    std::string reason;
    EXPECT_TRUE(res.load("0_0", bytes, reason)) << reason;
    // The name rule applies in load as well, so a name holding a path is refused there. The next
    // name is well formed but has no map, which gives the "unknown map" reason.
    EXPECT_FALSE(res.load("../map/0_0", bytes, reason));
    EXPECT_FALSE(res.load("999_999", bytes, reason));
    EXPECT_NE(reason.find("unknown map"), std::string::npos);
}
