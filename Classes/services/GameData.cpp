/*
 * Keeps the game's options, progress, scores and counters in memory and copies them to and from
 * the engine's settings store. The constructor first sets defaults and then runs the readers,
 * which replace them with what the store holds. Options, stars, review values and stages are read
 * only when their group's marker key is non-empty, while best scores and times have one key a
 * stage and need no marker. Integer and boolean readers go through storedInt and storedBool, which
 * check type and range and hand refused values to a Refusals object. The save methods set values
 * in the store, and saveFlush then asks it to flush them.
 */
#include "GameData.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "engine/core/Log.h"
#include "engine/io/UserDefault.h"
#include "engine/platform/Application.h"
#include "engine/scene/Director.h"

namespace {

// The generator is seeded once per process: by the first store made, or earlier by setSeed.
bool generatorSeeded = false;

// The format must take exactly one %d, as the compiler does not check it here. The two-number form
// below needs at most 25 bytes for "E%d_%d", two eleven-character ints and the terminator
// included, so 32 are enough for the keys used.
std::string key(const char* format, int a) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, a);
    return buf;
}

std::string key(const char* format, int a, int b) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, a, b);
    return buf;
}

// What one group's read refused, gathered for its one log line.
class Refusals {
public:
    // Counts every refusal but keeps the text of the first four, so a badly damaged store cannot
    // produce an endless line. After six refusals the log lists four and adds " and 2 more".
    void add(const std::string& what) {
        if (++count_ <= kShown) items_ += (items_.empty() ? "" : ", ") + what;
    }
    void log(const char* group, const char* outcome) const {
        if (count_ == 0) return;
        const std::string more = count_ > kShown ? " and " + std::to_string(count_ - kShown) + " more" : "";
        eng::log("settings: %s out of range: %s%s; %s", group, items_.c_str(), more.c_str(), outcome);
    }

private:
    static constexpr int kShown = 4;
    int count_ = 0;
    std::string items_;
};

// Whatever is neither an integer nor a boolean is taken to be a string, and std::get throws on
// another type. A new alternative in the store's Value type therefore needs its own branch here.
// The text is cut to 16 bytes to keep the log short.
std::string describe(const eng::settings::Value& v) {
    if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    if (const auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    return "\"" + std::get<std::string>(v).substr(0, 16) + "\"";
}

// The stored integer when there is one in lo..hi; def when the key is missing; def, noted, when the
// key holds anything else.
int storedInt(eng::UserDefault* store, const std::string& k, int lo, int hi, int def, Refusals& refused) {
    const auto& values = store->values();
    auto it = values.find(k);
    if (it == values.end()) return def;
    const auto* i = std::get_if<int64_t>(&it->second);
    // The range is checked on the 64-bit value, before the cast. Narrowed first, 4294967297 would
    // typically turn into 1 and pass as a valid setting.
    if (i && *i >= lo && *i <= hi) return static_cast<int>(*i);
    refused.add(k + " = " + describe(it->second) + " (" + std::to_string(lo) + ".." + std::to_string(hi) + ")");
    return def;
}

bool storedBool(eng::UserDefault* store, const std::string& k, bool def, Refusals& refused) {
    const auto& values = store->values();
    auto it = values.find(k);
    if (it == values.end()) return def;
    // There is no conversion between types: an integer 1 under a boolean key is refused and not
    // read as true.
    if (const auto* b = std::get_if<bool>(&it->second)) return *b;
    refused.add(k + " = " + describe(it->second) + " (true or false)");
    return def;
}

}  // namespace

bool GameData::isPlayTime(const std::string& t) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The length is tested first, which makes the indexing valid. Minutes run from 00 to 99 and
    // seconds from 00 to 59, so the initial "99:99" does not count as a time and can never be
    // saved as a best one.
    return t.size() == 5 && digit(t[0]) && digit(t[1]) && t[2] == ':' && t[3] >= '0' && t[3] <= '5' && digit(t[4]);
}

GameData* GameData::getInstance() {
    static GameData* instance = new GameData();
    return instance;
}

void GameData::setSeed(long seed) {
    generatorSeeded = true;
    srand48(seed);
}

int GameData::languageSlot(const std::string& tag) {
    // Without a separator find_first_of gives npos and the whole tag is kept, so "pt" and "pt-BR"
    // both end in slot 10.
    const std::string lang = tag.substr(0, tag.find_first_of("-_"));
    if (lang == "zh") {
        // "zh-TW" (and the script form "zh-Hant" that some platforms report) is traditional
        const std::string rest = tag.size() > 3 ? tag.substr(3) : std::string();
        // rfind with position 0 is a prefix test: "zh_Hant_TW" leaves "Hant_TW" and gives slot 3.
        // A plain "zh" or "zh-CN" gives 2.
        return rest == "TW" || rest.rfind("Hant", 0) == 0 ? 3 : 2;
    }
    // Slots 2 and 3 are blank because Chinese was settled above. The loop skips blanks, otherwise
    // an empty tag would match slot 2 instead of falling through to English.
    static const char* const slots[] = {"en", "ko", "", "", "ja", "es", "fr", "de", "it", "ru", "pt", "id"};
    for (int i = 0; i < kLanguages; ++i)
        if (*slots[i] && lang == slots[i]) return i;
    // "in" is the former ISO 639 code for Indonesian, which some systems still report, so it
    // shares the slot of "id".
    if (lang == "in") return 11;
    return 0;
}

