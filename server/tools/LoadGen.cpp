// mahjong-load: the service's load benchmark. Registers players, makes one distinct cleared play
// per submission on the board model beforehand, then sends them from many keep-alive connections
// at once, with a leaderboard read every few plays, and reports throughput and latency.
//   mahjong-load --port P [--host 127.0.0.1] --maps DIR [--players N] [--plays M]
//                [--connections C] [--reads-every K]
// Only loopback addresses are accepted: this is a benchmark of a server on this machine.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "MakePlays.h"

namespace {

using Clock = std::chrono::steady_clock;

// One keep-alive HTTP/1.1 connection, meant for a single thread since nothing in it is locked. An
// fd of -1 means not connected, and buf holds bytes received but not yet handed out as an answer.
// The destructor closes the descriptor, so each object must be the sole owner of its fd.
struct Conn {
    Conn(std::string h, int p) : host(std::move(h)), port(p) {}
    std::string host;
    int port = 0;
    int fd = -1;
    std::string buf;

    ~Conn() { close(); }
    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
        buf.clear();
    }
    bool open() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, host.c_str(), &a.sin_addr);
        int one = 1;
        // Without this, small requests could be held back until earlier data is acknowledged, and
        // that wait would show up as latency.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close();
            return false;
        }
        return true;
    }
    // one request and its answer; status 0 when the connection failed
    int request(const std::string& method, const std::string& path, const std::string& body, const std::string& token,
                std::string& answer) {
        // A kept connection may have been dropped by the server since the last answer, which shows
        // only when it is used. The first failure closes it and the second pass connects afresh; a
        // failed connect gives up at once.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (fd < 0 && !open()) return 0;
            std::string req = method + " " + path + " HTTP/1.1\r\nHost: " + host + "\r\n";
            if (!token.empty()) req += "Authorization: Bearer " + token + "\r\n";
            if (method == "POST") req += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
            req += "\r\n" + body;
            // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a
            // SIGPIPE that would end the process. A partial send counts as a failure too.
            if (::send(fd, req.data(), req.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(req.size())) {
                close();
                continue;
            }
            const int status = readAnswer(answer);
            if (status) return status;
            // Closing also empties buf, so half an answer cannot be taken for the start of the
            // next one.
            close();
        }
        return 0;
    }
    int readAnswer(std::string& answer) {
        size_t end;
        while ((end = buf.find("\r\n\r\n")) == std::string::npos)
            if (!fill()) return 0;
        const std::string head = buf.substr(0, end);
        int status = 0;
        std::sscanf(head.c_str(), "HTTP/1.1 %d", &status);
        size_t length = 0;
        std::string lower = head;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const size_t cl = lower.find("content-length:");
        // Lowercasing keeps the length, so an offset found in lower also fits head; 15 is the
        // length of "content-length:", and strtoul skips the space after it. With no such header
        // the length stays 0 and the body is taken as empty.
        if (cl != std::string::npos) length = std::strtoul(head.c_str() + cl + 15, nullptr, 10);
        // The 4 is the blank line's own bytes: a head ending at 120 with a length of 35 needs 159
        // bytes in buf.
        while (buf.size() < end + 4 + length)
            if (!fill()) return 0;
        answer = buf.substr(end + 4, length);
        buf.erase(0, end + 4 + length);
        // Closing now lets the next request open a new connection at once instead of losing its
        // first attempt on this one.
        if (lower.find("connection: close") != std::string::npos) close();
        return status;
    }
    bool fill() {
        char tmp[16384];
        const ssize_t n = ::recv(fd, tmp, sizeof tmp, 0);
        // Zero is the peer's orderly close and a negative value an error; either way no more of
        // the answer will come.
        if (n <= 0) return false;
        buf.append(tmp, static_cast<size_t>(n));
        return true;
    }
};

// Sorts the caller's vector in place and picks by rank, without interpolation. With 1000 samples
// p50 reads index 500, while p100 gives 1000 and is clamped to 999, the maximum. An empty vector
// gives 0.
double percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p / 100.0 * v.size()));
    return v[i];
}

}  // namespace

