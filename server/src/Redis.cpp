/*
 * Sends commands and scripts to one Redis server or to the right node of a cluster, and turns
 * hiredis replies into plain values. command and eval go through run, which picks the node by
 * slot, sends, and follows redirects; evalAll queues several scripts first and then collects their
 * answers. The first use asks the seed node for the slot map, and a StorageError in these calls
 * makes the next one ask again. Nodes, contexts and the slot table are changed without locks, so
 * an object belongs to one thread.
 */
#include "Redis.h"

#include <sys/time.h>

#include "Crypto.h"

#include <chrono>
#include <thread>

namespace mserver {

namespace {

// Makes a deep copy, so the caller can free the hiredis reply at once. Strings are copied by
// length and may contain zero bytes. Reply types without a case here, nil among them, become NIL.
Reply convert(const redisReply* r) {
    Reply out;
    switch (r->type) {
    case REDIS_REPLY_STRING: out.type = Reply::STRING; out.str.assign(r->str, r->len); break;
    case REDIS_REPLY_STATUS: out.type = Reply::STATUS; out.str.assign(r->str, r->len); break;
    case REDIS_REPLY_ERROR: out.type = Reply::ERROR; out.str.assign(r->str, r->len); break;
    case REDIS_REPLY_INTEGER: out.type = Reply::INTEGER; out.integer = r->integer; break;
    case REDIS_REPLY_ARRAY:
        out.type = Reply::ARRAY;
        out.elements.reserve(r->elements);
        for (size_t i = 0; i < r->elements; ++i) out.elements.push_back(convert(r->element[i]));
        break;
    default: out.type = Reply::NIL; break;
    }
    return out;
}

uint16_t crc16(std::string_view s) {
    // CRC16-CCITT (XMODEM), the checksum Redis Cluster takes modulo 16384
    uint16_t crc = 0;
    for (unsigned char c : s) {
        crc ^= static_cast<uint16_t>(c) << 8;
        // One step per bit: the top bit is shifted out and, if it was set, the polynomial is mixed
        // in. The casts cut the result back to 16 bits. The text "123456789" gives 0x31C3.
        for (int i = 0; i < 8; ++i) crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}

bool startsWith(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }

// "MOVED 3999 127.0.0.1:6381" -> host, port
bool redirectTarget(const std::string& err, std::string& host, int& port) {
    // Finds the second space, after the error word and the slot number. The port is split off at
    // the last colon, because an IPv6 host contains colons itself. A port that is not a number
    // becomes 0 and the redirect is not followed.
    const size_t sp2 = err.find(' ', err.find(' ') + 1);
    if (sp2 == std::string::npos) return false;
    const std::string addr = err.substr(sp2 + 1);
    const size_t colon = addr.rfind(':');
    if (colon == std::string::npos) return false;
    host = addr.substr(0, colon);
    port = std::atoi(addr.c_str() + colon + 1);
    return port > 0;
}

}  // namespace

long long Reply::asInt() const {
    if (type == INTEGER) return integer;
    if (type == STRING) {
        try {
            size_t used = 0;
            const long long v = std::stoll(str, &used);
            // The whole string must be used: "12a" stops after 2 of 3 characters and is refused.
            // What stoll throws for no digits or for overflow is caught, so the caller meets only
            // StorageError.
            if (used == str.size()) return v;
        } catch (const std::exception&) {
        }
    }
    throw StorageError("unexpected reply from storage");
}

// The digest is taken from the member, since src has been moved from by then. This relies on
// source being declared before sha1.
Script::Script(std::string src) : source(std::move(src)), sha1(sha1Hex(source)) {}

uint16_t keySlot(std::string_view key) {
    // Only the first opening brace and the first closing brace after it count. "{u1}:a" and
    // "{u1}:b" both hash "u1" and share a slot, while an empty pair "{}" means that the whole key
    // is hashed.
    const size_t open = key.find('{');
    if (open != std::string_view::npos) {
        const size_t close = key.find('}', open + 1);
        if (close != std::string_view::npos && close > open + 1) key = key.substr(open + 1, close - open - 1);
    }
    // The mask equals modulo 16384, as that is a power of two.
    return crc16(key) & 16383;
}

Redis::Redis(std::string host, int port, int timeoutMs, std::string password)
    : seedHost_(std::move(host)), seedPort_(port), password_(std::move(password)), timeoutMs_(timeoutMs) {}

Redis::~Redis() {
    for (auto& n : nodes_) drop(*n);
}

void Redis::drop(Node& n) {
    if (n.ctx) redisFree(n.ctx);
    // Clearing the pointer makes a second drop harmless and tells connected to open a new
    // connection.
    n.ctx = nullptr;
}

Redis::Node& Redis::nodeFor(const std::string& host, int port) {
    for (auto& n : nodes_)
        if (n->host == host && n->port == port) return *n;
    // Each Node is allocated on its own and not removed before the destructor, so the pointers in
    // slotOwner_ stay good when the vector grows.
    nodes_.push_back(std::make_unique<Node>());
    nodes_.back()->host = host;
    nodes_.back()->port = port;
    return *nodes_.back();
}

redisContext* Redis::connected(Node& n) {
    if (n.ctx) return n.ctx;
    // Whole seconds and the rest in microseconds: 1500 ms becomes 1 s and 500000 us.
    timeval tv{timeoutMs_ / 1000, (timeoutMs_ % 1000) * 1000};
    redisContext* c = redisConnectWithTimeout(n.host.c_str(), n.port, tv);
    if (!c || c->err) {
        const std::string why = c ? c->errstr : "out of memory";
        if (c) redisFree(c);
        throw StorageError("cannot reach Redis at " + n.host + ":" + std::to_string(n.port) + ": " + why);
    }
    redisSetTimeout(c, tv);   // a Redis that stops answering fails the request instead of hanging it
    if (!password_.empty()) {
        const char* argv[2] = {"AUTH", password_.c_str()};
        const size_t lens[2] = {4, password_.size()};
        auto* r = static_cast<redisReply*>(redisCommandArgv(c, 2, argv, lens));
        const bool ok = r && r->type == REDIS_REPLY_STATUS;
        if (r) freeReplyObject(r);
        if (!ok) {
            redisFree(c);
            throw StorageError("Redis at " + n.host + ":" + std::to_string(n.port) + " refused the password");
        }
    }
    // Stored only after AUTH has succeeded, so a context that was refused is never reused.
    n.ctx = c;
    return c;
}

void Redis::append(Node& n, const std::vector<std::string>& args) {
    redisContext* c = connected(n);
    std::vector<const char*> argv;
    std::vector<size_t> lens;
    for (const std::string& a : args) {
        argv.push_back(a.data());
        lens.push_back(a.size());
    }
    // hiredis formats the command into its own output buffer, so args need not outlive this call.
    // Each append must be matched by one receive on the same node.
    if (redisAppendCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lens.data()) != REDIS_OK) {
        drop(n);
        throw StorageError("Redis connection lost");
    }
}

Reply Redis::receive(Node& n) {
    void* raw = nullptr;
    // Answers on one connection come in the order of the commands, which is how evalAll pairs them
    // with its calls.
    if (!n.ctx || redisGetReply(n.ctx, &raw) != REDIS_OK || !raw) {
        drop(n);
        throw StorageError("Redis connection lost");
    }
    Reply out = convert(static_cast<redisReply*>(raw));
    freeReplyObject(raw);
    return out;
}

Redis::Node& Redis::target(std::string_view routingKey) {
    if (!discovered_) discover();
    if (cluster_) {
        Node* owner = slotOwner_[keySlot(routingKey)];
        if (owner) return *owner;
    }
    // Used for a single server, and in a cluster for a slot with no known owner; there the seed's
    // answer shows where to go.
    return nodeFor(seedHost_, seedPort_);
}

std::vector<Reply> Redis::evalAll(const std::vector<Call>& calls) {
    std::vector<Reply> out;
    std::vector<Node*> where;
    try {
        for (const Call& c : calls) {
            Node& n = target(c.keys.empty() ? std::string_view() : std::string_view(c.keys.front()));
            std::vector<std::string> argv{"EVALSHA", c.script->sha1, std::to_string(c.keys.size())};
            argv.insert(argv.end(), c.keys.begin(), c.keys.end());
            argv.insert(argv.end(), c.args.begin(), c.args.end());
            append(n, argv);
            where.push_back(&n);
        }
        for (Node* n : where) out.push_back(receive(*n));
    } catch (const StorageError&) {
        // An unread answer would be taken for the reply to a later command, so these connections
        // cannot be kept. A node listed twice is simply dropped twice.
        for (Node* n : where) drop(*n);   // answers may be left unread on them
        discovered_ = false;
        throw;
    }
    // Runs only after all queued answers have been read, because eval waits for its own answer on
    // the same connections. Other errors, such as one raised by the script, stay in the result for
    // the caller.
    for (size_t i = 0; i < calls.size(); ++i) {
        const std::string& e = out[i].str;
        if (out[i].isError() && (startsWith(e, "NOSCRIPT") || startsWith(e, "MOVED ") || startsWith(e, "ASK ") ||
                                 startsWith(e, "TRYAGAIN") || startsWith(e, "CLUSTERDOWN")))
            out[i] = eval(*calls[i].script, calls[i].keys, calls[i].args);
    }
    return out;
}

Reply Redis::send(Node& n, const std::vector<std::string>& args, bool asking) {
    redisContext* c = connected(n);
    std::vector<const char*> argv;
    std::vector<size_t> lens;
    argv.reserve(args.size());
    lens.reserve(args.size());
    for (const std::string& a : args) {
        argv.push_back(a.data());
        lens.push_back(a.size());
    }
    if (asking) {
        const char* ask = "ASKING";
        redisAppendCommand(c, ask);
    }
    redisAppendCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lens.data());
    void* raw = nullptr;
    // ASKING has an answer of its own, which arrives first and must be taken off before the
    // command's. Redis applies it to the next command only, so the two are sent together.
    if (asking) {
        if (redisGetReply(c, &raw) != REDIS_OK) {
            drop(n);
            throw StorageError("Redis connection lost");
        }
        freeReplyObject(raw);
    }
    if (redisGetReply(c, &raw) != REDIS_OK || !raw) {
        // Copied before drop, which frees the context that holds the text.
        const std::string why = c->errstr;
        drop(n);
        throw StorageError("Redis connection lost: " + why);
    }
    Reply out = convert(static_cast<redisReply*>(raw));
    freeReplyObject(raw);
    return out;
}