GameData::GameData() {
    store = eng::UserDefault::getInstance();
    if (!generatorSeeded) {
        generatorSeeded = true;
        srand48(static_cast<long>(std::time(nullptr)));
    }

    screenSize = eng::Director::getInstance()->getVisibleSize();
    // Tools and tests run without a window: they see the 4:3 design screen.
    if (screenSize.width <= 0 || screenSize.height <= 0) screenSize = eng::Size{1024, 768};
    // Half of the height beyond the 768 of the design screen: a height of 1366 gives 299, and the
    // 4:3 design screen gives 0.
    screenOffset = (screenSize.height - 768) / 2;
    prevScene = 0;

    eng::Application* app = eng::Application::getInstance();
    languageIndex = app ? languageSlot(app->getCurrentLanguageCode()) : 0;

    soundOn = bgmOn = autoZoom = true;
    themeIndex = tileIndex = 0;
    playScore = 0;
    for (auto& row : stageState) {
        // Each round starts with its first stage open and the others locked. The extra entry past
        // the last stage stays 0, and the loops that save and read stages stop before it.
        for (int s = 0; s < kStages; ++s) row[s] = 1;
        row[0] = 2;
        row[kStages] = 0;
    }
    playTimeText = "99:99";
    adCounter = 1;
    popupAdPending = false;
    reviewDone = false;
    stageIndex = roundIndex = 0;
    playStars = 2;
    reviewCounter = 2;
    starCounter = 300;
    runPlayCount = totalPlayCount = 0;

    // The defaults above must be in place by now. The readers leave fields alone when a group has
    // no marker, and on a first start readStage writes stageState to the store as it stands.
    readOption();
    readStar();
    readStage();
    readReview();
    readBestScore();
    readBestTime();
}

std::string GameData::getBestTime(int round, int stage) {
    const std::string stored = store->getStringForKey(key("E%d_%d", round, stage).c_str());
    return isPlayTime(stored) ? stored : playTimeText;
}

void GameData::saveBestTime(int round, int stage) {
    if (!isPlayTime(playTimeText)) return;
    const std::string k = key("E%d_%d", round, stage);
    const std::string stored = store->getStringForKey(k.c_str());
    // both are "MM:SS", so the text order is the order of the times
    if (!isPlayTime(stored) || stored > playTimeText) store->setStringForKey(k.c_str(), playTimeText);
}

void GameData::readBestTime() {
    Refusals refused;
    for (int r = 0; r < kRounds; ++r) {
        for (int s = 0; s < kStages; ++s) {
            const std::string k = key("E%d_%d", r, s);
            const auto& values = store->values();
            auto it = values.find(k);
            if (it == values.end()) continue;
            const auto* text = std::get_if<std::string>(&it->second);
            if (text && isPlayTime(*text)) continue;
            // The value is described before it is deleted, because `it` may point at the very
            // entry that the deletion removes.
            refused.add(k + " = " + describe(it->second) + " (MM:SS)");
            store->deleteValueForKey(k.c_str());
        }
    }
    refused.log("best times", "those stages keep no best time");
}

int GameData::getBestScore(int round, int stage) const {
    return validIndex(round, stage) ? bestScore[round][stage] : 0;
}

void GameData::saveBestScore(int round, int stage) {
    if (!validIndex(round, stage) || !isScore(playScore)) return;
    const std::string k = key("D%d_%d", round, stage);
    const int stored = store->getIntegerForKey(k.c_str());
    // A stored 0 counts as no score, so even a playScore of 0 is written then. A stored 20000
    // fails isScore and gives way to any valid score, although it is the larger number.
    if (stored == 0 || !isScore(stored) || playScore > stored) {
        bestScore[round][stage] = playScore;
        store->setIntegerForKey(k.c_str(), playScore);
    }
}

void GameData::readBestScore() {
    Refusals refused;
    for (int r = 0; r < kRounds; ++r) {
        for (int s = 0; s < kStages; ++s) {
            const std::string k = key("D%d_%d", r, s);
            const auto& values = store->values();
            auto it = values.find(k);
            const auto* score = it == values.end() ? nullptr : std::get_if<int64_t>(&it->second);
            bestScore[r][s] = storedInt(store, k, 0, kMaxScore, 0, refused);
            // a refused score leaves the store too, so that the next clear of the stage writes its own
            if (it != values.end() && !(score && isScore(*score))) store->deleteValueForKey(k.c_str());
        }
    }
    refused.log("best scores", "those stages keep no best score");
}

