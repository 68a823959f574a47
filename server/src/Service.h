// The service's requests and answers, apart from HTTP itself: a request comes in as method,
// target, the token and the body, and leaves as a status and a JSON body. Each thread that
// answers requests calls handle() with its own Redis connection.
//
// Storage (every key of one leaderboard, or of one player, shares a hash tag, so it stays on one
// Redis Cluster shard and a play's writes are one script on one slot):
//   {p:ID}                 hash: name, th (SHA-256 of the token's secret), at (registration time)
//   {p:ID}:rl:W            plays of that player in rate window W
//   {a:ADDRESS}:rl:K:W     requests of kind K from that address in window W
//   {r:N}:lb               round N's leaderboard (1..6): member player id, score the round total
//   {r:N}:best:ID          hash: stage -> the player's best verified score of that stage
//   {r:N}:seen             hash: SHA-256 of a canonical replay -> player who sent it
//   {r:N}:names            hash: player id -> name, beside the leaderboard for one-slot reads
//   {d:YYYY-MM-DD}:lb / :seen / :names    the same for a day's daily results (best play)
#pragma once

#include <string>

#include "PlayCheck.h"
#include "Redis.h"

namespace mserver {

struct Limits {
    int playsPerMinute = 60;           // per player
    int requestsPerMinute = 300;       // per address, every endpoint but health
    int registrationsPerHour = 20;     // per address
};

struct Request {
    std::string method;
    std::string target;          // path and query
    std::string authorization;   // the Authorization header, as sent
    std::string body;
    std::string address;         // the client's address
};

struct Response {
    int status = 200;
    std::string body;            // JSON
    int retryAfter = 0;          // seconds, for 429
};

class Service {
public:
    Service(const PlayChecker& checker, Limits limits) : checker_(checker), limits_(limits) {}
    Response handle(const Request& req, Redis& redis) const;
    // limitsRedis holds the rate counters: the same Redis, or one kept apart (they need no fsync)
    Response handle(const Request& req, Redis& redis, Redis& limitsRedis) const;

private:
    Response registerPlayer(const Request& req, Redis& redis, Redis& limitsRedis) const;
    Response submitPlay(const Request& req, Redis& redis, Redis& limitsRedis, const std::string& query) const;
    Response leaderboard(const Request& req, Redis& redis, Redis& limitsRedis, const std::string& tag, const std::string& query) const;
    Response health(Redis& redis) const;
    // the player a bearer token belongs to (from the answer to authCall, which counts one play
    // against the player's rate when countPlay is set); empty id when the token is wrong
    struct Player {
        std::string id, name;
        long long plays = 0;
    };
    Redis::Call authCall(const std::string& id, bool countPlay) const;
    // the player this thread has already checked (known: the id is in the cache at all)
    Player knownPlayer(const std::string& id, const std::string& secret, bool& known) const;
    Player authenticated(const std::string& id, const std::string& secret, const Reply& answer) const;
    Redis::Call rateCall(const std::string& key, int windowSeconds) const;   // counts one request in the window
    bool overRate(const Reply& count, int limit, int windowSeconds, Response& refusal, const char* message) const;

    const PlayChecker& checker_;
    Limits limits_;
};

// Helpers the tests of the service reach too.
bool validName(const std::string& name);                       // 1-20 printable UTF-8 characters
bool jsonDepthWithin(const std::string& text, int maxDepth);   // nesting of [ and { outside strings
Response errorResponse(int status, const std::string& message);

}  // namespace mserver
