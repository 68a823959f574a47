// The online leaderboards client. When the game is given a server address it registers the player
// once (the token is kept in the data folder, readable by the player only), sends each cleared
// play's replay, and reads leaderboards for the overlay. A play is written to the queue on disk
// before it is sent and leaves it only when the server has answered for it, so a play made offline,
// or while the server is down, or in a game that is quit, is sent again later, with a growing pause
// between tries; the server counts the same replay once, so sending again is always safe.
//
// Everything here runs on the game's thread, driven by update() in the frames while the client has
// work (the game draws nothing while still, so the client asks for frames only then); only the
// transport (libcurl on a worker thread, or the browser's fetch) waits for the network.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plugins/HttpTransport.h"

namespace plugins {

struct OnlineRow {
    long long rank = 0;
    std::string name;   // as the player typed it: shown as text, never read as markup
    long long score = 0;
};

struct OnlineBoard {
    bool ok = false;
    std::string error;              // when not ok, in words for the overlay and the log
    bool answered = false;          // when not ok: the server answered (error is its reason or status)
    std::vector<OnlineRow> top;     // the first ten
    std::vector<OnlineRow> around;  // the rows around the player (the player's own included)
    long long myRank = 0;           // 0: the player has no score on this board
    long long count = 0;            // players on the board
};

class OnlineServices {
public:
    static OnlineServices* getInstance();

    // serverUrl "" turns the client off. dataDir holds online.json and online-queue/ (the
    // browser keeps both in localStorage). playerName is what a first registration sends.
    void configure(const std::string& serverUrl, const std::string& dataDir, const std::string& playerName);
    // The browser: the server set in the page (Module.leaderboardServer, localStorage
    // "mahjong.server" or ?server= in the address), else the page's own origin when it answers
    // /v1/health as the service does; otherwise the local stand-in stays.
    void configureFromPage();
    bool enabled() const { return !server_.empty(); }
    const std::string& server() const { return server_; }

    void submitPlay(const std::string& replayJson, const std::string& daily = "");   // queued on disk first
    // "round/1" or "daily/2026-12-25"; done runs on the game's thread, once
    void fetchBoard(const std::string& board, std::function<void(const OnlineBoard&)> done);

    // The game writes each cleared play to replays/last.json in the data folder (in the browser,
    // to the settings key "replayLast") before the result shows; the result calls this, and a
    // replay not queued before is queued: for the day's daily results when daily is a date.
    void noticeReplay(const std::string& daily = "");
    void update(float dt);                 // runs each frame while there is work (start() schedules it)
    void start();                          // schedules update() while there is work
    bool flush(double seconds);            // desktop, at quit: tries to empty the queue for at most this long
    size_t queued() const { return queue_.size(); }
    bool registered() const { return !token_.empty(); }
    const std::string& playerName() const { return name_; }
    const std::string& lastError() const { return lastError_; }

    void setTransport(std::unique_ptr<HttpTransport> t);   // tests
    void reset();                                           // tests: forget everything in memory

private:
    struct Pending {
        std::string file;   // its file in the queue folder (desktop)
        std::string path;   // request path
        std::string body;
    };
    struct BoardAsk {
        std::string board;
        std::function<void(const OnlineBoard&)> done;
    };
    void loadState();
    void saveCredentials();
    void saveQueue();
    void removeQueued(const Pending& p);
    void step();
    void registerNow();
    void sendFirst();
    void askBoard(BoardAsk ask);
    void failed(const HttpAnswer& a, const std::string& what);
    bool hasWork() const;
    static double now();   // seconds, steady

    std::string server_, dataDir_, name_, wantedName_;
    std::string id_, token_;
    std::vector<Pending> queue_;
    std::unique_ptr<HttpTransport> transport_;
    bool busy_ = false;          // a registration or a play is waiting for its answer
    double nextTry_ = 0;
    double backoff_ = 0;
    unsigned seq_ = 0;
    std::string lastError_;
    std::string lastReplay_;      // digest of the last replay file queued
};

}  // namespace plugins
