// Connections that stay open, trickle or stall must not keep the server from
// serving everyone else, and must not hold its shutdown back.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "http_server_fixture.h"

namespace {

using namespace std::chrono_literals;
using namespace rpc_test;
using qor::rpc4::ServerOptions;

const std::string healthz_request = "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

std::vector<std::unique_ptr<RawConnection>> open_connections(std::uint16_t port, int count) {
    std::vector<std::unique_ptr<RawConnection>> connections;
    for (int i = 0; i < count; ++i) connections.push_back(std::make_unique<RawConnection>(port));
    return connections;
}

// One worker, and every kind of client that used to hold one: idle
// connections, a keep-alive client after its call, and clients trickling a
// header or a body. A new client must still be answered, by the worker for
// its call and without any for /healthz.
TEST_F(HttpServerTest, ClientsThatStayOpenHoldNoWorker) {
    ServerOptions options = small_server();
    options.threads = 1;
    start(options);
    const auto port = server->port();

    const auto idle = open_connections(port, 50);
    RawConnection kept_alive(port);
    kept_alive.write(head_of_post("/rpc/svc:0/echo", 2, "") + "{}");
    EXPECT_EQ(parse_raw_reply(kept_alive.read_all(500ms)).status, 200);
    std::vector<std::unique_ptr<Trickler>> tricklers;
    for (int i = 0; i < 4; ++i) {
        tricklers.push_back(std::make_unique<Trickler>(port, healthz_request, 100ms));
        tricklers.push_back(std::make_unique<Trickler>(port, head_of_post("/rpc/svc:0/echo", 200) + std::string(200, 'x'), 100ms));
    }

    EXPECT_EQ(send_request(port, {"GET", "/healthz", "", "", ""}, 2s).status, 200);
    const HttpReply call = send_request(port, {"POST", "/rpc/svc:1/echo", json, "new", good_auth}, 2s);
    EXPECT_EQ(call.status, 200);
    EXPECT_EQ(call.body, "new");
}

// Calls for a busy service wait in its queue, not on a worker: with two
// workers and three calls held by one project, another project is still served.
TEST_F(HttpServerTest, CallsQueuedForABusyServiceHoldNoWorker) {
    ServerOptions options = small_server();
    options.threads = 2;
    start(options);
    const auto port = server->port();
    std::vector<std::future<HttpReply>> held;
    for (int i = 0; i < 3; ++i)
        held.push_back(std::async(std::launch::async, [&] {
            return send_request(port, {"POST", "/rpc/svc:0/wait", json, "{}", good_auth}, 10s);
        }));
    ASSERT_TRUE(first.gate.wait_until_entered(5s));

    const HttpReply other = send_request(port, {"POST", "/rpc/svc:1/echo", json, "free", good_auth}, 2s);
    EXPECT_EQ(other.body, "free");
    first.gate.open();
    for (auto& call : held) EXPECT_EQ(call.get().body, "released");
}

TEST_F(HttpServerTest, DeadlinesEndConnectionsThatKeepTheServerWaiting) {
    ServerOptions options = small_server();
    options.idle_timeout = 200ms;
    options.request_timeout = 300ms;
    options.reply_timeout = 300ms;
    start(options);
    const struct {
        const char* name;
        std::string request;
        int status;  // 0: closed without a reply
    } cases[] = {
        {"sends nothing", "", 0},
        {"stops inside the header", "GET /healthz HTTP/1.1\r\nHost: 127.0", 400},
        {"stops inside the body", head_of_post("/rpc/svc:0/echo", 10) + "012", 400},
        {"keeps the connection after a reply", "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection client(server->port());
        client.write(c.request);
        const std::string received = client.read_all(5s);
        EXPECT_TRUE(client.server_closed());
        EXPECT_EQ(parse_raw_reply(received).status, c.status) << received;
    }

    // A reply far larger than the socket buffers, to a client that never reads.
    RawConnection not_reading(server->port());
    not_reading.write(head_of_post("/rpc/svc:0/big", 2) + "{}");
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(send_request(server->port(), {"GET", "/healthz", "", "", ""}, 2s).status, 200);
    auto stopping = std::async(std::launch::async, [&] { server->stop(); });
    EXPECT_EQ(stopping.wait_for(5s), std::future_status::ready);
}

TEST_F(HttpServerTest, ConnectionsBeyondTheCapAreRefusedWith503) {
    ServerOptions options = small_server();
    options.max_connections = 3;
    start(options);
    const auto port = server->port();
    auto open = open_connections(port, 3);

    RawConnection refused(port);
    refused.write(healthz_request);
    const RawReply reply = parse_raw_reply(refused.read_all(5s));
    EXPECT_TRUE(refused.server_closed());
    ASSERT_EQ(reply.status, 503) << reply.head;
    const auto error = parse_object(reply.body);
    EXPECT_EQ(error->getValue<std::string>("type"), "unavailable");
    EXPECT_EQ(error->getValue<std::string>("error"), "Too many connections (limit 3); try again later");

    // A place that frees up is taken again; the server learns of the close
    // only when it next looks at that connection, so a few tries may be needed.
    open.pop_back();
    int status = 0;
    for (int attempt = 0; attempt < 40 && status != 200; ++attempt) {
        std::this_thread::sleep_for(50ms);
        RawConnection again(port);
        again.write("GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        status = parse_raw_reply(again.read_all(2s)).status;
    }
    EXPECT_EQ(status, 200);
}

// Shutting down closes what is not inside a call at once, lets the call in
// flight finish and answer, and tells whether that happened within the grace.
TEST_F(HttpServerTest, ShutDownWaitsOnlyForCallsInFlight) {
    start();
    const auto port = server->port();
    auto in_flight = std::async(std::launch::async, [&] {
        return send_request(port, {"POST", "/rpc/svc:0/wait", json, "{}", good_auth}, 10s);
    });
    ASSERT_TRUE(first.gate.wait_until_entered(5s));
    RawConnection idle(port);
    RawConnection half_sent(port);
    half_sent.write(head_of_post("/rpc/svc:1/echo", 10) + "01");
    Trickler trickler(port, healthz_request, 100ms);
    std::this_thread::sleep_for(200ms);

    EXPECT_FALSE(server->shut_down(100ms));
    for (RawConnection* client : {&idle, &half_sent}) {
        client->read_all(2s);
        EXPECT_TRUE(client->server_closed());
    }
    EXPECT_THROW(send_request(port, {"GET", "/healthz", "", "", ""}, 1s), Poco::Exception);

    first.gate.open();
    EXPECT_TRUE(server->shut_down(5s));
    const HttpReply reply = in_flight.get();
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "released");
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(trickler.cut_off());
    server->stop();
}

}  // namespace