// Adds up the scores in memory, so a new best must have gone through saveBestScore before it shows
// in the total.
long long GameData::getTotalScore(int round) const {
    if (round < 0 || round >= kRounds) return 0;
    long long total = 0;
    for (int s = 0; s < kStages; ++s) total += bestScore[round][s];
    return total;
}

void GameData::saveStage() {
    store->setStringForKey("a", "0");
    for (int r = 0; r < kRounds; ++r) {
        // Each round becomes a string of 72 bytes, one a stage, holding the state as a raw number:
        // a state of 5 is the byte 5, not the character '5'.
        std::string text(kStages, '\0');
        for (int s = 0; s < kStages; ++s) text[s] = static_cast<char>(stageState[r][s]);
        store->setStringForKey(key("A%d", r).c_str(), text);
    }
}

void GameData::readStage() {
    if (store->getStringForKey("a").empty()) {
        saveStage();
        return;
    }
    for (int r = 0; r < kRounds; ++r) {
        const std::string k = key("A%d", r);
        const std::string text = store->getStringForKey(k.c_str());
        bool bad = false;
        // A string shorter than 72 bytes updates only the stages it covers, and bytes beyond the
        // last stage are ignored.
        for (size_t s = 0; s < text.size() && s < static_cast<size_t>(kStages); ++s) {
            const int value = static_cast<unsigned char>(text[s]);
            // a damaged settings file must not hand the stage screens a state they cannot show
            if (value < 1 || value > 6) {
                bad = true;
                continue;
            }
            stageState[r][s] = static_cast<signed char>(value);
        }
        if (bad) eng::log("settings: %s holds a stage state outside 1..6; those stages keep their default", k.c_str());
    }
}

void GameData::saveOption() {
    store->setStringForKey("c", "0");
    store->setBoolForKey("C1", soundOn);
    store->setBoolForKey("C2", bgmOn);
    store->setBoolForKey("C3", autoZoom);
    store->setIntegerForKey("C4", themeIndex);
    store->setIntegerForKey("C5", tileIndex);
}

void GameData::readOption() {
    if (store->getStringForKey("c").empty()) return;
    Refusals refused;
    soundOn = storedBool(store, "C1", true, refused);
    bgmOn = storedBool(store, "C2", true, refused);
    autoZoom = storedBool(store, "C3", true, refused);
    // The upper limits follow from the counts: with four backgrounds C4 may be 0 to 3, so a stored
    // 4 falls back to 0.
    themeIndex = storedInt(store, "C4", 0, kThemes - 1, 0, refused);
    tileIndex = storedInt(store, "C5", 0, kTileSets - 1, 0, refused);
    refused.log("options", "the defaults are used");
    saveOption();   // a no-op unless something was refused
}

void GameData::saveReview() {
    store->setStringForKey("f", "0");
    store->setBoolForKey("F1", reviewDone);
    store->setIntegerForKey("F2", reviewCounter);
}

void GameData::readReview() {
    if (store->getStringForKey("f").empty()) return;
    Refusals refused;
    reviewDone = storedBool(store, "F1", false, refused);
    reviewCounter = storedInt(store, "F2", 0, kMaxCounter, 2, refused);
    refused.log("review values", "the defaults are used");
    // Writing the group back puts the defaults over refused values, so the next read does not
    // refuse them again.
    saveReview();
}

void GameData::saveStar() {
    store->setStringForKey("b", "0");
    store->setIntegerForKey("B1", starCounter);
}

void GameData::readStar() {
    if (store->getStringForKey("b").empty()) return;
    Refusals refused;
    starCounter = storedInt(store, "B1", 0, kMaxCounter, 300, refused);
    refused.log("the star counter", "the default is used");
    saveStar();
}

void GameData::saveFlush() { store->flush(); }

// Each call moves the counter, so it must be asked once per occasion. From the initial 1 the
// answers are true, false, true and so on. The counter is not stored, so a new run begins with
// true again.
bool GameData::isAds() {
    adCounter = adCounter + 1;
    if (adCounter > 1) {
        adCounter = 0;
        return true;
    }
    return false;
}

int GameData::getStarCnt(int round) const {
    if (round < 0 || round >= kRounds) return 0;
    int stars = 0;
    // A cleared stage holds 3 plus its stars, so state 5 adds 2 and state 3, cleared without
    // stars, adds 0.
    for (int s = 0; s < kStages; ++s)
        if (stageState[round][s] > 2) stars += stageState[round][s] - 3;
    return stars;
}

int GameData::getOpenStageCnt(int round) const {
    if (round < 0 || round >= kRounds) return 0;
    // Searches from the end for the last cleared stage and returns its position, not the number
    // cleared: with only stages 0 and 4 cleared the result is 5.
    for (int s = kStages - 1; s >= 0; --s)
        if (stageState[round][s] > 2) return s + 1;
    return 0;
}
