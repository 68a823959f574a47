// The desktop's transport: libcurl's easy interface on one worker thread. Requests are taken in
// order; each has a connect and a total timeout, so a silent server never holds the queue.
#ifndef __EMSCRIPTEN__
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "plugins/HttpTransport.h"

#if defined(MAHJONG_HAVE_CURL)
#include <curl/curl.h>
#endif

namespace plugins {

namespace {

#if defined(MAHJONG_HAVE_CURL)
// libcurl hands the body over in pieces, so each is appended. Returning anything but the full byte
// count would make it abort the transfer.
size_t collect(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

// Called once for each header line. Header names ignore case, so the start is lowered before it is
// compared: "Retry-After: 30" stores 30, and a date in place of seconds stores 0.
size_t header(char* data, size_t size, size_t n, void* out) {
    const std::string line(data, size * n);
    const std::string name = "retry-after:";
    if (line.size() > name.size()) {
        std::string low = line.substr(0, name.size());
        for (char& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (low == name) *static_cast<int*>(out) = std::atoi(line.c_str() + name.size());
    }
    return size * n;
}

HttpAnswer perform(CURL* curl, const HttpCall& call) {
    HttpAnswer a;
    // One handle serves all calls. The reset removes the last call's options, so a GET does not
    // inherit a POST's body, yet open connections are kept for reuse.
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, call.url.c_str());
    // Timeouts must not be done with signals, because this runs outside the main thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 3000L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 10000L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed; its 3xx status is handed back like any other answer.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &a.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &a.retryAfter);
    curl_slist* headers = curl_slist_append(nullptr, "Accept: application/json");
    std::string auth;
    if (!call.token.empty()) {
        auth = "Authorization: Bearer " + call.token;
        headers = curl_slist_append(headers, auth.c_str());
    }
    if (call.method == "POST") {
        headers = curl_slist_append(headers, "Content-Type: application/json");
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl does not copy this body, so call has to live until the transfer ends. The
        // worker's job holds it that long.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, call.body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(call.body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (curl_easy_perform(curl) == CURLE_OK) {
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        a.status = static_cast<int>(code);
    } else {
        a.status = 0;
        // A timeout can leave half a body behind; status 0 therefore comes with none.
        a.body.clear();
    }
    curl_slist_free_all(headers);
    return a;
}
#endif

class CurlTransport : public HttpTransport {
public:
    CurlTransport() : state_(std::make_shared<State>()) {
        // The thread captures this copy and not the object, which is what lets a detached worker
        // outlive the transport.
        std::shared_ptr<State> state = state_;
        worker_ = std::thread([state] { run(*state); });
    }
    ~CurlTransport() override {
        bool busy;
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            state_->stop = true;
            // Read under the lock that sets stop. If it is false, the worker can take no further
            // job, so the join below is short.
            busy = state_->working;
        }
        state_->wake.notify_all();
        // a request on its way may take its whole timeout: the game does not wait for it at quit
        // (the worker keeps the state it shares alive until it ends)
        if (busy) worker_.detach();
        else worker_.join();
    }

    void send(HttpCall call, std::function<void(const HttpAnswer&)> done) override {
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            state_->todo.push_back({std::move(call), std::move(done)});
            // Counts a request from here until its callback has returned, whether it is queued,
            // under way or answered.
            ++state_->waiting;
        }
        state_->wake.notify_all();
    }

    void poll() override {
        std::deque<Finished> ready;
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            // The callbacks run without the lock, because one that calls send would otherwise
            // block on the same mutex.
            ready.swap(state_->done);
        }
        for (Finished& f : ready) {
            f.done(f.answer);
            std::lock_guard<std::mutex> lock(state_->mutex);
            --state_->waiting;
        }
    }

    bool idle() const override {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->waiting == 0;
    }

private:
    struct Job {
        HttpCall call;
        std::function<void(const HttpAnswer&)> done;
    };
    struct Finished {
        HttpAnswer answer;
        std::function<void(const HttpAnswer&)> done;
    };
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<Job> todo;
        std::deque<Finished> done;
        int waiting = 0;
        bool working = false;
        bool stop = false;
    };

    static void run(State& st) {
#if defined(MAHJONG_HAVE_CURL)
        CURL* curl = curl_easy_init();
#endif
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(st.mutex);
                // The condition is tested before sleeping too, so a wake-up sent while the worker
                // was busy is not lost.
                st.wake.wait(lock, [&st] { return st.stop || !st.todo.empty(); });
                // Stop is looked at before the queue: jobs still waiting are dropped and their
                // callbacks never run.
                if (st.stop) break;
                job = std::move(st.todo.front());
                st.todo.pop_front();
                st.working = true;
            }
            HttpAnswer answer;
#if defined(MAHJONG_HAVE_CURL)
            // Without a handle, or without libcurl in the build, the default answer with status 0
            // goes back, so the callback still runs and sees an unreached server.
            if (curl) answer = perform(curl, job.call);
#endif
            std::lock_guard<std::mutex> lock(st.mutex);
            st.working = false;
            if (st.stop) break;
            st.done.push_back({std::move(answer), std::move(job.done)});
        }
#if defined(MAHJONG_HAVE_CURL)
        if (curl) curl_easy_cleanup(curl);
#endif
    }

    std::shared_ptr<State> state_;
    std::thread worker_;
};

}  // namespace

std::unique_ptr<HttpTransport> makeHttpTransport() {
#if defined(MAHJONG_HAVE_CURL)
    // A static local runs the global setup once, before the first worker thread exists.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)ready;
#endif
    return std::make_unique<CurlTransport>();
}

}  // namespace plugins
#endif
