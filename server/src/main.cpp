// mahjong-server: the online leaderboards. Stateless: every answer comes from Redis, so any number
// of these can run side by side behind a load balancer on one Redis or one Redis Cluster.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "Http.h"
#include "PlayCheck.h"
#include "Redis.h"
#include "Service.h"

#ifndef MAHJONG_RES_DIR
// Used when the build does not define the directory. It is relative, so it then depends on where
// the server is started; main() adds "/map" to it.
#define MAHJONG_RES_DIR "res"
#endif

namespace {

// The defaults named in this text are set elsewhere, such as in Limits and at the top of main(),
// so a change there needs one here too.
const char* const kUsage =
    "usage: mahjong-server [--listen ADDR] [--port P] [--redis HOST:PORT] [--maps DIR] [--threads N]\n"
    "                      [--read-timeout MS] [--idle-timeout MS] [--plays-per-minute N]\n"
    "                      [--requests-per-minute N] [--players-per-hour N] [--trusted-proxy ADDR]\n"
    "                      [--limits-redis HOST:PORT] [--redis-password-file FILE]\n"
    "  --listen ADDR            address to listen on (default 127.0.0.1)\n"
    "  --port P                 port (default 8080; 0 picks a free one, printed at start)\n"
    "  --redis HOST:PORT        Redis, or any node of a Redis Cluster (default 127.0.0.1:6379)\n"
    "  --maps DIR               the level maps R_S.map (default the game's res/map)\n"
    "  --threads N              threads answering requests (default 8 per core, 16 to 64)\n"
    "  --read-timeout MS        a request must arrive whole within this (default 10000)\n"
    "  --idle-timeout MS        a kept-alive connection may wait this long (default 30000)\n"
    "  --plays-per-minute N     per player (default 60)\n"
    "  --requests-per-minute N  per client address (default 300)\n"
    "  --players-per-hour N     new players per client address (default 20)\n"
    "  --trusted-proxy ADDR     the load balancer's address: its X-Forwarded-For names the client\n"
    "  --limits-redis HOST:PORT a Redis (or cluster) of its own for the rate counters, which need no\n"
    "                           append-only file (default: the --redis one)\n"
    "  --redis-password-file FILE  Redis' password (requirepass), the first line of FILE\n";

// *text refuses an empty string and *end anything left after the digits. Numbers too large for
// strtol come back as the limits of long and fail the range. out is written even on failure, so it
// may be used only when the result is true.
bool number(const char* text, long lo, long hi, long& out) {
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return *text && !*end && out >= lo && out <= hi;
}

}  // namespace

