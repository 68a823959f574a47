/*
 * Registers the player with a leaderboard server, sends finished plays to it from a queue and
 * reads boards back. configure picks the server, loads the stored state and starts a scheduled
 * update. Each update polls the transport, whose callbacks change the state, and then takes one
 * step: registering while there is no token, otherwise sending the oldest play. busy_ keeps these
 * to one at a time, and nextTry_ with backoff_ spaces out the tries. On the desktop a play is a
 * file until the server takes or refuses it; in the browser the whole queue is one stored value.
 */
#include "plugins/OnlineServices.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>

#include "engine/eng.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "engine/platform/web/LocalStorage.h"

// The text is returned in memory from _malloc, which the caller has to free. Access to the page's
// storage can throw, and then the setting counts as empty.
EM_JS(char*, plugins_web_setting, (const char* which), {
  var w = UTF8ToString(which), v = "";
  try {
    if (w === "server") {
      // The page's own setting wins over the stored one, and that over the address's "server"
      // parameter.
      v = Module.leaderboardServer || window.localStorage.getItem("mahjong.server") ||
          new URLSearchParams(window.location.search).get("server") || "";
    } else if (w === "origin") {
      v = window.location.origin || "";
    } else if (w === "name") {
      v = window.localStorage.getItem("mahjong.playerName") || "";
    }
  } catch (e) { v = ""; }
  var n = lengthBytesUTF8(v) + 1, p = _malloc(n);
  stringToUTF8(v, p, n);
  return p;
});
#else
#include <filesystem>

#include "engine/io/AtomicFile.h"
#endif