void Redis::discover() {
    Node& seed = nodeFor(seedHost_, seedPort_);
    Reply slots = send(seed, {"CLUSTER", "SLOTS"}, false);
    if (slots.isError()) {   // "cluster support disabled": a single server
        cluster_ = false;
        discovered_ = true;
        return;
    }
    cluster_ = true;
    // Slots that no range covers stay null, and commands for them go to the seed.
    slotOwner_.assign(16384, nullptr);
    for (const Reply& range : slots.elements) {
        // A range is first slot, last slot, then the master as host and port; replicas after it
        // are not used. Entries of another shape are skipped.
        if (range.elements.size() < 3 || range.elements[2].elements.size() < 2) continue;
        const long long lo = range.elements[0].integer, hi = range.elements[1].integer;
        std::string host = range.elements[2].elements[0].str;
        // A cluster node that does not know its own address reports none, so the host we already
        // reach it by is used.
        if (host.empty()) host = seedHost_;
        const int port = static_cast<int>(range.elements[2].elements[1].integer);
        Node& owner = nodeFor(host, port);
        // The second bound keeps a reply with too high a last slot from writing past the table.
        for (long long s = lo; s <= hi && s < 16384; ++s) slotOwner_[s] = &owner;
    }
    discovered_ = true;
}

bool Redis::isCluster() {
    if (!discovered_) discover();
    return cluster_;
}