int main(int argc, char** argv) {
    // An empty limitsAddr means that the rate counters share the main Redis.
    std::string listen = "127.0.0.1", redisAddr = "127.0.0.1:6379", limitsAddr, passwordFile, maps = std::string(MAHJONG_RES_DIR) + "/map";
    long port = 8080;
    // a thread waits on Redis while it answers, so there are many: their requests share Redis' fsyncs
    long threads = std::clamp(8l * std::max(1u, std::thread::hardware_concurrency()), 16l, 64l);
    mserver::Limits limits;
    mserver::HttpOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Tested before the check for a value, since help is the only option without one.
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "mahjong-server: %s needs a value\n%s", a.c_str(), kUsage);
            return 2;
        }
        // Steps over the value, so it is not read as an option in the next round, even when it
        // begins with a dash.
        const char* v = argv[++i];
        long n = 0;
        bool ok = true;
        if (a == "--listen") listen = v;
        else if (a == "--redis") redisAddr = v;
        else if (a == "--limits-redis") limitsAddr = v;
        else if (a == "--redis-password-file") passwordFile = v;
        else if (a == "--maps") maps = v;
        else if (a == "--trusted-proxy") options.trustedProxy = v;
        else if (a == "--port") ok = number(v, 0, 65535, port);
        else if (a == "--threads") ok = number(v, 1, 1024, threads);
        else if (a == "--read-timeout") { ok = number(v, 10, 3600000, n); options.readTimeout = std::chrono::milliseconds(n); }
        else if (a == "--idle-timeout") { ok = number(v, 10, 3600000, n); options.idleTimeout = std::chrono::milliseconds(n); }
        else if (a == "--plays-per-minute") { ok = number(v, 1, 100000000, n); limits.playsPerMinute = static_cast<int>(n); }
        else if (a == "--requests-per-minute") { ok = number(v, 1, 100000000, n); limits.requestsPerMinute = static_cast<int>(n); }
        else if (a == "--players-per-hour") { ok = number(v, 1, 100000000, n); limits.registrationsPerHour = static_cast<int>(n); }
        else {
            std::fprintf(stderr, "mahjong-server: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        }
        // ok stays true for the options that take text; those are checked after the loop or where
        // they are used. Bad arguments exit with 2, maps that do not load with 1.
        if (!ok) {
            std::fprintf(stderr, "mahjong-server: %s: \"%s\" is out of range\n", a.c_str(), v);
            return 2;
        }
    }
    // Splits at the last colon, so a host may contain colons itself: "::1:6379" gives the host
    // "::1" and port 6379. A colon in first place means that the host is missing.
    auto hostPort = [](const std::string& addr, std::string& host, long& port) {
        const size_t colon = addr.rfind(':');
        if (colon == std::string::npos || colon == 0 || !number(addr.c_str() + colon + 1, 1, 65535, port)) return false;
        host = addr.substr(0, colon);
        return true;
    };
    std::string redisHost, limitsHost;
    long redisPort = 0, limitsPort = 0;
    if (!hostPort(redisAddr, redisHost, redisPort) || (!limitsAddr.empty() && !hostPort(limitsAddr, limitsHost, limitsPort))) {
        std::fprintf(stderr, "mahjong-server: --redis and --limits-redis want HOST:PORT\n");
        return 2;
    }

    std::string password;
    if (!passwordFile.empty()) {
        std::ifstream in(passwordFile);
        if (!in || !std::getline(in, password) || password.empty()) {
            std::fprintf(stderr, "mahjong-server: %s: no password on its first line\n", passwordFile.c_str());
            return 2;
        }
        // getline() drops the newline but keeps the carriage return of a file with Windows line
        // ends, which would otherwise become part of the password.
        if (!password.empty() && password.back() == '\r') password.pop_back();
    }

    mserver::PlayChecker checker;
    std::string error;
    // Without its maps the server does not start, unlike with a Redis that is down, which is only
    // reported below.
    if (!checker.loadMaps(maps, error)) {
        std::fprintf(stderr, "mahjong-server: %s\n", error.c_str());
        return 1;
    }
    try {
        // This connection serves only the start message and is closed at the end of the block; the
        // threads open their own.
        mserver::Redis probe(redisHost, static_cast<int>(redisPort), 2000, password);
        const bool cluster = probe.isCluster();
        std::printf("mahjong-server: %zu maps, Redis at %s (%s)\n", checker.mapCount(), redisAddr.c_str(),
                    cluster ? "cluster" : "single server");
    } catch (const mserver::StorageError& e) {
        // keep serving: health says 503 and every request tries again until Redis is back
        std::fprintf(stderr, "mahjong-server: %s; answering 503 until it is reachable\n", e.what());
    }
    // When stdout is a file or a pipe it is buffered, and the start line would not show while the
    // server runs.
    std::fflush(stdout);

    // The service keeps a reference to checker, which therefore has to outlive it; both stay in
    // main() until runHttp() returns.
    const mserver::Service service(checker, limits);
    // A thread's first call makes its connection and later calls return the same one, so no
    // connection is shared between threads. The address and password are captured by copy.
    auto redisFor = [redisHost, redisPort, password]() -> mserver::Redis& {
        thread_local std::unique_ptr<mserver::Redis> conn;
        if (!conn) conn = std::make_unique<mserver::Redis>(redisHost, static_cast<int>(redisPort), 2000, password);
        return *conn;
    };
    // A copy of the same lambda uses the same thread_local variable, so on one thread both
    // functions return the same object. That is what lets the service see one Redis and send
    // counters and data together.
    std::function<mserver::Redis&()> limitsFor = redisFor;
    if (!limitsAddr.empty())
        limitsFor = [limitsHost, limitsPort, password]() -> mserver::Redis& {
            // This lambda has a conn of its own, so a thread holds two connections when the
            // counters are kept apart.
            thread_local std::unique_ptr<mserver::Redis> conn;
            if (!conn) conn = std::make_unique<mserver::Redis>(limitsHost, static_cast<int>(limitsPort), 2000, password);
            return *conn;
        };
    // The result of runHttp() becomes the exit code of the process.
    return mserver::runHttp(listen, static_cast<unsigned short>(port), static_cast<int>(threads), options, service, redisFor,
                            limitsFor);
}
