// The browser's transport: fetch(). An answer comes back through plugins_online_answer, called
// from the page's event loop, and is handed to the game in the next poll().
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <deque>
#include <map>

#include "plugins/HttpTransport.h"

// The strings are read before this call returns, so the caller's pointers need not live longer.
// The id alone ties the later answer to its callback. An abort after 10 seconds rejects the fetch
// and ends as status 0.
EM_JS(void, plugins_fetch, (int id, const char* method, const char* url, const char* body, const char* token), {
  var headers = {"Accept": "application/json"};
  var t = UTF8ToString(token), m = UTF8ToString(method);
  if (t) headers["Authorization"] = "Bearer " + t;
  var init = {method: m, headers: headers, cache: "no-store"};
  if (m === "POST") { headers["Content-Type"] = "application/json"; init.body = UTF8ToString(body); }
  var controller = (typeof AbortController !== "undefined") ? new AbortController() : null;
  if (controller) { init.signal = controller.signal; setTimeout(function() { controller.abort(); }, 10000); }
  var answer = function(status, text, retry) {
    // The length is in UTF-8 bytes plus the closing zero. The C++ side copies the text, so the
    // buffer can be freed right after the call.
    var n = lengthBytesUTF8(text) + 1, p = _malloc(n);
    stringToUTF8(text, p, n);
    _plugins_online_answer(id, status, p, retry);
    _free(p);
  };
  fetch(UTF8ToString(url), init).then(function(r) {
    // "30" gives 30; a missing header or a date gives 0.
    var retry = parseInt(r.headers.get("Retry-After") || "0", 10) || 0;
    // fetch does not reject on an error status, so a 4xx or 5xx arrives here with its body.
    return r.text().then(function(text) { answer(r.status, text, retry); });
  }).catch(function() { answer(0, "", 0); });
});

namespace plugins {
namespace {

class FetchTransport;
// The page calls a plain C function that has no object; this tells it which transport to use.
FetchTransport* active = nullptr;

class FetchTransport : public HttpTransport {
public:
    FetchTransport() { active = this; }
    ~FetchTransport() override {
        // A newer transport may have taken over already and must stay registered.
        if (active == this) active = nullptr;
    }
    void send(HttpCall call, std::function<void(const HttpAnswer&)> done) override {
        const int id = next_++;
        waiting_[id] = std::move(done);
        plugins_fetch(id, call.method.c_str(), call.url.c_str(), call.body.c_str(), call.token.c_str());
    }
    void poll() override {
        std::deque<std::pair<int, HttpAnswer>> ready;
        // Answers that arrive while callbacks run wait for the next poll.
        ready.swap(ready_);
        for (auto& [id, answer] : ready) {
            auto it = waiting_.find(id);
            if (it == waiting_.end()) continue;
            // Taken out of the map before the call, because the callback may send again and change
            // the map. idle() no longer counts this request by then.
            auto done = std::move(it->second);
            waiting_.erase(it);
            done(answer);
        }
    }
    bool idle() const override { return waiting_.empty(); }
    void arrived(int id, HttpAnswer a) { ready_.emplace_back(id, std::move(a)); }

private:
    int next_ = 1;
    std::map<int, std::function<void(const HttpAnswer&)>> waiting_;
    std::deque<std::pair<int, HttpAnswer>> ready_;
};

}  // namespace

std::unique_ptr<HttpTransport> makeHttpTransport() { return std::make_unique<FetchTransport>(); }

}  // namespace plugins

// An answer that comes when no transport exists is dropped.
extern "C" EMSCRIPTEN_KEEPALIVE void plugins_online_answer(int id, int status, const char* body, int retryAfter) {
    if (!plugins::active) return;
    plugins::HttpAnswer a;
    a.status = status;
    a.body = body ? body : "";
    a.retryAfter = retryAfter;
    plugins::active->arrived(id, std::move(a));
}
#endif
