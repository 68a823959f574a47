/*
 * Answers the leaderboard API: handle() routes a request by path and method to a handler, which
 * turns it into Redis calls and their replies into JSON. Registering a player and sending a play
 * count the request against the address limit before the body is looked at. Tokens already checked
 * sit in a cache shared by the threads, so a later request can skip the player's record and send
 * its counters and data together. Changes of several steps are Lua scripts, which Redis runs
 * whole, so servers working side by side cannot interleave inside one. A StorageError thrown at
 * any depth becomes a 503 in handle().
 */
#include "Service.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "Crypto.h"
#include "services/Daily.h"

namespace mserver {

using nlohmann::json;

namespace {

// Checked on the raw text before the JSON library reads it: 16 open brackets at once pass, a 17th
// is refused.
constexpr int kMaxJsonDepth = 16;
constexpr int kAroundSpan = 2;   // rows shown on each side of the player

// Returns the stored token hash, the name and a play count. A player without a record gives an
// empty hash, which authenticated() treats like a wrong token. The counter is touched only when
// ARGV[2] is '1'; otherwise the count is 0.
const Script kAuthScript(R"lua(
local v = redis.call('HMGET', KEYS[1], 'th', 'name')
if not v[1] then return {'', '', 0} end
local n = 0
if ARGV[2] == '1' then
  n = redis.call('INCR', KEYS[2])
  if n == 1 then redis.call('EXPIRE', KEYS[2], ARGV[1]) end
end
return {v[1], v[2], n}
)lua");

// INCR creates a missing counter at 1, and only that first step sets the expiry, so later requests
// do not prolong the window's key. Being one script, it cannot leave a counter behind without an
// expiry.
const Script kRateScript(R"lua(
local n = redis.call('INCR', KEYS[1])
if n == 1 then redis.call('EXPIRE', KEYS[1], ARGV[1]) end
return n
)lua");

// The existence check and the write are one step, so two registrations that drew the same id
// cannot overwrite each other: the second gets 0.
const Script kRegisterScript(R"lua(
if redis.call('EXISTS', KEYS[1]) == 1 then return 0 end
redis.call('HSET', KEYS[1], 'name', ARGV[1], 'th', ARGV[2], 'at', ARGV[3])
return 1
)lua");

// A verified round play: the stage best rises, the round total is summed again from the bests
// and the leaderboard keeps it. All of it lands at once or not at all.
const Script kRoundPlayScript(R"lua(
local owner = redis.call('HGET', KEYS[1], ARGV[1])
if owner and owner ~= ARGV[2] then return {-1, 0, 0, 0} end
local status = 1
if not owner then
  status = 0
  local old = tonumber(redis.call('HGET', KEYS[2], ARGV[3]) or '-1')
  if tonumber(ARGV[4]) > old then redis.call('HSET', KEYS[2], ARGV[3], ARGV[4]) end
  local total = 0
  for _, v in ipairs(redis.call('HVALS', KEYS[2])) do total = total + tonumber(v) end
  redis.call('ZADD', KEYS[3], 'GT', total, ARGV[2])
  redis.call('HSET', KEYS[4], ARGV[2], ARGV[5])
  redis.call('HSET', KEYS[1], ARGV[1], ARGV[2])
end
local best = tonumber(redis.call('HGET', KEYS[2], ARGV[3]) or '0')
local total = tonumber(redis.call('ZSCORE', KEYS[3], ARGV[2]) or '0')
local rank = redis.call('ZREVRANK', KEYS[3], ARGV[2]) or -1
return {status, best, total, rank}
)lua");

// The status is 0 for a new replay, 1 when the same player sends it again and -1 when another
// player owns it; only 0 writes. ZADD GT adds a newcomer but never lowers a score: with 500 on the
// board, a new play of 400 returns status 0 and best 500. The rank counts from 0, or is -1 for a
// player not on the board.
const Script kDailyPlayScript(R"lua(
local owner = redis.call('HGET', KEYS[1], ARGV[1])
if owner and owner ~= ARGV[2] then return {-1, 0, 0} end
local status = 1
if not owner then
  status = 0
  redis.call('ZADD', KEYS[2], 'GT', ARGV[3], ARGV[2])
  redis.call('HSET', KEYS[3], ARGV[2], ARGV[4])
  redis.call('HSET', KEYS[1], ARGV[1], ARGV[2])
end
local best = tonumber(redis.call('ZSCORE', KEYS[2], ARGV[2]) or '0')
local rank = redis.call('ZREVRANK', KEYS[2], ARGV[2]) or -1
return {status, best, rank}
)lua");

// Reads the top rows and, when an id is given, the rows around it. Ranks count from 0: for a
// player at 1 and a span of 2, from is max(0, -1) = 0 and the rows 0 to 3 come back. The names
// follow the ids, the top's first and then the neighbours', which is the order rows() indexes by.
// An id without a name gets an empty string, so the list keeps its positions.
const Script kReadScript(R"lua(
local top = redis.call('ZREVRANGE', KEYS[1], 0, tonumber(ARGV[1]) - 1, 'WITHSCORES')
local count = redis.call('ZCARD', KEYS[1])
local rank, from, around = -1, 0, {}
if ARGV[2] ~= '' then
  local r = redis.call('ZREVRANK', KEYS[1], ARGV[2])
  if r then
    rank = r
    from = math.max(0, r - tonumber(ARGV[3]))
    around = redis.call('ZREVRANGE', KEYS[1], from, r + tonumber(ARGV[3]), 'WITHSCORES')
  end
end
local ids = {}
for i = 1, #top, 2 do ids[#ids + 1] = top[i] end
for i = 1, #around, 2 do ids[#ids + 1] = around[i] end
local names = {}
if #ids > 0 then names = redis.call('HMGET', KEYS[2], unpack(ids)) end
for i = 1, #ids do if not names[i] then names[i] = '' end end
return {top, count, rank, from, around, names}
)lua");

// Rate windows and daily dates are both worked out from this clock, so servers side by side need
// clocks in step to share the same windows.
long long nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string dumpJson(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

Response jsonResponse(int status, const json& body) { return Response{status, dumpJson(body), 0}; }

// Lower-case digits only, as hexOf ids are compared as plain text in keys. An empty string passes,
// so the caller has to check the length.
bool isHex(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool isBase64url(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

// query "a=1&b=2" -> value of key, or nullptr-like empty optional
bool queryValue(const std::string& query, const std::string& key, std::string& out) {
    size_t pos = 0;
    // The test is <= so that an empty last part is still looked at; after the last part pos
    // becomes size + 1 and the loop ends.
    while (pos <= query.size()) {
        size_t amp = query.find('&', pos);
        if (amp == std::string::npos) amp = query.size();
        const std::string part = query.substr(pos, amp - pos);
        const size_t eq = part.find('=');
        // Without an '=' eq is npos and substr takes the whole part, so a bare "daily" matches
        // with an empty value. The first match wins, and values are not percent-decoded.
        if (part.substr(0, eq) == key) {
            out = eq == std::string::npos ? std::string() : part.substr(eq + 1);
            return true;
        }
        pos = amp + 1;
    }
    return false;
}

// Turns a flat list of member, score, member, score into row objects. The pair at i = 2 is the
// second row: its rank is firstRank + 1 and its name stands at nameOffset + 1. A name past the end
// of the list becomes empty text.
json rows(const Reply& flat, const Reply& names, size_t nameOffset, long long firstRank) {
    json out = json::array();
    for (size_t i = 0; i + 1 < flat.elements.size(); i += 2) {
        const size_t n = nameOffset + i / 2;
        out.push_back({{"rank", firstRank + static_cast<long long>(i / 2)},
                       {"name", n < names.elements.size() ? names.elements[n].str : std::string()},
                       {"score", std::llround(std::strtod(flat.elements[i + 1].str.c_str(), nullptr))}});
    }
    return out;
}

}  // namespace

Response errorResponse(int status, const std::string& message) { return jsonResponse(status, {{"error", message}}); }

// Decodes the UTF-8 by hand and counts code points, not bytes: twenty four-byte characters are 80
// bytes and still a valid length. The first bad sequence or unwanted character ends the check.
bool validName(const std::string& name) {
    size_t count = 0;
    for (size_t i = 0; i < name.size();) {
        const unsigned char c = name[i];
        uint32_t cp = 0;
        size_t len = 0;
        // The lead byte gives the length of the sequence and its first payload bits. A
        // continuation byte in this place, 0x80 to 0xBF, matches no case and is refused.
        if (c < 0x80) cp = c, len = 1;
        else if ((c & 0xE0) == 0xC0) cp = c & 0x1F, len = 2;
        else if ((c & 0xF0) == 0xE0) cp = c & 0x0F, len = 3;
        else if ((c & 0xF8) == 0xF0) cp = c & 0x07, len = 4;
        else return false;
        // A sequence cut off by the end of the name is refused before its missing bytes are read.
        if (i + len > name.size()) return false;
        for (size_t k = 1; k < len; ++k) {
            const unsigned char cc = name[i + k];
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The smallest code point that needs each length, indexed by length. The bytes C0 80
        // decode to 0 with a length of 2, which is below 0x80, so they are refused.
        static const uint32_t minOf[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < minOf[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;   // overlong, surrogate
        // controls, line and paragraph separators, direction overrides and isolates, non-characters
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 || (cp >= 0x202A && cp <= 0x202E) ||
            (cp >= 0x2066 && cp <= 0x2069) || cp == 0x200E || cp == 0x200F || cp == 0xFEFF || (cp & 0xFFFE) == 0xFFFE)
            return false;
        i += len;
        ++count;
    }
    // This also stops an empty name, on which front() and back() below would be undefined.
    if (count < 1 || count > 20) return false;
    return name.front() != ' ' && name.back() != ' ';
}

// One pass over the text that counts both kinds of bracket together. It does not check that they
// pair up; the callers leave that to the JSON parser, which they run afterwards.
bool jsonDepthWithin(const std::string& text, int maxDepth) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

namespace {

// The bearer token's parts, checked for shape before anything is asked of Redis.
bool splitToken(const std::string& authorization, std::string& id, std::string& secret) {
    const std::string prefix = "Bearer ";
    if (authorization.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string token = authorization.substr(prefix.size());
    // 16 random bytes are 32 hex digits, and 32 bytes are 43 base64url characters without padding;
    // registerPlayer() makes tokens of just this shape. The size is tested first, so token[32]
    // exists.
    if (token.size() != 32 + 1 + 43 || token[32] != '.') return false;
    id = token.substr(0, 32);
    secret = token.substr(33);
    // The id becomes part of Redis keys, inside the braces of a hash tag, so nothing but hex
    // digits may get through. Both outputs are already filled when this is false: callers must go
    // by the result.
    return isHex(id) && isBase64url(secret);
}

}  // namespace

// The window's number is part of the key, so a new window starts a new counter. At second 125 with
// windows of 60 the number is 2, which covers 120 to 179. The expiry is one second longer than the
// window, so a counter begun at its start lasts to its end.
Redis::Call Service::rateCall(const std::string& key, int windowSeconds) const {
    const long long window = nowSeconds() / windowSeconds;
    return {&kRateScript, {key + ":" + std::to_string(window)}, {std::to_string(windowSeconds + 1)}};
}

// The count already includes this request: with a limit of 60 the 60th passes and the 61st is
// refused. A counter that failed throws, so the request ends as a 503 instead of going uncounted.
bool Service::overRate(const Reply& count, int limit, int windowSeconds, Response& refusal, const char* message) const {
    if (count.isError()) throw StorageError(count.str);
    if (count.asInt() <= limit) return false;
    const long long now = nowSeconds();
    refusal = errorResponse(429, message);
    // The time until the next window opens: at second 125 with windows of 60 it is (2 + 1) * 60 -
    // 125 = 55.
    refusal.retryAfter = std::max(1, static_cast<int>((now / windowSeconds + 1) * windowSeconds - now));
    return true;
}

// Both keys carry the tag {p:ID}, as a script's keys must share one slot in a cluster. The
// counter's key is passed even when nothing is to be counted.
Redis::Call Service::authCall(const std::string& id, bool countPlay) const {
    const std::string key = "{p:" + id + "}";
    return {&kAuthScript, {key, key + ":rl:" + std::to_string(nowSeconds() / 60)}, {"61", countPlay ? "1" : "0"}};
}

// Reads the answer to authCall(). An unknown id and a wrong secret give the same empty Player,
// while an error or a reply of another shape throws, so a storage failure is not mistaken for a
// bad token.
Service::Player Service::authenticated(const std::string& id, const std::string& secret, const Reply& r) const {
    Player p;
    if (r.isError() || r.elements.size() != 3) throw StorageError(r.isError() ? r.str : "unexpected reply from storage");
    const std::string& stored = r.elements[0].str;
    // both are 64 hex digits; the comparison takes the same time wherever they differ
    if (stored.size() != 64 || !sameSecret(stored, sha256Hex(secret))) return p;
    p.id = id;
    p.name = r.elements[1].str;
    p.plays = r.elements[2].asInt();
    return p;
}

namespace {

// Players whose token this server has checked: a token never changes, so a play needs no read of
// the player's record while it is here. Kept a few minutes, then read again; shared by the
// threads, in shards so that they seldom wait for one another.
struct KnownPlayer {
    // The hash as Redis stores it; the secret itself is not kept here. The entry counts as absent
    // from the second named by until.
    std::string tokenHash, name;
    long long until = 0;
};
constexpr long long kKnownSeconds = 300;
// With 16 shards this bounds the cache at 320000 players.
constexpr size_t kKnownMax = 20000;   // per shard

// The mutex guards the map: findKnown() and remember() hold it for as long as they touch players.
struct KnownShard {
    std::mutex mutex;
    std::unordered_map<std::string, KnownPlayer> players;
};

KnownShard& shardOf(const std::string& id) {
    static KnownShard shards[16];
    // The mask keeps the low four bits, 0 to 15, so it has to change together with the size of the
    // array.
    return shards[std::hash<std::string>{}(id) & 15];
}

// Hands out a copy made under the lock, since another thread may replace or clear the entry as
// soon as the lock is gone. An expired entry is reported as missing but stays until it is
// overwritten or the shard is cleared.
bool findKnown(const std::string& id, KnownPlayer& out) {
    KnownShard& shard = shardOf(id);
    std::lock_guard<std::mutex> lock(shard.mutex);
    const auto it = shard.players.find(id);
    if (it == shard.players.end() || it->second.until <= nowSeconds()) return false;
    out = it->second;
    return true;
}

void remember(const std::string& id, const std::string& tokenHash, const std::string& name) {
    KnownShard& shard = shardOf(id);
    std::lock_guard<std::mutex> lock(shard.mutex);
    // A full shard is emptied whole. That costs its players one more read of their record and
    // loses no data, as the cache only repeats what Redis holds.
    if (shard.players.size() >= kKnownMax) shard.players.clear();
    shard.players[id] = {tokenHash, name, nowSeconds() + kKnownSeconds};
}

// Runs the limit counters and the data calls in one round trip when both live in one Redis.
void runBoth(Redis& limits, const std::vector<Redis::Call>& limitCalls, Redis& data, const std::vector<Redis::Call>& dataCalls,
             std::vector<Reply>& limitReplies, std::vector<Reply>& dataReplies) {
    // Compares the objects, not their addresses on the network: two connections to one server
    // still take the separate path below.
    if (&limits == &data) {
        std::vector<Redis::Call> all = limitCalls;
        all.insert(all.end(), dataCalls.begin(), dataCalls.end());
        std::vector<Reply> replies = data.evalAll(all);
        // The limit calls went in first, so the first limitCalls.size() replies are theirs. This
        // relies on one reply per call, in the order of the calls.
        limitReplies.assign(replies.begin(), replies.begin() + static_cast<long>(limitCalls.size()));
        dataReplies.assign(replies.begin() + static_cast<long>(limitCalls.size()), replies.end());
        return;
    }
    limitReplies = limits.evalAll(limitCalls);
    dataReplies = dataCalls.empty() ? std::vector<Reply>{} : data.evalAll(dataCalls);
}

}  // namespace

// There are three outcomes. With known false, Redis has to be asked; with known true and an id,
// the token is right; with known true and an empty id, the cached hash differs and the token is
// refused without reading the record.
Service::Player Service::knownPlayer(const std::string& id, const std::string& secret, bool& known) const {
    Player p;
    KnownPlayer k;
    known = findKnown(id, k);
    if (known && sameSecret(k.tokenHash, sha256Hex(secret))) {
        p.id = id;
        p.name = k.name;
    }
    return p;
}

// Passing the same object twice makes runBoth() send counters and data as one batch.
Response Service::handle(const Request& req, Redis& redis) const { return handle(req, redis, redis); }

// The path is matched before the method, so a wrong method on a known path is a 405 and an unknown
// path a 404.
Response Service::handle(const Request& req, Redis& redis, Redis& limitsRedis) const {
    const size_t q = req.target.find('?');
    const std::string path = req.target.substr(0, q);
    const std::string query = q == std::string::npos ? std::string() : req.target.substr(q + 1);
    try {
        if (path == "/v1/health") {
            if (req.method != "GET" && req.method != "HEAD") return errorResponse(405, "method not allowed");
            return health(redis);
        }
        if (path == "/v1/players") {
            if (req.method != "POST") return errorResponse(405, "method not allowed");
            return registerPlayer(req, redis, limitsRedis);
        }
        if (path == "/v1/plays") {
            if (req.method != "POST") return errorResponse(405, "method not allowed");
            return submitPlay(req, redis, limitsRedis, query);
        }
        if (path.rfind("/v1/leaderboards/", 0) != 0) return errorResponse(404, "no such endpoint");
        if (req.method != "GET") return errorResponse(405, "method not allowed");
        const std::string rest = path.substr(std::string("/v1/leaderboards/").size());
        if (rest.rfind("round/", 0) == 0) {
            const std::string n = rest.substr(6);
            // Exactly one character from '1' to '6', so "01" or "10" is a 404 and the digit can go
            // into the key as it is.
            if (n.size() != 1 || n[0] < '1' || n[0] > '6') return errorResponse(404, "no such round (1 to 6)");
            return leaderboard(req, redis, limitsRedis, "{r:" + n + "}", query);
        }
        if (rest.rfind("daily/", 0) == 0) {
            const std::string date = rest.substr(6);
            long long days = 0;
            // The date becomes part of the Redis key, so only text that parseDate() accepts goes
            // further; the day number itself is not needed here.
            if (!parseDate(date, days)) return errorResponse(404, "no such day (YYYY-MM-DD)");
            return leaderboard(req, redis, limitsRedis, "{d:" + date + "}", query);
        }
        return errorResponse(404, "no such leaderboard");
    } catch (const StorageError&) {
        // The handlers have no storage error path of their own beyond throwing. Other kinds of
        // exception pass through to the caller.
        return errorResponse(503, "storage unavailable");
    }
}

Response Service::health(Redis& redis) const {
    const Reply r = redis.command("{health}", {"PING"});
    if (r.isError()) return errorResponse(503, "storage unavailable");
    return jsonResponse(200, {{"ok", true}, {"maps", checker_.mapCount()}, {"cluster", redis.isCluster()}});
}

// Both counters rise before either limit or the body is checked, so a malformed request also uses
// up one of the address's registrations for the hour.
Response Service::registerPlayer(const Request& req, Redis& redis, Redis& limitsRedis) const {
    const std::string addr = "{a:" + req.address + "}";
    const std::vector<Reply> counts = limitsRedis.evalAll({rateCall(addr + ":rl:req", 60), rateCall(addr + ":rl:reg", 3600)});
    Response refusal;
    if (overRate(counts[0], limits_.requestsPerMinute, 60, refusal, "too many requests from this address")) return refusal;
    if (overRate(counts[1], limits_.registrationsPerHour, 3600, refusal, "too many new players from this address")) return refusal;
    if (!jsonDepthWithin(req.body, kMaxJsonDepth)) return errorResponse(400, "JSON nested too deeply");
    // The false turns off exceptions: bad input comes back as a discarded value, tested next.
    const json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded()) return errorResponse(400, "malformed JSON");
    if (!body.is_object() || !body.contains("name") || !body["name"].is_string())
        return errorResponse(400, "expected {\"name\":\"...\"}");
    const std::string name = body["name"].get<std::string>();
    if (!validName(name)) return errorResponse(400, "a name is 1 to 20 printable characters");
    const std::string id = hexOf(randomBytes(16));
    const std::string secret = base64url(randomBytes(32));
    // Only the hash of the secret is stored, so the full token exists in this one answer and
    // cannot be read back from Redis later.
    const Reply r = redis.eval(kRegisterScript, {"{p:" + id + "}"}, {name, sha256Hex(secret), std::to_string(nowSeconds())});
    if (r.isError()) throw StorageError(r.str);
    if (r.asInt() != 1) return errorResponse(503, "could not make a player id; try again");
    return jsonResponse(201, {{"id", id}, {"token", id + "." + secret}, {"name", name}});
}

// A play passes through the address limit, the token, the player's limit, the checker and then one
// script that records it. The calls sent first depend on what the cache knows of the player.
Response Service::submitPlay(const Request& req, Redis& redis, Redis& limitsRedis, const std::string& query) const {
    const std::string addr = "{a:" + req.address + "}";
    std::string id, secret;
    const bool shaped = splitToken(req.authorization, id, secret);
    bool known = false;
    Player p = shaped ? knownPlayer(id, secret, known) : Player{};
    std::vector<Redis::Call> limitCalls{rateCall(addr + ":rl:req", 60)}, dataCalls;
    // A cached player's play is counted in the first batch. An unknown one is looked up first and
    // counted below, once the token has proved right. A misshapen token, or a wrong one for a
    // cached id, adds no call and ends in the 401.
    if (!p.id.empty()) limitCalls.push_back(rateCall("{p:" + id + "}:rl:plays", 60));
    else if (shaped && !known) dataCalls.push_back(authCall(id, false));
    std::vector<Reply> counts, data;
    runBoth(limitsRedis, limitCalls, redis, dataCalls, counts, data);   // one round trip where they share a Redis
    Response refusal;
    if (overRate(counts[0], limits_.requestsPerMinute, 60, refusal, "too many requests from this address")) return refusal;
    if (!dataCalls.empty()) {   // this thread had not seen the player yet
        p = authenticated(id, secret, data[0]);
        if (!p.id.empty()) {
            remember(id, data[0].elements[0].str, p.name);
            // Puts the play count at counts[1], where the cached path has it too. Only the key is
            // taken from rateCall(); 61 is again the window plus one second.
            counts.push_back(limitsRedis.eval(kRateScript, rateCall("{p:" + id + "}:rl:plays", 60).keys, {"61"}));
        }
    }
    // Has to stay ahead of the next check: counts[1] exists only when the player was accepted.
    if (p.id.empty()) return errorResponse(401, "missing or wrong token");
    if (overRate(counts[1], limits_.playsPerMinute, 60, refusal, "too many plays from this player")) return refusal;
    if (!jsonDepthWithin(req.body, kMaxJsonDepth)) return errorResponse(400, "JSON nested too deeply");
    if (!json::accept(req.body)) return errorResponse(400, "malformed JSON");

    const PlayVerdict v = checker_.check(req.body);
    if (!v.valid) return jsonResponse(422, {{"valid", false}, {"reason", v.reason}});
    // Hashes the checker's canonical text, not the body, so two bodies that reduce to the same
    // text count as one replay.
    const std::string hash = sha256Hex(v.canonical);

    std::string daily;
    if (queryValue(query, "daily", daily)) {
        // Both are day numbers, today being whole UTC days. If today is 20000, the days 19999 to
        // 20001 are accepted.
        long long days = 0, today = nowSeconds() / 86400;
        if (!parseDate(daily, days)) return errorResponse(400, "daily is a date YYYY-MM-DD");
        // a day stays open a little past its end everywhere on Earth, and no longer
        if (days < today - 1 || days > today + 1) return jsonResponse(422, {{"valid", false}, {"reason", "that day's daily results are closed"}});
        daily::Date date;
        if (!daily::parseDate(daily, date)) return errorResponse(400, "daily is a date YYYY-MM-DD");
        // The day's deal is worked out again from the date, and round, stage and deal must all
        // match it; a valid play of another deal is a 422 and is not recorded.
        const daily::Deal want = daily::dealOf(date);
        if (v.round != want.round || v.stage != want.stage || v.deal != want.deal)
            return jsonResponse(422, {{"valid", false}, {"reason", "not that day's daily deal"}});
        const std::string tag = "{d:" + daily + "}";
        // The order of keys and arguments is the one the script reads by position. The three keys
        // share the day's tag, which keeps them on one slot.
        const Reply r = redis.eval(kDailyPlayScript, {tag + ":seen", tag + ":lb", tag + ":names"},
                                   {hash, p.id, std::to_string(v.score), p.name});
        if (r.isError() || r.elements.size() != 3) throw StorageError(r.isError() ? r.str : "unexpected reply");
        if (r.elements[0].asInt() < 0) return errorResponse(409, "this replay was sent by another player");
        return jsonResponse(200, {{"valid", true}, {"score", v.score}, {"daily", daily}, {"dailyBest", r.elements[1].asInt()},
                                  {"rank", r.elements[2].asInt() + 1}, {"repeat", r.elements[0].asInt() == 1}});
    }
    const int round = v.round + 1;   // leaderboards are named round1..round6
    const std::string tag = "{r:" + std::to_string(round) + "}";
    // With bests of 100 and 200 on two stages, a new 250 on the second makes the total 350; a new
    // 150 there leaves it at 300. The stage bests are kept per player and round, under the same
    // tag as the board.
    const Reply r = redis.eval(kRoundPlayScript, {tag + ":seen", tag + ":best:" + p.id, tag + ":lb", tag + ":names"},
                               {hash, p.id, std::to_string(v.stage), std::to_string(v.score), p.name});
    if (r.isError() || r.elements.size() != 4) throw StorageError(r.isError() ? r.str : "unexpected reply");
    if (r.elements[0].asInt() < 0) return errorResponse(409, "this replay was sent by another player");
    // On a repeat nothing is written, and the best, total and rank are those of now, not of the
    // first sending. The score is this play's own and may be lower than stageBest.
    return jsonResponse(200, {{"valid", true},
                              {"score", v.score},
                              {"stageBest", r.elements[1].asInt()},
                              {"round", round},
                              {"roundTotal", r.elements[2].asInt()},
                              {"rank", r.elements[3].asInt() + 1},
                              {"repeat", r.elements[0].asInt() == 1}});
}

Response Service::leaderboard(const Request& req, Redis& redis, Redis& limitsRedis, const std::string& tag, const std::string& query) const {
    long long limit = 10;
    std::string value;
    if (queryValue(query, "limit", value)) {
        char* end = nullptr;
        limit = std::strtoll(value.c_str(), &end, 10);
        // An empty value leaves end at the terminator, so it needs its own test; *end catches
        // "10x". A number too large for strtoll is clamped to its maximum and then fails the
        // range.
        if (value.empty() || *end || limit < 1 || limit > 100) return errorResponse(400, "limit is a whole number from 1 to 100");
    }
    bool around = false;
    if (queryValue(query, "around", value)) {
        if (value != "me") return errorResponse(400, "around takes only \"me\"");
        around = true;
    }
    // Without "around" the id stays empty, which tells kReadScript to skip the neighbours and
    // leaves "me" and "around" out of the answer.
    std::string id, secret;
    if (around && !splitToken(req.authorization, id, secret)) return errorResponse(401, "missing or wrong token");
    // the rate, the token and the board in one round trip: the board is read around the id the
    // token names, and thrown away when the token is not that player's
    bool known = false;
    const bool mine = around && !knownPlayer(id, secret, known).id.empty();
    std::vector<Redis::Call> dataCalls{{&kReadScript, {tag + ":lb", tag + ":names"}, {std::to_string(limit), id, std::to_string(kAroundSpan)}}};
    if (around && !known) dataCalls.push_back(authCall(id, false));
    std::vector<Reply> counts, replies;
    runBoth(limitsRedis, {rateCall("{a:" + req.address + "}:rl:req", 60)}, redis, dataCalls, counts, replies);
    Response refusal;
    if (overRate(counts[0], limits_.requestsPerMinute, 60, refusal, "too many requests from this address")) return refusal;
    // A wrong token for a cached player is known before the batch is sent, but answered only here,
    // so that the request still counts against the address.
    if (around && known && !mine) return errorResponse(401, "missing or wrong token");
    if (around && !known) {
        // replies[1] exists because authCall() was added under this same condition.
        const Player p = authenticated(id, secret, replies[1]);
        if (p.id.empty()) return errorResponse(401, "missing or wrong token");
        remember(id, replies[1].elements[0].str, p.name);
    }
    const Reply& r = replies[0];
    const std::string& me = id;
    if (r.isError() || r.elements.size() != 6) throw StorageError(r.isError() ? r.str : "unexpected reply");
    const Reply& top = r.elements[0];
    const long long rank = r.elements[2].asInt(), from = r.elements[3].asInt();
    json out = {{"entries", rows(top, r.elements[5], 0, 1)}, {"count", r.elements[1].asInt()}};
    if (!me.empty()) {
        // The names of the top rows come first: 10 rows are 20 elements, so the neighbours' names
        // start at index 10. from counts from 0 and the shown ranks from 1.
        json around = rows(r.elements[4], r.elements[5], top.elements.size() / 2, from + 1);
        // Stays null for a player who is not on this board: the rank is then -1 and there are no
        // neighbours to search.
        json mine = nullptr;
        for (const json& row : around)
            if (row["rank"] == rank + 1) mine = row;
        out["me"] = mine;
        out["around"] = around;
    }
    return jsonResponse(200, out);
}

}  // namespace mserver
