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
size_t collect(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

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
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, call.url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 3000L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 10000L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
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
        a.body.clear();
    }
    curl_slist_free_all(headers);
    return a;
}
#endif

class CurlTransport : public HttpTransport {
public:
    CurlTransport() : worker_([this] { run(); }) {}
    ~CurlTransport() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        worker_.join();
    }

    void send(HttpCall call, std::function<void(const HttpAnswer&)> done) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            todo_.push_back({std::move(call), std::move(done)});
            ++waiting_;
        }
        wake_.notify_all();
    }

    void poll() override {
        std::deque<Finished> ready;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ready.swap(done_);
        }
        for (Finished& f : ready) {
            f.done(f.answer);
            std::lock_guard<std::mutex> lock(mutex_);
            --waiting_;
        }
    }

    bool idle() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return waiting_ == 0;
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

    void run() {
#if defined(MAHJONG_HAVE_CURL)
        CURL* curl = curl_easy_init();
#endif
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return stop_ || !todo_.empty(); });
                if (stop_) break;
                job = std::move(todo_.front());
                todo_.pop_front();
            }
            HttpAnswer answer;
#if defined(MAHJONG_HAVE_CURL)
            if (curl) answer = perform(curl, job.call);
#endif
            std::lock_guard<std::mutex> lock(mutex_);
            done_.push_back({std::move(answer), std::move(job.done)});
        }
#if defined(MAHJONG_HAVE_CURL)
        if (curl) curl_easy_cleanup(curl);
#endif
    }

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> todo_;
    std::deque<Finished> done_;
    int waiting_ = 0;
    bool stop_ = false;
    std::thread worker_;
};

}  // namespace

std::unique_ptr<HttpTransport> makeHttpTransport() {
#if defined(MAHJONG_HAVE_CURL)
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)ready;
#endif
    return std::make_unique<CurlTransport>();
}

}  // namespace plugins
#endif