int main(int argc, char** argv) {
    std::string host = "127.0.0.1", mapsDir = "res/map";
    long port = 0, players = 1000, plays = 50000, connections = 64, readsEvery = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i], v = argv[i + 1];
        if (a == "--host") host = v;
        else if (a == "--port") port = std::atol(v.c_str());
        else if (a == "--maps") mapsDir = v;
        else if (a == "--players") players = std::atol(v.c_str());
        else if (a == "--plays") plays = std::atol(v.c_str());
        else if (a == "--connections") connections = std::atol(v.c_str());
        else if (a == "--reads-every") readsEvery = std::atol(v.c_str());
        else {
            std::fprintf(stderr, "mahjong-load: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    in_addr probe{};
    if (port <= 0 || inet_pton(AF_INET, host.c_str(), &probe) != 1 || (ntohl(probe.s_addr) >> 24) != 127 || players < 1 ||
        plays < 1 || connections < 1) {
        std::fprintf(stderr, "mahjong-load: needs --port and a loopback --host (127.x.x.x), players, plays, connections >= 1\n");
        return 2;
    }

    // the plays: stages of every round, a distinct deal each
    std::vector<std::string> names;
    // 72 names in round order, twelve to a round; the leaderboard read below relies on this to get
    // the round from an index.
    for (int r = 0; r < 6; ++r)
        for (int s = 0; s < 12; ++s) names.push_back(std::to_string(r) + "_" + std::to_string(s));
    std::map<std::string, board::LevelMap> maps;
    std::string reason;
    if (!playmaker::loadMaps(mapsDir, names, maps, reason)) {
        std::fprintf(stderr, "mahjong-load: %s\n", reason.c_str());
        return 1;
    }
    // Sized up front so that each worker writes its own elements and the vector never reallocates
    // under them.
    std::vector<std::string> bodies(static_cast<size_t>(plays));
    const auto makeStart = Clock::now();
    {
        std::vector<std::thread> makers;
        const unsigned n = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned w = 0; w < n; ++w)
            makers.emplace_back([&, w] {
                // Workers stride through the indexes: with n = 4, worker 1 makes plays 1, 5, 9 and
                // so on, so no two write the same body.
                for (size_t i = w; i < bodies.size(); i += n) {
                    const std::string& name = names[i % names.size()];
                    const uint32_t deal = static_cast<uint32_t>(10000 + i);
                    bodies[i] = playmaker::clearingReplay(maps[name], name, deal, playmaker::stepFor(deal));
                }
            });
        for (auto& t : makers) t.join();
    }
    const double makeSeconds = std::chrono::duration<double>(Clock::now() - makeStart).count();

    std::vector<std::string> tokens(static_cast<size_t>(players));
    {
        Conn c{host, static_cast<int>(port)};
        for (long i = 0; i < players; ++i) {
            std::string answer;
            const int st = c.request("POST", "/v1/players", "{\"name\":\"load" + std::to_string(i) + "\"}", "", answer);
            // With exceptions off, a body that is not JSON yields a discarded value, which fails
            // is_object() and reaches the message below.
            const auto j = nlohmann::json::parse(answer, nullptr, false);
            if (st != 201 || !j.is_object() || !j.contains("token")) {
                std::fprintf(stderr, "mahjong-load: registering failed: %d %s\n", st, answer.c_str());
                return 1;
            }
            tokens[static_cast<size_t>(i)] = j["token"].get<std::string>();
        }
    }

    // Shared ticket counter: each next++ hands an index to exactly one thread, so faster
    // connections simply take more plays.
    std::atomic<size_t> next{0};
    std::atomic<long> bad{0};
    std::mutex merge;
    std::vector<double> playMs, readMs;
    std::string firstError;
    const auto start = Clock::now();
    std::vector<std::thread> pool;
    for (long w = 0; w < connections; ++w)
        pool.emplace_back([&] {
            Conn c{host, static_cast<int>(port)};
            // Samples stay local to the thread, so no lock is taken between requests.
            std::vector<double> mine, reads;
            std::string answer, err;
            for (size_t i; (i = next++) < bodies.size();) {
                const std::string& token = tokens[i % tokens.size()];
                auto t0 = Clock::now();
                const int st = c.request("POST", "/v1/plays", bodies[i], token, answer);
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                if (st != 200 || answer.find("\"valid\":true") == std::string::npos) {
                    ++bad;
                    if (err.empty()) err = std::to_string(st) + " " + answer;
                }
                // Zero or less turns reads off, and the test also keeps the modulo from dividing
                // by zero.
                if (readsEvery > 0 && i % static_cast<size_t>(readsEvery) == 0) {
                    // The path counts rounds from 1 and the map names from 0: play 30 used map
                    // 2_6, and 30 / 12 + 1 asks for round 3, the one just played.
                    const int round = static_cast<int>((i % names.size()) / 12) + 1;
                    t0 = Clock::now();
                    const int rs = c.request("GET", "/v1/leaderboards/round/" + std::to_string(round) + "?limit=10&around=me", "", token, answer);
                    reads.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                    if (rs != 200) {
                        ++bad;
                        if (err.empty()) err = std::to_string(rs) + " " + answer;
                    }
                }
            }
            // Taken once per thread, after its last request, so merging does not disturb that
            // thread's timings.
            std::lock_guard<std::mutex> lock(merge);
            playMs.insert(playMs.end(), mine.begin(), mine.end());
            readMs.insert(readMs.end(), reads.begin(), reads.end());
            if (firstError.empty()) firstError = err;
        });
    // After the joins the merged vectors and firstError are read without the lock.
    for (auto& t : pool) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    const double rate = static_cast<double>(plays) / seconds;
    std::printf("mahjong-load: %ld plays made on the model in %.2f s; %ld players, %ld connections\n", plays, makeSeconds,
                players, connections);
    std::printf("plays: %ld verified in %.2f s = %.0f plays/s (reads included); latency ms p50 %.2f p90 %.2f p99 %.2f max %.2f\n",
                plays - bad.load(), seconds, rate, percentile(playMs, 50), percentile(playMs, 90), percentile(playMs, 99),
                percentile(playMs, 100));
    std::printf("reads: %zu leaderboard reads; latency ms p50 %.2f p99 %.2f max %.2f\n", readMs.size(), percentile(readMs, 50),
                percentile(readMs, 99), percentile(readMs, 100));
    std::printf("{\"plays\":%ld,\"failed\":%ld,\"seconds\":%.3f,\"playsPerSecond\":%.0f,\"playP99Ms\":%.3f,\"readP99Ms\":%.3f}\n", plays,
                bad.load(), seconds, rate, percentile(playMs, 99), percentile(readMs, 99));
    if (bad > 0) {
        std::fprintf(stderr, "mahjong-load: %ld requests failed; the first: %s\n", bad.load(), firstError.c_str());
        return 1;
    }
    return 0;
}
