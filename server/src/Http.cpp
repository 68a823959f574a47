/*
 * Accepts connections and runs each one as a chain of read, answer and write steps. runHttp binds
 * the port and starts a Listener, which makes a Session for an accepted socket and then accepts
 * again. A Session parses one request, has the Service answer it on the same thread, writes the
 * response, then reads again or closes. The handler bound with shared_from_this is what keeps a
 * Session alive between steps, so one that starts no further step is destroyed.
 */
#include "Http.h"

#include <boost/asio/signal_set.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/version.hpp>

#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

namespace mserver {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// Used by the listener and the sessions from several threads at once, which is why the count is
// atomic.
struct Shared {
    const HttpOptions& options;
    const Service& service;
    std::function<Redis&()> redisFor;
    std::function<Redis&()> limitsFor;
    std::atomic<int> connections{0};
};

class Session : public std::enable_shared_from_this<Session> {
public:
    // The count follows the object's life: up here, down in the destructor. The constructor runs
    // inside the accept handler, before the next accept is started, so the listener's next check
    // already sees this connection.
    Session(tcp::socket&& socket, Shared& shared) : stream_(std::move(socket)), shared_(shared) {
        ++shared_.connections;
        beast::error_code ec;
        const auto ep = stream_.socket().remote_endpoint(ec);
        // If the client has already gone, peer_ stays empty; it then cannot match the trusted
        // proxy, since that test requires a non-empty setting.
        if (!ec) peer_ = ep.address().to_string();
    }
    ~Session() { --shared_.connections; }

    // The session is created on the listener's side, so the first read is dispatched to the
    // socket's own strand, where the later handlers run too.
    void start() { net::dispatch(stream_.get_executor(), beast::bind_front_handler(&Session::read, shared_from_this())); }

private:
    void read() {
        // A Beast parser takes a single message, so each request needs a new one. buffer_ is kept,
        // because it may already hold the first bytes of the next request.
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(shared_.options.headerLimit));
        parser_->body_limit(shared_.options.bodyLimit);
        // the first request gets the read deadline, a later one on a kept connection the idle one
        // plus the read deadline: either way a slow or silent client is cut off
        stream_.expires_after(first_ ? shared_.options.readTimeout : shared_.options.idleTimeout + shared_.options.readTimeout);
        // With the default options the first request has 10 s and each later one 30 + 10 = 40 s.
        // The flag may change only after the deadline above has been chosen.
        first_ = false;
        http::async_read(stream_, buffer_, *parser_, beast::bind_front_handler(&Session::onRead, shared_from_this()));
    }

    void onRead(beast::error_code ec, std::size_t) {
        if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == net::error::connection_reset ||
            ec == net::error::eof)
            return close();
        // After a limit or syntax error the rest of the request is unread and the next message
        // boundary unknown, so these replies pass false and the connection ends after the write.
        if (ec == http::error::body_limit) return reply(errorResponse(413, "body over " + std::to_string(shared_.options.bodyLimit / 1024) + " KB"), false);
        if (ec == http::error::header_limit) return reply(errorResponse(431, "headers too large"), false);
        if (ec) return reply(errorResponse(400, "malformed HTTP request"), false);

        const auto& req = parser_->get();
        Request r;
        r.method = std::string(req.method_string());
        r.target = std::string(req.target());
        r.authorization = std::string(req[http::field::authorization]);
        r.body = req.body();
        r.address = peer_;
        // The header is believed only when the direct peer is the configured proxy; anyone else
        // could write any address in it. From "a, b" the last entry gives " b", then "b" without
        // its space. An empty entry, or one of 64 characters or more, leaves the peer's own
        // address in place.
        if (!shared_.options.trustedProxy.empty() && peer_ == shared_.options.trustedProxy) {
            const std::string fwd(req["X-Forwarded-For"]);
            const size_t comma = fwd.rfind(',');
            std::string last = comma == std::string::npos ? fwd : fwd.substr(comma + 1);
            while (!last.empty() && last.front() == ' ') last.erase(last.begin());
            if (!last.empty() && last.size() < 64) r.address = last;
        }
        const bool keepAlive = req.keep_alive();
        // Answered here without calling the service or asking for a Redis connection.
        if (r.method == "OPTIONS") {   // a browser's preflight before a cross-origin POST
            Response pre{204, "", 0};
            return reply(pre, keepAlive);
        }
        // handle runs to its end before the write starts, so this thread serves no other
        // connection meanwhile. The two getters are called here, on the handler's thread, because
        // they return that thread's connections.
        reply(shared_.service.handle(r, shared_.redisFor(), shared_.limitsFor()), keepAlive);
    }

    void reply(const Response& resp, bool keepAlive) {
        auto res = std::make_shared<http::response<http::string_body>>();
        res->version(11);
        res->result(static_cast<http::status>(resp.status));
        res->set(http::field::server, "mahjong-server");
        if (!resp.body.empty()) res->set(http::field::content_type, "application/json; charset=utf-8");
        res->set("X-Content-Type-Options", "nosniff");
        // tokens travel in a header, never in cookies, so any page may call the service
        res->set(http::field::access_control_allow_origin, "*");
        res->set(http::field::access_control_allow_headers, "Authorization, Content-Type");
        res->set(http::field::access_control_allow_methods, "GET, POST, OPTIONS");
        if (resp.retryAfter > 0) res->set(http::field::retry_after, std::to_string(resp.retryAfter));
        res->keep_alive(keepAlive);
        res->body() = resp.body;
        // Sets the length header from the body, so it has to follow the assignment of the body.
        res->prepare_payload();
        // async_write only refers to the message, so the member must hold it until onWrite lets it
        // go.
        res_ = res;
        stream_.expires_after(shared_.options.writeTimeout);
        http::async_write(stream_, *res_, beast::bind_front_handler(&Session::onWrite, shared_from_this(), keepAlive));
    }

    void onWrite(bool keepAlive, beast::error_code ec, std::size_t) {
        res_.reset();
        // A read starts only after the previous response is written, so requests on one connection
        // are answered in order.
        if (ec || !keepAlive) return close();
        read();
    }

    void close() {
        beast::error_code ec;
        // The error is ignored because the client may have disconnected first; the stream is
        // closed either way.
        stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
        stream_.close();
    }

    beast::tcp_stream stream_;
    Shared& shared_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::shared_ptr<http::response<http::string_body>> res_;
    std::string peer_;
    bool first_ = true;
};

