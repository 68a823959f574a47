// How the online services reach their server: one request at a time in the order given, answered
// later on the game's own thread. The desktop's transport is libcurl on a worker thread, the
// browser's is fetch(); both hand finished answers over in poll(), which the game calls each frame.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace plugins {

struct HttpCall {
    std::string method;   // GET or POST
    std::string url;
    std::string body;     // JSON, for POST
    std::string token;    // sent as "Authorization: Bearer ..." when not empty
};

struct HttpAnswer {
    int status = 0;        // 0: the server was not reached (no connection, timeout)
    std::string body;
    int retryAfter = 0;    // seconds, from a 429's Retry-After
};

class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual void send(HttpCall call, std::function<void(const HttpAnswer&)> done) = 0;
    virtual void poll() = 0;   // runs the callbacks of the answers that came in
    virtual bool idle() const = 0;   // nothing sent is still waiting for its answer
};

std::unique_ptr<HttpTransport> makeHttpTransport();   // the platform's own

}  // namespace plugins
