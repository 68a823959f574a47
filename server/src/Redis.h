// The service's way to Redis: one connection (or one per cluster node) owned by one thread.
//
// hiredis speaks to a single server, so the cluster part lives here: at the first command the
// client asks the node it was given for CLUSTER SLOTS; when that node is not in cluster mode every
// command goes to it, otherwise each command goes to the node that serves the slot of its routing
// key (CRC16 of the key's {hash tag}, as Redis Cluster computes it). A MOVED answer updates the
// slot's owner and re-reads the map, an ASK answer is followed once with ASKING, and a node that
// is briefly without an owner for a slot (TRYAGAIN, CLUSTERDOWN) is asked again a few times.
// Every key that one command or script touches carries the same hash tag, so a command never
// spans slots.
//
// A lost connection throws StorageError; the next command connects again. A command that failed
// that way may or may not have been carried out: callers answer "unavailable" and rely on the
// client sending the same (idempotent) request again.
#pragma once

#include <hiredis/hiredis.h>

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace mserver {

struct StorageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Reply {
    enum Type { NIL, STRING, INTEGER, ARRAY, STATUS, ERROR } type = NIL;
    std::string str;
    long long integer = 0;
    std::vector<Reply> elements;

    bool isError() const { return type == ERROR; }
    long long asInt() const;   // an integer, or a string holding one; throws StorageError otherwise
};

uint16_t keySlot(std::string_view key);   // Redis Cluster slot of a key (its hash tag if it has one)

// A Lua script sent by its SHA-1 (EVALSHA), sent whole with EVAL where a node does not know it yet.
struct Script {
    explicit Script(std::string src);
    std::string source;
    std::string sha1;
};

class Redis {
public:
    // password: sent with AUTH on every new connection when not empty (Redis' requirepass)
    Redis(std::string host, int port, int timeoutMs = 2000, std::string password = {});
    ~Redis();
    Redis(const Redis&) = delete;
    Redis& operator=(const Redis&) = delete;

    // Runs a command on the node serving routingKey's slot.
    Reply command(std::string_view routingKey, const std::vector<std::string>& args);
    // Runs a script; every key is in keys, and all carry one hash tag.
    Reply eval(const Script& script, const std::vector<std::string>& keys, const std::vector<std::string>& args);

    // Several scripts at once: each is sent to its node before any answer is read, so the calls
    // cost one round trip together. Answers come back in the order of the calls; one that met a
    // redirect or an unknown script is run again on its own.
    struct Call {
        const Script* script;
        std::vector<std::string> keys, args;
    };
    std::vector<Reply> evalAll(const std::vector<Call>& calls);

    bool isCluster();   // connects when not connected yet

private:
    struct Node {
        std::string host;
        int port = 0;
        redisContext* ctx = nullptr;
    };
    void discover();
    Node& nodeFor(const std::string& host, int port);
    redisContext* connected(Node& n);
    Reply send(Node& n, const std::vector<std::string>& args, bool asking);
    void append(Node& n, const std::vector<std::string>& args);
    Reply receive(Node& n);
    Node& target(std::string_view routingKey);
    Reply run(std::string_view routingKey, const std::vector<std::string>& args);
    void drop(Node& n);

    std::string seedHost_;
    int seedPort_;
    std::string password_;
    int timeoutMs_;
    bool discovered_ = false;
    bool cluster_ = false;
    std::vector<std::unique_ptr<Node>> nodes_;
    std::vector<Node*> slotOwner_;   // 16384 entries in cluster mode
};

}  // namespace mserver