namespace plugins {

using nlohmann::json;

namespace {

constexpr const char* kCredentials = "online.json";
constexpr const char* kQueueDir = "online-queue";
constexpr double kMaxBackoff = 60;

#ifndef __EMSCRIPTEN__
// A file that cannot be opened gives an empty string, which the callers take as nothing stored.
std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
#else
std::string readKey(const char* key) {
    auto bytes = eng::LocalStorage(key).load();
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}
bool writeKey(const char* key, const std::string& value) {
    return eng::LocalStorage(key).save(std::vector<uint8_t>(value.begin(), value.end()));
}
#endif

// The parser is told not to throw: a body that is no JSON becomes a discarded value, which is no
// object. An HTML page with status 502 therefore gives "HTTP 502", and status 0 gives the fixed
// text.
std::string errorOf(const HttpAnswer& a) {
    const json j = json::parse(a.body, nullptr, false);
    if (j.is_object()) {
        if (j.contains("error") && j["error"].is_string()) return j["error"].get<std::string>();
        if (j.contains("reason") && j["reason"].is_string()) return j["reason"].get<std::string>();
    }
    return a.status ? "HTTP " + std::to_string(a.status) : "the server cannot be reached";
}

// Entries that are not objects are skipped. A missing rank or score counts as 0, and a name that
// is not text becomes empty, which the overlay draws as "?".
std::vector<OnlineRow> rowsOf(const json& list) {
    std::vector<OnlineRow> out;
    if (!list.is_array()) return out;
    for (const json& e : list) {
        if (!e.is_object()) continue;
        OnlineRow r;
        r.rank = e.value("rank", 0LL);
        r.name = e.contains("name") && e["name"].is_string() ? e["name"].get<std::string>() : std::string();
        r.score = e.value("score", 0LL);
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace

OnlineServices* OnlineServices::getInstance() {
    static OnlineServices instance;
    return &instance;
}

void OnlineServices::setTransport(std::unique_ptr<HttpTransport> t) { transport_ = std::move(t); }

// Unlike configure, this drops the transport too, so the next configure makes a new one unless
// setTransport has supplied it.
void OnlineServices::reset() {
    server_.clear();
    id_.clear();
    token_.clear();
    queue_.clear();
    busy_ = false;
    nextTry_ = backoff_ = 0;
    lastReplay_.clear();
    transport_.reset();
}

void OnlineServices::configure(const std::string& serverUrl, const std::string& dataDir, const std::string& playerName) {
    // Trailing slashes are cut because the paths added later begin with one. The result is also
    // the key of the stored credentials, so both spellings of an address find the same player.
    std::string url = serverUrl;
    while (!url.empty() && url.back() == '/') url.pop_back();
    if (!url.empty() && url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        eng::log("online: \"%s\" is not an http:// or https:// address; leaderboards stay on this device", serverUrl.c_str());
        url.clear();
    }
    server_ = url;
    dataDir_ = dataDir;
    wantedName_ = playerName.empty() ? "Player" : playerName;
    // loadState may put the stored name here, and a refusal by the server puts "Player";
    // wantedName_ keeps what was asked for.
    name_ = wantedName_;
    id_.clear();
    token_.clear();
    // Emptied before loadState appends the stored plays, or a second configure would hold them
    // twice.
    queue_.clear();
    busy_ = false;
    nextTry_ = 0;
    backoff_ = 0;
    lastReplay_.clear();
    if (!enabled()) return;
    // A transport that is already there is kept. configure can be called from one of its
    // callbacks, while its poll is still running.
    if (!transport_) transport_ = makeHttpTransport();
    loadState();
    start();
}

void OnlineServices::configureFromPage() {
#ifdef __EMSCRIPTEN__
    auto setting = [](const char* which) {
        char* v = plugins_web_setting(which);
        std::string out = v ? v : "";
        std::free(v);
        return out;
    };
    const std::string name = setting("name");
    const std::string server = setting("server");
    // A server that was named is used unasked. Otherwise the page's own origin is tried, and
    // adopted only if its health answer is a 200 with "ok" true.
    if (!server.empty()) return configure(server, "", name);
    const std::string origin = setting("origin");
    // A page that was not loaded over http or https has no server to ask.
    if (origin.rfind("http", 0) != 0) return;
    if (!transport_) transport_ = makeHttpTransport();
    transport_->send({"GET", origin + "/v1/health", "", ""}, [this, origin, name](const HttpAnswer& a) {
        const json j = json::parse(a.body, nullptr, false);
        if (a.status == 200 && j.is_object() && j.value("ok", false) == true) configure(origin, "", name);
    });
#endif
}

// The steady clock does not jump when the system time is changed. Its values mean nothing in
// another run, so nextTry_ is never stored.
double OnlineServices::now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// May be called at any time: it does nothing without work and does not schedule a second update
// beside a running one.
void OnlineServices::start() {
    if (!hasWork()) return;
    eng::Scheduler* s = eng::Director::getInstance()->getScheduler();
    if (!s || s->isScheduled("onlineServices", nullptr)) return;
    s->schedule([this](float dt) { update(dt); }, nullptr, 0, eng::Scheduler::REPEAT_FOREVER, 0, "onlineServices");
}

void OnlineServices::loadState() {
#ifdef __EMSCRIPTEN__
    const std::string creds = readKey("mahjong.online");
    const std::string queue = readKey("mahjong.online.queue");
#else
    const std::string creds = readWhole(dataDir_ + "/" + kCredentials);
    std::string queue;
#endif
    if (!creds.empty()) {
        const json j = json::parse(creds, nullptr, false);
        // Kept beside the servers and not under one of them, so a change of server does not send
        // the last replay again.
        if (j.is_object() && j.contains("lastReplay") && j["lastReplay"].is_string()) lastReplay_ = j["lastReplay"].get<std::string>();
        const json* mine = nullptr;
        if (j.is_object() && j.contains("servers") && j["servers"].is_object() && j["servers"].contains(server_))
            mine = &j["servers"][server_];
        // Id and token are taken as a pair. When they are not, token_ stays empty and the next
        // step registers.
        if (mine && mine->is_object() && (*mine)["id"].is_string() && (*mine)["token"].is_string()) {
            id_ = (*mine)["id"].get<std::string>();
            token_ = (*mine)["token"].get<std::string>();
            if ((*mine)["name"].is_string()) name_ = (*mine)["name"].get<std::string>();
        } else if (j.is_discarded()) {
            eng::log("online: %s is damaged; the player registers again", kCredentials);
        }
    }
#ifdef __EMSCRIPTEN__
    const json q = json::parse(queue.empty() ? "[]" : queue, nullptr, false);
    if (q.is_array())
        for (const json& e : q)
            if (e.is_object() && e["path"].is_string() && e["body"].is_string())
                queue_.push_back({"", e["path"].get<std::string>(), e["body"].get<std::string>()});
#else
    // With an error code, a queue folder that does not exist yet is an empty list instead of an
    // exception.
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::path(dataDir_) / kQueueDir;
    std::vector<std::string> files;
    // A file set aside ends in ".bad", so it is not looked at again in later runs.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());   // named by the time they were made: oldest first
    for (const std::string& f : files) {
        const json e = json::parse(readWhole((dir / f).string()), nullptr, false);
        if (e.is_object() && e["path"].is_string() && e["body"].is_string()) {
            queue_.push_back({f, e["path"].get<std::string>(), e["body"].get<std::string>()});
        } else {
            eng::log("online: %s/%s is not a queued play; it is set aside", kQueueDir, f.c_str());
            std::filesystem::rename(dir / f, dir / (f + ".bad"), ec);
        }
    }
#endif
}

// Reads the stored object again and changes only this server's entry, so the players registered on
// other servers survive. Text that is no JSON object is replaced by a new one.
void OnlineServices::saveCredentials() {
#ifdef __EMSCRIPTEN__
    json j = json::parse(readKey("mahjong.online"), nullptr, false);
#else
    const std::string path = dataDir_ + "/" + kCredentials;
    json j = json::parse(readWhole(path), nullptr, false);
#endif
    if (!j.is_object()) j = json::object();
    if (!j.contains("servers") || !j["servers"].is_object()) j["servers"] = json::object();
    if (!lastReplay_.empty()) j["lastReplay"] = lastReplay_;
    // An empty token means the server has forgotten the player; the entry goes, so that the next
    // run does not use it again.
    if (token_.empty()) j["servers"].erase(server_);
    else j["servers"][server_] = {{"id", id_}, {"token", token_}, {"name", name_}};
#ifdef __EMSCRIPTEN__
    writeKey("mahjong.online", j.dump());
#else
    // written whole or not at all, readable by the player alone: the token is a password
    if (!eng::saveFileAtomically(path, j.dump(1), "online", 0600)) eng::log("online: %s cannot be written; the player registers again next time", path.c_str());
#endif
}

// The browser's queue is rewritten whole after each change. On the desktop there is nothing to do,
// as each play has its own file.
void OnlineServices::saveQueue() {
#ifdef __EMSCRIPTEN__
    json q = json::array();
    for (const Pending& p : queue_) q.push_back({{"path", p.path}, {"body", p.body}});
    writeKey("mahjong.online.queue", q.dump());
#endif
}

// Looks the play up by file and body instead of taking the front, because configure may have
// rebuilt the queue while the answer was on its way. The play must be passed as a copy, not as an
// element of queue_, since the erase would destroy it.
void OnlineServices::removeQueued(const Pending& p) {
#ifndef __EMSCRIPTEN__
    if (!p.file.empty()) std::remove((dataDir_ + "/" + kQueueDir + "/" + p.file).c_str());
#endif
    auto it = std::find_if(queue_.begin(), queue_.end(), [&](const Pending& q) { return q.file == p.file && q.body == p.body; });
    if (it != queue_.end()) queue_.erase(it);
    saveQueue();
}

// Only stores the play and wakes the update; step sends it later. The file is written before the
// play enters the queue in memory, so it can survive a quit before it is sent.
void OnlineServices::submitPlay(const std::string& replayJson, const std::string& daily) {
    if (!enabled()) return;
    Pending p;
    p.path = daily.empty() ? "/v1/plays" : "/v1/plays?daily=" + daily;
    p.body = replayJson;
#ifndef __EMSCRIPTEN__
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::path(dataDir_) / kQueueDir;
    std::filesystem::create_directories(dir, ec);
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    char name[64];
    // Zeros in front make the order of the names the order of time, which loadState relies on:
    // 1700000000000 ms with number 7 gives "01700000000000-0007.json". The number keeps plays of
    // the same millisecond apart.
    std::snprintf(name, sizeof name, "%014lld-%04u.json", ms, seq_++ % 10000);
    p.file = name;
    const json e = {{"path", p.path}, {"body", p.body}};
    if (!eng::saveFileAtomically((dir / name).string(), e.dump(), "online", 0600))
        eng::log("online: %s cannot be written; this play is sent from memory only", (dir / name).c_str());
#endif
    queue_.push_back(p);
    saveQueue();
    nextTry_ = 0;   // a new play is worth a try at once
    backoff_ = 0;
    start();
}

// The pause doubles with each failure in a row: 1, 2, 4, 8, 16, 32 and then 60 seconds. Up to a
// quarter is added at random, so that many clients do not return together; the third failure waits
// 4 to 5 seconds.
void OnlineServices::failed(const HttpAnswer& a, const std::string& what) {
    backoff_ = backoff_ <= 0 ? 1 : std::min(kMaxBackoff, backoff_ * 2);
    static std::mt19937 jitter(std::random_device{}());
    double wait = backoff_ * std::uniform_real_distribution<double>(1.0, 1.25)(jitter);
    // The server's own wish counts when it is longer: with a pause of 4 to 5 seconds, a
    // Retry-After of 30 waits 30.
    if (a.retryAfter > wait) wait = a.retryAfter;
    nextTry_ = now() + wait;
    lastError_ = what + ": " + errorOf(a);
    eng::log("online: %s; trying again in %.0f s", lastError_.c_str(), wait);
}

void OnlineServices::registerNow() {
    busy_ = true;
    const json body = {{"name", name_}};
    transport_->send({"POST", server_ + "/v1/players", body.dump(), ""}, [this](const HttpAnswer& a) {
        busy_ = false;
        const json j = json::parse(a.body, nullptr, false);
        // Only a 201 with both texts counts. No play is sent from here; the next step finds the
        // token and goes on to the queue.
        if (a.status == 201 && j.is_object() && j["id"].is_string() && j["token"].is_string()) {
            id_ = j["id"].get<std::string>();
            token_ = j["token"].get<std::string>();
            backoff_ = 0;
            lastError_.clear();
            saveCredentials();
            return;
        }
        if (a.status == 400 && name_ != "Player") {   // the server does not take this name
            eng::log("online: the server refused the name \"%s\" (%s); registering as \"Player\"", name_.c_str(), errorOf(a).c_str());
            // No pause is set, so the next step tries again at once. If "Player" is refused as
            // well, the test above fails and the normal pause applies, which keeps this from
            // looping.
            name_ = "Player";
            return;
        }
        failed(a, "registering");
    });
}

void OnlineServices::sendFirst() {
    busy_ = true;
    // A copy, because the queue can change before the answer comes and removeQueued needs the
    // play's file and body.
    const Pending p = queue_.front();
    transport_->send({"POST", server_ + p.path, p.body, token_}, [this, p](const HttpAnswer& a) {
        busy_ = false;
        if (a.status == 200) {
            backoff_ = 0;
            lastError_.clear();
            removeQueued(p);
            return;
        }
        // The play stays queued. With the token gone, the next step registers, and the play then
        // goes out under the new one.
        if (a.status == 401) {   // the server no longer knows this player (its data was reset)
            eng::log("online: the server does not know this player any more; registering again");
            id_.clear();
            token_.clear();
            saveCredentials();
            return;
        }
        if (a.status == 400 || a.status == 409 || a.status == 413 || a.status == 422) {
            // the server has looked at it and will never take it: sending it again changes nothing
            eng::log("online: a play was not accepted (%s)", errorOf(a).c_str());
            removeQueued(p);
            return;
        }
        // What is left, such as no connection, a 429 or a 5xx, may pass, so the play stays in the
        // queue.
        failed(a, "sending a play");
    });
}

// The token comes before the queue, as a play is sent with it. While busy_ is set or the pause
// lasts, nothing is sent.
void OnlineServices::step() {
    if (!enabled() || !transport_ || busy_ || now() < nextTry_) return;
    if (token_.empty()) return registerNow();
    if (!queue_.empty()) sendFirst();
}

void OnlineServices::noticeReplay(const std::string& daily) {
    if (!enabled()) return;
#ifndef __EMSCRIPTEN__
    const std::string text = readWhole(dataDir_ + "/replays/last.json");
#else
    const std::string text = eng::UserDefault::getInstance()->getStringForKey("replayLast");
#endif
    // Text that is missing, longer than 64 KiB or no JSON is not queued, but older plays still get
    // their chance through start().
    if (text.empty() || text.size() > 64 * 1024 || !json::accept(text)) return start();
    char digest[48];
    // Hash and length together stand for the replay, so its whole text need not be kept for the
    // comparison.
    std::snprintf(digest, sizeof digest, "%016zx-%zu", std::hash<std::string>{}(text), text.size());
    if (lastReplay_ == digest) return start();   // already queued (perhaps in an earlier run); a pause may be over
    lastReplay_ = digest;
    submitPlay(text, daily);
    // Saved after the play is stored: a stop between the two could queue it twice, but would not
    // lose it.
    saveCredentials();
}

bool OnlineServices::hasWork() const {
    if (!transport_) return false;
    // Tested before enabled(), so the health question, which is sent while no server is set, is
    // also polled for its answer.
    if (!transport_->idle()) return true;   // an answer is on its way
    // During a pause this is false although plays are waiting; they stay queued until something
    // calls start() again.
    return enabled() && !queue_.empty() && now() >= nextTry_;
}

void OnlineServices::update(float) {
    if (transport_) {
        // Polled first, so an answer that frees busy_ or brings the token can be followed by the
        // next request in the same frame.
        transport_->poll();
        step();
    }
    // frames are drawn only while something runs: the client stops asking for them when it waits
    // for nothing (a pause after a failure ends at the next start, clear, leaderboard or quit)
    if (!hasWork()) {
        if (eng::Scheduler* s = eng::Director::getInstance()->getScheduler()) s->unschedule("onlineServices", nullptr);
    }
}

void OnlineServices::fetchBoard(const std::string& board, std::function<void(const OnlineBoard&)> done) {
    // Here done runs before fetchBoard returns; otherwise it runs later, from a poll. A caller has
    // to be ready for both.
    if (!enabled() || !transport_) {
        OnlineBoard b;
        b.error = "no server";
        done(b);
        return;
    }
    askBoard({board, std::move(done)});
    start();
}

// Does not look at busy_ or nextTry_, so a board can be asked for while a play is on its way or
// during a pause.
void OnlineServices::askBoard(BoardAsk ask) {
    std::string url = server_ + "/v1/leaderboards/" + ask.board + "?limit=10";
    // The server can only tell who "me" is by the token, so the rows around the player are left
    // out before registration.
    if (!token_.empty()) url += "&around=me";
    auto done = std::move(ask.done);
    // Captures the callback alone and leaves the queue and the credentials untouched.
    transport_->send({"GET", url, "", token_}, [done](const HttpAnswer& a) {
        OnlineBoard b;
        const json j = json::parse(a.body, nullptr, false);
        if (a.status == 200 && j.is_object()) {
            b.ok = true;
            b.top = rowsOf(j.value("entries", json::array()));
            b.around = rowsOf(j.value("around", json::array()));
            b.count = j.value("count", 0LL);
            if (j.contains("me") && j["me"].is_object()) b.myRank = j["me"].value("rank", 0LL);
        } else {
            b.error = errorOf(a);
            // Lets the overlay tell a server that answered with an error from one that was not
            // reached.
            b.answered = a.status != 0;
        }
        done(b);
    });
}

// Blocks the caller for about the given seconds at most and tells whether the queue is empty. The
// browser does not wait, because fetch answers come from the page's event loop, which a wait here
// would hold up.
bool OnlineServices::flush(double seconds) {
#ifdef __EMSCRIPTEN__
    (void)seconds;
    return queue_.empty();
#else
    if (!enabled() || !transport_) return queue_.empty();
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    nextTry_ = 0;   // at quit there is no time for the usual pause
    while (std::chrono::steady_clock::now() < end) {
        transport_->poll();
        // A request under way is waited for. A failure puts nextTry_ in the future and so ends the
        // loop early; plays whose files were written are loaded again in the next run.
        if (!busy_ && (queue_.empty() || now() < nextTry_)) break;   // done, or the server is not there
        step();
        // Leaves the worker thread time to finish instead of spinning on poll.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return queue_.empty();
#endif
}

}  // namespace plugins