Reply Redis::run(std::string_view routingKey, const std::vector<std::string>& args) {
    if (!discovered_) discover();
    Node* target = &nodeFor(seedHost_, seedPort_);
    const uint16_t slot = keySlot(routingKey);
    if (cluster_ && slotOwner_[slot]) target = slotOwner_[slot];
    bool asking = false;
    // Each redirect or wait uses up one of 8 sends, so nodes that point at each other cannot hold
    // the caller forever.
    for (int attempt = 0; attempt < 8; ++attempt) {
        Reply r = send(*target, args, asking);
        asking = false;
        // Without a cluster there is no redirect to follow, so even an error goes straight back to
        // the caller.
        if (!r.isError() || !cluster_) return r;
        std::string host;
        int port = 0;
        if (startsWith(r.str, "MOVED ") && redirectTarget(r.str, host, port)) {
            target = &nodeFor(host, port);
            // Remembered for this slot, so later commands go straight to the new owner.
            slotOwner_[slot] = target;
            continue;
        }
        // The slot is still being moved, so its recorded owner stays and only this command goes to
        // the other node.
        if (startsWith(r.str, "ASK ") && redirectTarget(r.str, host, port)) {
            target = &nodeFor(host, port);
            asking = true;
            continue;
        }
        if (startsWith(r.str, "TRYAGAIN") || startsWith(r.str, "CLUSTERDOWN")) {
            // Waits 20, 40, 80 and 160 ms, then 320 ms each time, about 1.6 s if all 8 attempts
            // end here. The map is read again afterwards because a failover may have given the
            // slot a new owner.
            std::this_thread::sleep_for(std::chrono::milliseconds(20 << std::min(attempt, 4)));
            discovered_ = false;
            discover();
            if (slotOwner_[slot]) target = slotOwner_[slot];
            continue;
        }
        return r;
    }
    throw StorageError("Redis Cluster kept redirecting slot " + std::to_string(slot));
}

Reply Redis::command(std::string_view routingKey, const std::vector<std::string>& args) {
    try {
        return run(routingKey, args);
    } catch (const StorageError&) {
        discovered_ = false;   // the cluster's layout may have changed with the failure
        throw;
    }
}

Reply Redis::eval(const Script& script, const std::vector<std::string>& keys, const std::vector<std::string>& args) {
    // The first key stands for them all, since keys of one script share a slot.
    const std::string routing = keys.empty() ? std::string() : keys.front();
    std::vector<std::string> argv;
    argv.reserve(3 + keys.size() + args.size());
    argv.push_back("EVALSHA");
    argv.push_back(script.sha1);
    argv.push_back(std::to_string(keys.size()));
    argv.insert(argv.end(), keys.begin(), keys.end());
    argv.insert(argv.end(), args.begin(), args.end());
    Reply r = command(routing, argv);
    // NOSCRIPT means that nothing was run, so sending the script again cannot carry it out twice.
    // Only the first two words change; the key count, keys and arguments have the same places in
    // EVAL, and Redis then keeps the script for later EVALSHA calls.
    if (r.isError() && startsWith(r.str, "NOSCRIPT")) {   // this node (or a restarted one) lacks it
        argv[0] = "EVAL";
        argv[1] = script.source;
        r = command(routing, argv);
    }
    return r;
}

}  // namespace mserver