class Listener : public std::enable_shared_from_this<Listener> {
public:
    Listener(net::io_context& ioc, tcp::acceptor& acceptor, Shared& shared) : ioc_(ioc), acceptor_(acceptor), shared_(shared) {}

    void accept() {
        // The accepted socket gets a strand of its own, so handlers of one session never run at
        // the same time although several threads run the context.
        acceptor_.async_accept(net::make_strand(ioc_), beast::bind_front_handler(&Listener::onAccept, shared_from_this()));
    }

private:
    void onAccept(beast::error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted) return;
        if (!ec) {
            // With a limit of 10000 the next connection is closed without any HTTP answer.
            // Sessions waiting idle count as well.
            if (shared_.connections.load() >= shared_.options.maxConnections) {
                beast::error_code ignored;
                socket.close(ignored);   // full: the client may try again later
            } else {
                std::make_shared<Session>(std::move(socket), shared_)->start();
            }
        }
        // Reached after a refused connection or a failed accept too; only an aborted operation
        // ends the loop.
        accept();
    }

    net::io_context& ioc_;
    tcp::acceptor& acceptor_;
    Shared& shared_;
};

}  // namespace

// Blocks until the server stops. Returns 2 when the address cannot be parsed or the port cannot be
// opened, 0 after a stop by signal.
int runHttp(const std::string& address, unsigned short port, int threads, const HttpOptions& options,
            const Service& service, std::function<Redis&()> redisFor, std::function<Redis&()> limitsFor) {
    net::io_context ioc(threads);
    beast::error_code ec;
    const auto addr = net::ip::make_address(address, ec);
    if (ec) {
        std::fprintf(stderr, "mahjong-server: %s is not an address\n", address.c_str());
        return 2;
    }
    tcp::acceptor acceptor(ioc);
    const tcp::endpoint ep(addr, port);
    acceptor.open(ep.protocol(), ec);
    // Each step runs only if the one before succeeded, so ec still holds the first failure when it
    // is reported.
    if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(ep, ec);
    if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        std::fprintf(stderr, "mahjong-server: cannot listen on %s:%u: %s\n", address.c_str(), port, ec.message().c_str());
        return 2;
    }
    Shared shared{options, service, std::move(redisFor), std::move(limitsFor)};
    std::make_shared<Listener>(ioc, acceptor, shared)->accept();

    net::signal_set signals(ioc, SIGINT, SIGTERM);
    // stop makes run return in all threads once their current handlers finish; reads and writes
    // still pending are not waited for.
    signals.async_wait([&](beast::error_code, int) { ioc.stop(); });

    // Read back from the socket, so that with port 0 the line shows the port the system picked. An
    // IPv6 address needs brackets in a URL.
    const auto bound = acceptor.local_endpoint();
    const std::string host = bound.address().is_v6() ? "[" + bound.address().to_string() + "]" : bound.address().to_string();
    std::printf("mahjong-server: listening on http://%s:%u\n", host.c_str(), bound.port());
    std::fflush(stdout);

    std::vector<std::thread> pool;
    // The calling thread is one of the workers: threads = 4 starts three here and runs the fourth
    // loop below.
    for (int i = 1; i < threads; ++i) pool.emplace_back([&ioc] { ioc.run(); });
    ioc.run();
    for (auto& t : pool) t.join();
    return 0;
}

}  // namespace mserver
