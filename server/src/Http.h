// HTTP/1.1 in front of the service, on Boost.Beast and Asio: one session object per connection,
// reads and writes chained by completion handlers, a deadline on every read and write, limits on
// the header and the body set on the parser. Requests are answered on the thread that read them,
// with that thread's own Redis connection.
#pragma once

#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "Redis.h"
#include "Service.h"

namespace mserver {

struct HttpOptions {
    std::chrono::milliseconds readTimeout{10000};    // a whole request must arrive within this
    std::chrono::milliseconds idleTimeout{30000};    // a kept-alive connection may wait this long
    std::chrono::milliseconds writeTimeout{10000};
    size_t headerLimit = 8 * 1024;
    size_t bodyLimit = 64 * 1024;
    int maxConnections = 10000;
    std::string trustedProxy;   // when the peer is this address, the client is the last X-Forwarded-For entry
};

// Runs the server on `threads` threads until SIGINT or SIGTERM. redisFor gives the calling
// thread's connection, limitsFor its connection to the Redis of the rate counters (may be the same).
int runHttp(const std::string& address, unsigned short port, int threads, const HttpOptions& options,
            const Service& service, std::function<Redis&()> redisFor, std::function<Redis&()> limitsFor);

}  // namespace mserver
