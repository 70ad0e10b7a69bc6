// Requests whose framing is wrong, odd or hostile, written byte by byte as a
// client might send them: each gets a status and the JSON error body, and
// none takes the server's time beyond its own.
#include <gtest/gtest.h>

#include <string>

#include "http_server_fixture.h"

namespace {

using namespace std::chrono_literals;
using namespace rpc_test;

const std::string echo_head = "POST /rpc/svc:0/echo HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: " + good_auth +
                              "\r\nContent-Type: application/json\r\n";

TEST_F(HttpServerTest, MalformedFramingIsAnsweredWithItsErrorBody) {
    start();
    const std::string header_limit_message = "Request header exceeds the limit of 32768 bytes";
    const struct {
        const char* name;
        std::string request;
        int status;
        std::string type;
        std::string message;
    } cases[] = {
        {"length not a number", echo_head + "Content-Length: abc\r\n\r\n{}", 400, "bad_request",
         "Malformed Content-Length"},
        {"length beyond 64 bits", echo_head + "Content-Length: 99999999999999999999999\r\n\r\n{}", 400,
         "bad_request", "Malformed Content-Length"},
        {"two length fields", echo_head + "Content-Length: 2\r\nContent-Length: 2\r\n\r\n{}", 400, "bad_request",
         "Duplicate Content-Length"},
        {"a list of lengths", echo_head + "Content-Length: 2, 2\r\n\r\n{}", 400, "bad_request",
         "Duplicate Content-Length"},
        {"length beside chunks", echo_head + "Transfer-Encoding: chunked\r\nContent-Length: 2\r\n\r\n2\r\n{}\r\n0\r\n\r\n",
         400, "bad_request", "Malformed Content-Length"},
        {"neither length nor chunks", echo_head + "\r\n{}", 411, "length_required",
         "Request body needs a Content-Length or chunked encoding"},
        {"bad chunk size", echo_head + "Transfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n0\r\n\r\n", 400, "bad_request",
         "Malformed chunked body"},
        {"over-long URL", "GET /" + std::string(40000, 'u') + " HTTP/1.1\r\nHost: x\r\n\r\n", 400, "bad_request",
         header_limit_message},
        {"over-long header field", "GET /healthz HTTP/1.1\r\nX-Long: " + std::string(40000, 'h') + "\r\n\r\n", 400,
         "bad_request", header_limit_message},
        {"body over the limit, no Expect", echo_head + "Content-Length: 4000\r\n\r\n" + std::string(4000, 'x'), 413,
         "too_large", "Request body exceeds the limit of 1024 bytes"},
        {"chunks over the limit",
         echo_head + "Transfer-Encoding: chunked\r\n\r\n400\r\n" + std::string(1024, 'x') + "\r\n1\r\nx\r\n0\r\n\r\n",
         413, "too_large", "Request body exceeds the limit of 1024 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection client(server->port());
        client.write(c.request);
        const RawReply reply = parse_raw_reply(client.read_all(5s));
        EXPECT_TRUE(client.server_closed());
        ASSERT_EQ(reply.status, c.status) << reply.head;
        EXPECT_NE(reply.head.find("Content-Type: application/json"), std::string::npos) << reply.head;
        EXPECT_NE(reply.head.find("Connection: close"), std::string::npos) << reply.head;
        const auto error = parse_object(reply.body);
        EXPECT_EQ(error->getValue<std::string>("type"), c.type);
        EXPECT_EQ(error->getValue<std::string>("error"), c.message);
    }
}

// Closing a connection with part of a request unread resets it, and a reset
// can reach the client before it has read the answer.
TEST_F(HttpServerTest, BodyOverTheLimitIsAnswered413EveryTime) {
    start();
    const std::string body(256 * 1024, 'x');
    for (int attempt = 0; attempt < 10; ++attempt) {
        SCOPED_TRACE(attempt);
        RawConnection client(server->port());
        client.write(head_of_post("/rpc/svc:0/echo", body.size()) + body);
        EXPECT_EQ(parse_raw_reply(client.read_all(5s)).status, 413);
    }
}

TEST_F(HttpServerTest, ContinueIsSentOnlyForABodyThatWillBeRead) {
    start();
    const std::string expect = "Expect: 100-continue\r\nConnection: close\r\n";

    RawConnection accepted(server->port());
    accepted.write(head_of_post("/rpc/svc:0/echo", 4, expect));
    EXPECT_EQ(accepted.read_all(1s), "HTTP/1.1 100 Continue\r\n\r\n");
    accepted.write("body");
    const RawReply reply = parse_raw_reply(accepted.read_all(5s));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "body");

    RawConnection too_large(server->port());
    too_large.write(head_of_post("/rpc/svc:0/echo", 5000, expect));
    EXPECT_EQ(parse_raw_reply(too_large.read_all(5s)).status, 413);
}

TEST_F(HttpServerTest, OneConnectionCarriesPipelinedRequestsAndHeadGetsNoBody) {
    start();
    RawConnection client(server->port());
    client.write(head_of_post("/rpc/svc:0/echo", 5, "") + "first" +
                 "HEAD /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" +
                 head_of_post("/rpc/svc:1/echo", 6) + "second");
    const std::string replies = client.read_all(5s);
    EXPECT_TRUE(client.server_closed());

    const auto second_reply = replies.find("HTTP/1.1", 1);
    const auto third_reply = replies.find("HTTP/1.1", second_reply + 1);
    ASSERT_NE(third_reply, std::string::npos) << replies;
    const RawReply first = parse_raw_reply(replies.substr(0, second_reply));
    const RawReply head = parse_raw_reply(replies.substr(second_reply, third_reply - second_reply));
    const RawReply third = parse_raw_reply(replies.substr(third_reply));
    EXPECT_EQ(first.body, "first");
    EXPECT_EQ(head.status, 200);
    EXPECT_NE(head.head.find("Content-Length: 15"), std::string::npos) << head.head;
    EXPECT_EQ(head.body, "");
    EXPECT_EQ(third.body, "second");
}

}  // namespace
